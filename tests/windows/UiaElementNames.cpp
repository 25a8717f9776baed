// A small UI Automation client, as a screen reader reads the program: starts the standalone program,
// waits for its window, walks the window's UI Automation tree and prints each element's control
// type and name, then asks for the names given. It invokes the "Input page" button through UI
// Automation to read that page as well, then closes the window.
//
// Usage: suvel_uia_names <program.exe> <window title> <name>...
// Exit status: 0 when every name was found, 1 when some were not, 2 when the program or its window
// did not come, 3 when UI Automation gave no tree for the window.
//
// The client goes through the UI Automation core functions of uiautomationcore.dll, looked up at
// run time: MinGW-w64 declares neither them nor the COM client interfaces.

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <cstdio>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
using Node = void*;
using PatternObject = void*;

struct Condition
{
    int conditionType; // 0: true
};

struct CacheRequest
{
    Condition* viewCondition;
    int scope; // 1: the element alone
    int* properties;
    int propertyCount;
    int* patterns;
    int patternCount;
    int elementMode; // 1: full
};

constexpr int namePropertyId = 30005, controlTypePropertyId = 30003, invokePatternId = 10000;
constexpr int firstChild = 3, nextSibling = 1;

struct Uia
{
    HRESULT (WINAPI* nodeFromHandle) (HWND, Node*) = nullptr;
    HRESULT (WINAPI* getPropertyValue) (Node, int, VARIANT*) = nullptr;
    HRESULT (WINAPI* navigate) (Node, int, Condition*, CacheRequest*, SAFEARRAY**, BSTR*) = nullptr;
    HRESULT (WINAPI* nodeFromVariant) (VARIANT*, Node*) = nullptr;
    BOOL (WINAPI* nodeRelease) (Node) = nullptr;
    HRESULT (WINAPI* getPatternProvider) (Node, int, PatternObject*) = nullptr;
    HRESULT (WINAPI* invoke) (PatternObject) = nullptr;
    BOOL (WINAPI* patternRelease) (PatternObject) = nullptr;

    bool load()
    {
        auto* module = LoadLibraryW (L"uiautomationcore.dll");
        if (module == nullptr)
            return false;
        const auto find = [module] (auto& function, const char* name)
        {
            function = reinterpret_cast<std::remove_reference_t<decltype (function)>> (
                reinterpret_cast<void*> (GetProcAddress (module, name)));
            return function != nullptr;
        };
        return find (nodeFromHandle, "UiaNodeFromHandle") && find (getPropertyValue, "UiaGetPropertyValue")
            && find (navigate, "UiaNavigate") && find (nodeFromVariant, "UiaHUiaNodeFromVariant")
            && find (nodeRelease, "UiaNodeRelease") && find (getPatternProvider, "UiaGetPatternProvider")
            && find (invoke, "InvokePattern_Invoke") && find (patternRelease, "UiaPatternRelease");
    }
};

