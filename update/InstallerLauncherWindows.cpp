#include "update/InstallerLauncher.h"

#if JUCE_WINDOWS

#include <windows.h>
#include <shellapi.h>

namespace suvel
{

bool openWithDesktopHandler (const juce::File& installer)
{
    if (! installer.existsAsFile())
        return false;

    // The shell opens the file as a double-click would; the path is one item, never a command line.
    const auto result = ShellExecuteW (nullptr, L"open", installer.getFullPathName().toWideCharPointer(),
                                       nullptr, nullptr, SW_SHOWDEFAULT);
    return (INT_PTR) result > 32;
}

} // namespace suvel

#endif
