#include "base/files/SystemFileCalls.h"

#if ! JUCE_WINDOWS

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace suvel::systemfiles
{
namespace
{
FileRead failureOf (int error)
{
    switch (error)
    {
        case ENOENT:
        case ENOTDIR: return FileRead::missing;
        case ENXIO:   return FileRead::notRegular; // a socket, or a FIFO or device without its other end
        default:      return FileRead::failed;
    }
}
} // namespace

juce::String systemErrorText (int error)
{
    return std::strerror (error);
}

ReadableFile::~ReadableFile()
{
    if (native >= 0)
        ::close ((int) native);
}

FileRead ReadableFile::open (const juce::File& file, juce::String& error)
{
    const auto path = file.getFullPathName();
    struct stat info {};

    auto failure = [&error] (int code)
    {
        error = systemErrorText (code);
        return failureOf (code);
    };

    // Judged before opening: opening a device can act on it, and opening a FIFO for reading waits
    // for a writer. The open itself does not wait either, should the path change in between.
    if (::stat (path.toRawUTF8(), &info) != 0)
        return failure (errno);

    if (! S_ISREG (info.st_mode))
        return FileRead::notRegular;

    int descriptor;

    do
        descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);

    if (descriptor < 0)
        return failure (errno);

    native = descriptor;

    if (::fstat (descriptor, &info) != 0)
        return failure (errno);

    if (! S_ISREG (info.st_mode))
        return FileRead::notRegular;

    size = (juce::int64) info.st_size;
    return FileRead::ok;
}

int ReadableFile::read (void* destination, int maxBytes, juce::String& error)
{
    ssize_t n;

    do
        n = ::read ((int) native, destination, (size_t) maxBytes);
    while (n < 0 && errno == EINTR);

    if (n < 0)
        error = systemErrorText (errno);

    return (int) n;
}

bool ReadableFile::seek (juce::int64 position)
{
    return ::lseek ((int) native, (off_t) position, SEEK_SET) == (off_t) position;
}


// Plain system calls rather than the framework's stream: a write that the system cuts short (a
// disk that fills part-way) returns fewer bytes without an error, which the stream's status
// never shows; here the rest is written again until the system says why it cannot take it.
ReplaceOutcome writeNewFile (const juce::File& file, std::string_view bytes)
{
    int descriptor;

    do
        descriptor = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0644);
    while (descriptor < 0 && errno == EINTR);

    if (descriptor < 0)
        return { ReplaceStep::openFailed, systemErrorText (errno) };

    auto failAndClose = [descriptor] (const juce::String& error)
    {
        ::close (descriptor);
        return ReplaceOutcome { ReplaceStep::writeFailed, error };
    };

    for (size_t done = 0; done < bytes.size();)
    {
        const auto n = ::write (descriptor, bytes.data() + done, juce::jmin (pieceSize, bytes.size() - done));

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
            return failAndClose (n < 0 ? systemErrorText (errno) : shortWriteMessage ((juce::int64) done, bytes.size()));

        done += (size_t) n;
    }

    // On the disk before it replaces anything, so a crash right after the move leaves the new file, not an empty one.
    if (::fsync (descriptor) != 0)
        return failAndClose (systemErrorText (errno));

    struct stat info {};

    if (::fstat (descriptor, &info) != 0)
        return failAndClose (systemErrorText (errno));

    if ((size_t) info.st_size != bytes.size())
        return failAndClose (shortWriteMessage ((juce::int64) info.st_size, bytes.size()));

    if (::close (descriptor) != 0)
        return { ReplaceStep::writeFailed, systemErrorText (errno) };

    return {};
}

bool moveOver (const juce::File& file, const juce::File& target, juce::String& error)
{
    if (std::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;

    error = systemErrorText (errno);
    return false;
}

bool sameEntry (const juce::File& a, const juce::File& b)
{
    struct stat x {}, y {};
    return ::lstat (a.getFullPathName().toRawUTF8(), &x) == 0 && ::lstat (b.getFullPathName().toRawUTF8(), &y) == 0
        && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

bool makeSecondName (const juce::File& file, const juce::File& secondName)
{
    // link() does not follow a link: a link in the library's place is kept as the link it is.
    return ::link (file.getFullPathName().toRawUTF8(), secondName.getFullPathName().toRawUTF8()) == 0;
}

} // namespace suvel::systemfiles

#endif
