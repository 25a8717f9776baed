#include "InstallerLaunchWatch.h"

#if JUCE_WINDOWS

#include "TestFolders.h"

#ifndef NOMINMAX
 #define NOMINMAX
#endif
// Without winsock.h, which would clash with the test server's winsock2.h in a unity batch.
#ifndef WIN32_LEAN_AND_MEAN
 #define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <tlhelp32.h>

#include <iterator>

namespace suvel::test
{

namespace
{
    /** The processes this program started that still run: the shell starts what it opens as a child of
        the process that asked, so nothing else on the machine is ever taken for a launch. */
    juce::Array<juce::uint32> runningChildren()
    {
        juce::Array<juce::uint32> children;
        const auto snapshot = CreateToolhelp32Snapshot (TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE)
            return children;

        PROCESSENTRY32W entry {};
        entry.dwSize = sizeof (entry);
        for (auto found = Process32FirstW (snapshot, &entry); found; found = Process32NextW (snapshot, &entry))
            if (entry.th32ParentProcessID == GetCurrentProcessId() && entry.th32ProcessID != GetCurrentProcessId())
                children.add ((juce::uint32) entry.th32ProcessID);

        CloseHandle (snapshot);
        return children;
    }

    /** The program file a process runs, in its long form; empty while it cannot be told yet. */
    juce::String programFileOf (juce::uint32 processId)
    {
        const auto process = OpenProcess (PROCESS_QUERY_LIMITED_INFORMATION, FALSE, (DWORD) processId);
        if (process == nullptr)
            return {};

        WCHAR image[MAX_PATH * 4] {};
        auto length = (DWORD) std::size (image);
        const auto known = QueryFullProcessImageNameW (process, 0, image, &length);
        CloseHandle (process);
        if (! known)
            return {};

        WCHAR longForm[MAX_PATH * 4] {};
        const auto longLength = GetLongPathNameW (image, longForm, (DWORD) std::size (longForm));
        return (longLength > 0 && longLength < std::size (longForm)) ? juce::String (longForm) : juce::String (image);
    }

    /** Whether a program file is one of Windows' own, which Windows (and Wine) may start as a child of
        this process on its behalf (a console host, the desktop's explorer): never a launched installer. */
    bool isSystemProgram (const juce::String& file)
    {
        if (file.isEmpty())
            return false;

        WCHAR windowsFolder[MAX_PATH] {};
        const auto length = GetWindowsDirectoryW (windowsFolder, (DWORD) std::size (windowsFolder));
        return length > 0 && length < std::size (windowsFolder)
               && juce::File (file).isAChildOf (juce::File (juce::String (windowsFolder)));
    }

    bool hasWindowsOf (juce::uint32 processId)
    {
        struct Search
        {
            DWORD processId;
            bool found = false;
        } search { (DWORD) processId };

        EnumWindows ([] (HWND window, LPARAM parameter) -> BOOL
                     {
                         auto& s = *reinterpret_cast<Search*> (parameter);
                         DWORD owner = 0;
                         GetWindowThreadProcessId (window, &owner);
                         s.found = s.found || owner == s.processId;
                         return ! s.found;
                     },
                     reinterpret_cast<LPARAM> (&search));
        return search.found;
    }

    /** Ends a launched installer and waits until it and its windows are gone: a window left on the
        display would be taken for their own by the window tests that run after. */
    void endLaunchedProgram (juce::uint32 processId)
    {
        if (const auto process = OpenProcess (PROCESS_TERMINATE | SYNCHRONIZE, FALSE, (DWORD) processId))
        {
            TerminateProcess (process, 1);
            WaitForSingleObject (process, 30000);
            CloseHandle (process);
        }

        for (int wait = 0; wait < 300 && hasWindowsOf (processId); ++wait)
            juce::Thread::sleep (10);
    }
} // namespace

InstallerLaunchWatch::InstallerLaunchWatch()
    : folder (makeUniqueFolder ("suvel-launch-watch-")),
      previousTemporaryFolders (juce::SystemStats::getEnvironmentVariable ("TEMP", {}),
                                juce::SystemStats::getEnvironmentVariable ("TMP", {})),
      childrenBefore (runningChildren())
{
    // What an installer unpacks before its first page (NSIS: its plug-ins) lands here, and goes with
    // the watch, rather than in the machine's temporary folder.
    if (! folder.isDirectory())
        problem = "could not make a folder for the watch";
    else if (! SetEnvironmentVariableW (L"TEMP", folder.getFullPathName().toWideCharPointer())
             || ! SetEnvironmentVariableW (L"TMP", folder.getFullPathName().toWideCharPointer()))
        problem = "could not point TEMP at " + folder.getFullPathName();
}

InstallerLaunchWatch::~InstallerLaunchWatch()
{
    for (const auto child : runningChildren())
        if (! childrenBefore.contains (child) && ! isSystemProgram (programFileOf (child)))
            endLaunchedProgram (child);

    const auto restore = [] (const wchar_t* name, const juce::String& value)
    { SetEnvironmentVariableW (name, value.isEmpty() ? nullptr : value.toWideCharPointer()); };
    restore (L"TEMP", previousTemporaryFolders[0]);
    restore (L"TMP", previousTemporaryFolders[1]);
    folder.deleteRecursively();
}

juce::StringArray InstallerLaunchWatch::getLaunchedFiles() const
{
    // The launcher returns once the process exists; what it runs is known a moment later.
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    for (;;)
    {
        juce::StringArray files;
        for (const auto child : runningChildren())
            if (! childrenBefore.contains (child))
                if (const auto file = programFileOf (child); ! isSystemProgram (file))
                    files.add (file);

        if (! files.contains ({}) || juce::Time::getMillisecondCounter() > deadline)
            return files;

        juce::Thread::sleep (10);
    }
}

} // namespace suvel::test

#endif
