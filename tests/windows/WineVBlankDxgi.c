/* Test-only stand-in for dxgi.dll, for the on-screen check of the standalone program under Wine;
   never shipped. Wine 8.0 does not implement IDXGIOutput::WaitForVBlank, and the framework repaints
   its windows from a thread that waits for that call, so under Wine a window would be painted only
   once. This library forwards to Wine's own dxgi.dll and makes that one call wait 16 ms and succeed.
   It is loaded from the program's folder with WINEDLLOVERRIDES="dxgi=n,b". */

#define COBJMACROS
#include <windows.h>
#include <dxgi.h>

typedef HRESULT (WINAPI* CreateFactoryFunction) (REFIID, void**);
typedef HRESULT (WINAPI* CreateFactory2Function) (UINT, REFIID, void**);

static HMODULE wineDxgi (void)
{
    static HMODULE module = NULL;

    if (module == NULL)
    {
        wchar_t path[MAX_PATH];
        UINT length = GetSystemDirectoryW (path, MAX_PATH);

        if (length == 0 || length + 10 >= MAX_PATH)
            return NULL;

        lstrcatW (path, L"\\dxgi.dll");
        module = LoadLibraryW (path);
    }

    return module;
}

static HRESULT STDMETHODCALLTYPE waitSixteenMilliseconds (IDXGIOutput* output)
{
    (void) output;
    Sleep (16);
    return S_OK;
}

/* Wine's outputs share one method table, so replacing the entry once serves every output. */
static void replaceWaitForVBlank (IUnknown* object)
{
    IDXGIFactory* factory = NULL;
    IDXGIAdapter* adapter = NULL;
    UINT a, o;

    if (FAILED (IUnknown_QueryInterface (object, &IID_IDXGIFactory, (void**) &factory)))
        return;

    for (a = 0; IDXGIFactory_EnumAdapters (factory, a, &adapter) != DXGI_ERROR_NOT_FOUND; ++a)
    {
        IDXGIOutput* output = NULL;

        for (o = 0; IDXGIAdapter_EnumOutputs (adapter, o, &output) != DXGI_ERROR_NOT_FOUND; ++o)
        {
            IDXGIOutputVtbl* methods = (IDXGIOutputVtbl*) output->lpVtbl;
            DWORD previous;

            if (methods->WaitForVBlank != waitSixteenMilliseconds
                && VirtualProtect (&methods->WaitForVBlank, sizeof (void*), PAGE_READWRITE, &previous))
            {
                methods->WaitForVBlank = waitSixteenMilliseconds;
                VirtualProtect (&methods->WaitForVBlank, sizeof (void*), previous, &previous);
            }

            IDXGIOutput_Release (output);
        }

        IDXGIAdapter_Release (adapter);
    }

    IDXGIFactory_Release (factory);
}

static HRESULT forwarded (const char* name, REFIID riid, void** result, int flagsFirst, UINT flags)
{
    FARPROC function = wineDxgi() != NULL ? GetProcAddress (wineDxgi(), name) : NULL;
    HRESULT status;

    if (function == NULL)
        return E_FAIL;

    status = flagsFirst ? ((CreateFactory2Function) (void*) function) (flags, riid, result)
                        : ((CreateFactoryFunction) (void*) function) (riid, result);

    if (SUCCEEDED (status))
        replaceWaitForVBlank ((IUnknown*) *result);

    return status;
}

__declspec (dllexport) HRESULT WINAPI CreateDXGIFactory (REFIID riid, void** factory)
{
    return forwarded ("CreateDXGIFactory", riid, factory, 0, 0);
}

__declspec (dllexport) HRESULT WINAPI CreateDXGIFactory1 (REFIID riid, void** factory)
{
    return forwarded ("CreateDXGIFactory1", riid, factory, 0, 0);
}

__declspec (dllexport) HRESULT WINAPI CreateDXGIFactory2 (UINT flags, REFIID riid, void** factory)
{
    return forwarded ("CreateDXGIFactory2", riid, factory, 1, flags);
}
