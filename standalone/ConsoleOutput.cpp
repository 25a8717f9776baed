#include "standalone/ConsoleOutput.h"

#ifdef _WIN32
 #include <windows.h>
#else
 #include <iostream>
#endif

namespace suvel
{

void writeConsoleLine (const std::string& line)
{
   #ifdef _WIN32
    const std::string text = line + "\r\n";
    auto output = GetStdHandle (STD_OUTPUT_HANDLE);
    HANDLE console = nullptr;

    // A redirected output (a pipe, a file) is used as it is; only without one is the parent's console
    // borrowed.
    if ((output == nullptr || output == INVALID_HANDLE_VALUE) && AttachConsole (ATTACH_PARENT_PROCESS))
    {
        console = CreateFileW (L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        output = console;
    }

    if (output != nullptr && output != INVALID_HANDLE_VALUE)
    {
        DWORD written = 0;
        WriteFile (output, text.data(), (DWORD) text.size(), &written, nullptr);
    }

    if (console != nullptr && console != INVALID_HANDLE_VALUE)
        CloseHandle (console);
   #else
    std::cout << line << std::endl;
   #endif
}

} // namespace suvel
