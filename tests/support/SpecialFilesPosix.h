#pragma once

#include "PrivateMounts.h"
#include "base/files/FileReading.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace suvel::test
{

/** Things that can stand where the program expects a regular file. */
enum class SpecialFile
{
    linkToZero,     // endless zeros, size 0
    linkToRandom,   // endless bytes, size 0
    fifo,           // opening it for reading waits for a writer
    socket,
    deviceNode,     // a character device made in place (needs root)
    folder,
    linkToFolder,
    danglingLink
};

/** A link to a device, which holds nothing a copy could keep. */
constexpr SpecialFile linkToDevice = SpecialFile::linkToZero;

struct SpecialFileCase
{
    SpecialFile kind;
    const char* name;
    FileRead whenRead; // what reading it gives
};

inline const SpecialFileCase specialFiles[] = {
    { SpecialFile::linkToZero, "link to /dev/zero", FileRead::notRegular },
    { SpecialFile::linkToRandom, "link to /dev/urandom", FileRead::notRegular },
    { SpecialFile::fifo, "FIFO", FileRead::notRegular },
    { SpecialFile::socket, "socket", FileRead::notRegular },
    { SpecialFile::deviceNode, "device node", FileRead::notRegular },
    { SpecialFile::folder, "folder", FileRead::notRegular },
    { SpecialFile::linkToFolder, "link to a folder", FileRead::notRegular },
    { SpecialFile::danglingLink, "link to nothing", FileRead::missing },
};

/** Puts the special file at the path (its folder is created). Returns why it could not, or an empty text. */
inline juce::String makeSpecialFile (SpecialFile kind, const juce::File& at)
{
    at.getParentDirectory().createDirectory();
    const auto path = at.getFullPathName();
    int result = 0;

    switch (kind)
    {
        case SpecialFile::linkToZero:   result = ::symlink ("/dev/zero", path.toRawUTF8()); break;
        case SpecialFile::linkToRandom: result = ::symlink ("/dev/urandom", path.toRawUTF8()); break;
        case SpecialFile::fifo:         result = ::mkfifo (path.toRawUTF8(), 0644); break;
        case SpecialFile::deviceNode:   result = ::mknod (path.toRawUTF8(), S_IFCHR | 0644, makedev (1, 5)); break;
        case SpecialFile::folder:       result = ::mkdir (path.toRawUTF8(), 0755); break;
        case SpecialFile::danglingLink: result = ::symlink ((path + ".nowhere").toRawUTF8(), path.toRawUTF8()); break;

        case SpecialFile::linkToFolder:
            result = ::symlink (at.getParentDirectory().getFullPathName().toRawUTF8(), path.toRawUTF8());
            break;

        case SpecialFile::socket:
        {
            sockaddr_un address {};
            address.sun_family = AF_UNIX;

            if (path.getNumBytesAsUTF8() >= sizeof (address.sun_path))
                return "the path is too long for a socket";

            std::strcpy (address.sun_path, path.toRawUTF8());
            const int descriptor = ::socket (AF_UNIX, SOCK_STREAM, 0);
            result = ::bind (descriptor, reinterpret_cast<sockaddr*> (&address), sizeof (address));
            const auto error = errno;
            ::close (descriptor); // the socket's file stays
            errno = error;
            break;
        }
    }

    return result == 0 ? juce::String() : juce::String (std::strerror (errno));
}

/** A special file put at a path (its folder is created); `problem` says why it could not be. */
struct PlacedSpecialFile
{
    PlacedSpecialFile (SpecialFile kind, const juce::File& at) : problem (makeSpecialFile (kind, at)), placed (at) {}

    // Removed here: the framework's recursive delete passes over a socket, and so would leave the
    // test's temporary folder behind.
    ~PlacedSpecialFile()
    {
        if (problem.isEmpty())
            ::remove (placed.getFullPathName().toRawUTF8());
    }

    const juce::String problem;

private:
    const juce::File placed;
    JUCE_DECLARE_NON_COPYABLE (PlacedSpecialFile)
};

/** Makes `link` a symbolic link to the target. Returns why it could not, or an empty text. */
inline juce::String makeSymbolicLink (const juce::File& link, const juce::File& target)
{
    return ::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0
               ? juce::String() : juce::String (std::strerror (errno));
}

/** Whether the symbolic link was made (`why` is makeSymbolicLink's answer): here it must be. */
inline bool symbolicLinkMade (const juce::String& why)
{
    EXPECT_EQ (why, "");
    return why.isEmpty();
}

/** Whether the special file was made (`why` is makeSpecialFile's answer). Only a device node may
    be refused, as making one needs privileges, and not in CI; a note then says it was left out. */
inline bool specialFileMade (const SpecialFileCase& special, const juce::String& why)
{
    if (why.isEmpty())
        return true;

    EXPECT_TRUE (special.kind == SpecialFile::deviceNode && ! mustRunEveryTest()) << special.name << ": " << why;
    std::cout << "[   NOTE   ] no " << special.name << " here: " << why << std::endl;
    return false;
}

} // namespace suvel::test
