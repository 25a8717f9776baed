// Stands in for a downloaded installer in the Windows tests: writes how it was started (the number of
// arguments, then each one, then its own path) into "<its path>.txt", as UTF-8, and exits.

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace
{
    std::string utf8 (const wchar_t* text)
    {
        const int size = WideCharToMultiByte (CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
        std::string result ((size_t) (size > 0 ? size - 1 : 0), '\0');
        if (size > 1)
            WideCharToMultiByte (CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
        return result;
    }
} // namespace

int main()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW (GetCommandLineW(), &count);

    wchar_t self[MAX_PATH * 4] = {};
    GetModuleFileNameW (nullptr, self, (DWORD) (sizeof (self) / sizeof (self[0])));

    std::string record = std::to_string (count) + "\n";
    for (int i = 0; i < count; ++i)
        record += utf8 (arguments[i]) + "\n";
    record += utf8 (self) + "\n";
    LocalFree (arguments);

    // Written under another name first, so the test never reads half a record.
    const std::wstring target = std::wstring (self) + L".txt", partial = target + L".part";
    const HANDLE file = CreateFileW (partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;

    DWORD written = 0;
    const bool ok = WriteFile (file, record.data(), (DWORD) record.size(), &written, nullptr) && written == record.size();
    CloseHandle (file);
    return ok && MoveFileW (partial.c_str(), target.c_str()) ? 0 : 1;
}