std::string utf8 (const wchar_t* text)
{
    if (text == nullptr)
        return {};
    const int size = WideCharToMultiByte (CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out ((size_t) (size > 0 ? size - 1 : 0), '\0');
    if (size > 1)
        WideCharToMultiByte (CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring wide (const char* text)
{
    const int size = MultiByteToWideChar (CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring out ((size_t) (size > 0 ? size - 1 : 0), L'\0');
    if (size > 1)
        MultiByteToWideChar (CP_UTF8, 0, text, -1, out.data(), size);
    return out;
}

struct Walker
{
    Uia& uia;
    std::set<std::string> names;
    std::vector<Node> kept; // nodes to release at the end
    Node invokable = nullptr;
    std::string invokableName;
    int elements = 0;

    std::string nameOf (Node node)
    {
        VARIANT value;
        VariantInit (&value);
        std::string name;
        if (SUCCEEDED (uia.getPropertyValue (node, namePropertyId, &value)) && value.vt == VT_BSTR)
            name = utf8 (value.bstrVal);
        VariantClear (&value);
        return name;
    }

    int controlTypeOf (Node node)
    {
        VARIANT value;
        VariantInit (&value);
        int type = 0;
        if (SUCCEEDED (uia.getPropertyValue (node, controlTypePropertyId, &value)) && value.vt == VT_I4)
            type = value.lVal;
        VariantClear (&value);
        return type;
    }

    Node step (Node from, int direction)
    {
        Condition all { 0 };
        CacheRequest request { &all, 1, nullptr, 0, nullptr, 0, 1 };
        SAFEARRAY* data = nullptr;
        BSTR tree = nullptr;
        Node next = nullptr;
        const HRESULT result = uia.navigate (from, direction, &all, &request, &data, &tree);
        if (FAILED (result))
            std::printf ("navigation failed: 0x%08lx\n", (unsigned long) result);
        if (SUCCEEDED (result) && data != nullptr)
        {
            LONG indices[2] = { 0, 0 };
            VARIANT element;
            VariantInit (&element);
            if (SUCCEEDED (SafeArrayGetElement (data, indices, &element)))
                uia.nodeFromVariant (&element, &next);
            VariantClear (&element);
        }
        if (data != nullptr)
            SafeArrayDestroy (data);
        SysFreeString (tree);
        return next;
    }

    void walk (Node node, int depth)
    {
        if (depth > 16 || elements > 4000)
            return;
        for (Node child = step (node, firstChild); child != nullptr; child = step (child, nextSibling))
        {
            kept.push_back (child);
            ++elements;
            const auto name = nameOf (child);
            std::printf ("%*s%d \"%s\"\n", depth * 2, "", controlTypeOf (child), name.c_str());
            names.insert (name);
            if (name == invokableName)
                invokable = child;
            walk (child, depth + 1);
        }
    }

    void release()
    {
        for (auto* node : kept)
            uia.nodeRelease (node);
        kept.clear();
    }
};

HWND findWindow (const std::wstring& title, DWORD process)
{
    for (HWND window = FindWindowW (nullptr, title.c_str()); window != nullptr; window = FindWindowExW (nullptr, window, nullptr, title.c_str()))
    {
        DWORD owner = 0;
        GetWindowThreadProcessId (window, &owner);
        if (owner == process && IsWindowVisible (window))
            return window;
    }
    return nullptr;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf (stderr, "usage: %s <program.exe> <window title> <name>...\n", argv[0]);
        return 2;
    }

    std::setvbuf (stdout, nullptr, _IONBF, 0);

    Uia uia;
    if (! uia.load())
    {
        std::printf ("uiautomationcore.dll lacks the UI Automation core functions\n");
        return 3;
    }

    auto command = L"\"" + wide (argv[1]) + L"\"";
    STARTUPINFOW startup {};
    startup.cb = sizeof (startup);
    PROCESS_INFORMATION started {};
    if (! CreateProcessW (nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
    {
        std::printf ("could not start %s\n", argv[1]);
        return 2;
    }

    const auto title = wide (argv[2]);
    HWND window = nullptr;
    for (int tries = 0; tries < 600 && window == nullptr; ++tries)
    {
        Sleep (100);
        window = findWindow (title, started.dwProcessId);
    }

    const auto finish = [&started, &window] (int status)
    {
        if (window != nullptr)
            PostMessageW (window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject (started.hProcess, 20000) != WAIT_OBJECT_0)
            TerminateProcess (started.hProcess, 1);
        CloseHandle (started.hThread);
        CloseHandle (started.hProcess);
        CoUninitialize();
        return status;
    };

    CoInitializeEx (nullptr, COINIT_MULTITHREADED);
    if (window == nullptr)
    {
        std::printf ("no window titled %s appeared\n", argv[2]);
        return finish (2);
    }
    Sleep (3000); // the editor's first build and paint

    // Under Wine 8.0 a step from the window into the program's elements waits for ever (the program's
    // provider is called from a thread of Wine's while its message thread waits): a watchdog ends
    // the run after half a minute, as a run without a tree (Windows answers the whole walk in well
    // under a second).
    static HWND watchedWindow;
    static HANDLE watchedProcess;
    watchedWindow = window;
    watchedProcess = started.hProcess;
    CreateThread (nullptr, 0, [] (LPVOID) -> DWORD
    {
        Sleep (30000);
        std::printf ("UI Automation did not answer within half a minute\n");
        PostMessageW (watchedWindow, WM_CLOSE, 0, 0);
        if (WaitForSingleObject (watchedProcess, 10000) != WAIT_OBJECT_0)
            TerminateProcess (watchedProcess, 1);
        TerminateProcess (GetCurrentProcess(), 3); // not ExitProcess: a thread stuck in a call may hold the loader
        return 0;
    }, nullptr, 0, nullptr);

    Node root = nullptr;
    const HRESULT rootResult = uia.nodeFromHandle (window, &root);
    if (FAILED (rootResult) || root == nullptr)
    {
        std::printf ("UI Automation gave no element for the window (0x%08lx)\n", (unsigned long) rootResult);
        return finish (3);
    }

    Walker walker { uia };
    walker.invokableName = "Input page";
    std::printf ("window \"%s\"\n", walker.nameOf (root).c_str());

    walker.walk (root, 1);
    std::printf ("%d elements\n", walker.elements);

    if (walker.elements == 0)
    {
        std::printf ("UI Automation listed no element in the window\n");
        uia.nodeRelease (root);
        return finish (3);
    }

    // The Input page through the UI Automation invoke pattern of its button, as a screen reader presses it.
    if (walker.invokable != nullptr)
    {
        PatternObject invoke = nullptr;
        if (SUCCEEDED (uia.getPatternProvider (walker.invokable, invokePatternId, &invoke)) && invoke != nullptr)
        {
            const HRESULT invoked = uia.invoke (invoke);
            uia.patternRelease (invoke);
            std::printf ("invoked \"Input page\": 0x%08lx\n", (unsigned long) invoked);
            Sleep (1500);
            walker.release();
            walker.invokable = nullptr;
            walker.elements = 0;
            std::printf ("after the Input page opened:\n");
            walker.walk (root, 1);
            std::printf ("%d elements\n", walker.elements);
        }
        else
        {
            std::printf ("\"Input page\" offers no invoke pattern\n");
        }
    }

    int missing = 0;
    for (int i = 3; i < argc; ++i)
    {
        const bool found = walker.names.count (argv[i]) > 0;
        std::printf ("%s \"%s\"\n", found ? "found" : "missing", argv[i]);
        missing += found ? 0 : 1;
    }

    walker.release();
    uia.nodeRelease (root);
    return finish (missing == 0 ? 0 : 1);
}
