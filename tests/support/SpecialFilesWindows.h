#pragma once

#include "PrivateMounts.h"
#include "base/files/FileReading.h"
#include "base/files/SystemFileCalls.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <iostream>

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

namespace suvel::test
{

/** Things that can stand where the program expects a regular file on Windows. A folder holds no
    FIFOs, sockets or device nodes there: devices and pipes have names of their own, which reach
    them from any folder (FileReadingWindowsTests), and a symbolic link can lead to them. */
enum class SpecialFile
{
    folder,
    heldWithoutSharing, // a file another program holds open, sharing nothing: it cannot be opened at all
    linkToNul,          // a symbolic link to the NUL device
    linkToFolder,
    danglingLink
};

/** A link to a device, which holds nothing a copy could keep. */
constexpr SpecialFile linkToDevice = SpecialFile::linkToNul;

struct SpecialFileCase
{
    SpecialFile kind;
    const char* name;
    FileRead whenRead; // what reading it gives
};

inline const SpecialFileCase specialFiles[] = {
    { SpecialFile::folder, "folder", FileRead::notRegular },
    { SpecialFile::heldWithoutSharing, "file held open without sharing", FileRead::failed },
    { SpecialFile::linkToNul, "link to the NUL device", FileRead::notRegular },
    { SpecialFile::linkToFolder, "link to a folder", FileRead::notRegular },
    { SpecialFile::danglingLink, "link to nothing", FileRead::missing },
};

/** The text of Windows' last error. */
inline juce::String lastErrorText()
{
    return systemfiles::systemErrorText ((int) GetLastError());
}

/** A named pipe with one instance waiting for a client, as a server would keep it. Pipes live in
    Windows' folder "\\.\pipe\", which a juce::File names "\\?\pipe\" (it drops a "." from any path). */
class NamedPipeServer
{
public:
    /** The pipe of that name, which may hold backslashes like a path in a folder. */
    explicit NamedPipeServer (const juce::String& name = "suvel-test-" + juce::Uuid().toString())
        : pipeName (name),
          pipe (CreateNamedPipeW (("\\\\.\\pipe\\" + name).toWideCharPointer(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED,
                                  PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr))
    {
    }

    ~NamedPipeServer()
    {
        if (pipe != INVALID_HANDLE_VALUE)
            CloseHandle (pipe);
    }

    bool made() const { return pipe != INVALID_HANDLE_VALUE; }
    static juce::File folder() { return juce::File ("\\\\?\\pipe"); }
    juce::File file() const { return folder().getChildFile (pipeName); }

    /** Whether a client has opened the pipe since it was made (and maybe closed it again). */
    bool clientCame() const
    {
        OVERLAPPED waiting {};
        waiting.hEvent = CreateEventW (nullptr, TRUE, FALSE, nullptr);
        const auto connected = ConnectNamedPipe (pipe, &waiting);
        const auto error = GetLastError();
        CancelIo (pipe);
        CloseHandle (waiting.hEvent);
        return connected || error == ERROR_PIPE_CONNECTED || error == ERROR_NO_DATA;
    }

private:
    juce::String pipeName;
    HANDLE pipe;
    JUCE_DECLARE_NON_COPYABLE (NamedPipeServer)
};

/** A special file put at a path (its folder is created); what keeps it special (the handle that
    holds a file) lives as long as this. `problem` says why it could not be made. */
class PlacedSpecialFile
{
public:
    PlacedSpecialFile (SpecialFile kind, const juce::File& at)
    {
        at.getParentDirectory().createDirectory();
        const auto path = at.getFullPathName();

        switch (kind)
        {
            case SpecialFile::folder:
                if (! CreateDirectoryW (path.toWideCharPointer(), nullptr))
                    problem = lastErrorText();
                break;

            case SpecialFile::heldWithoutSharing:
                if (! at.replaceWithText ("held"))
                    problem = "cannot write " + path;
                else if ((holder = CreateFileW (path.toWideCharPointer(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr))
                         == INVALID_HANDLE_VALUE)
                    problem = lastErrorText();
                break;

            case SpecialFile::linkToNul:    problem = makeLink (at, "\\\\.\\NUL", false); break;
            case SpecialFile::linkToFolder: problem = makeLink (at, at.getParentDirectory().getFullPathName(), true); break;
            case SpecialFile::danglingLink: problem = makeLink (at, path + ".nowhere", false); break;
        }
    }

    ~PlacedSpecialFile()
    {
        if (holder != INVALID_HANDLE_VALUE)
            CloseHandle (holder);
    }

    juce::String problem;

    static juce::String makeLink (const juce::File& at, const juce::String& target, bool folder)
    {
        const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);

        if (! CreateSymbolicLinkW (at.getFullPathName().toWideCharPointer(), target.toWideCharPointer(), flags))
            return "symbolic links cannot be made here (" + lastErrorText() + ")";

        // Wine has no symbolic links: its CreateSymbolicLinkW reports success and makes nothing.
        if (GetFileAttributesW (at.getFullPathName().toWideCharPointer()) == INVALID_FILE_ATTRIBUTES)
            return "CreateSymbolicLinkW reported a link made, but none is there: Wine has no symbolic links";

        return {};
    }

private:
    HANDLE holder = INVALID_HANDLE_VALUE;
    JUCE_DECLARE_NON_COPYABLE (PlacedSpecialFile)
};

/** Makes `link` a symbolic link to the target. Returns why it could not, or an empty text. */
inline juce::String makeSymbolicLink (const juce::File& link, const juce::File& target)
{
    return PlacedSpecialFile::makeLink (link, target.getFullPathName(), target.isDirectory());
}

/** Whether the symbolic link was made (`why` is makeSymbolicLink's answer). Windows lets only
    administrators and developer mode make one, and Wine makes none: a note then says so. */
inline bool symbolicLinkMade (const juce::String& why)
{
    if (why.isNotEmpty())
        std::cout << "[   NOTE   ] no symbolic link here: " << why << std::endl;

    return why.isEmpty();
}

inline bool isLink (SpecialFile kind)
{
    return kind == SpecialFile::linkToNul || kind == SpecialFile::linkToFolder || kind == SpecialFile::danglingLink;
}

/** Whether the special file was made (`why` is PlacedSpecialFile's problem). Only a symbolic link
    may be refused, also in CI: Windows lets only administrators and developer mode make one, and
    Wine makes none. A note then says it was left out. */
inline bool specialFileMade (const SpecialFileCase& special, const juce::String& why)
{
    if (why.isEmpty())
        return true;

    EXPECT_TRUE (isLink (special.kind)) << special.name << ": " << why;
    std::cout << "[   NOTE   ] no " << special.name << " here: " << why << std::endl;
    return false;
}

} // namespace suvel::test
