/*
 * Reads files only when they are regular files, and never more than a set number of bytes.
 * RegularFileInputStream first checks that the path exists and is a regular file, then opens it
 * and records the outcome in openResult. Its reads are capped by a limit, and it tracks position
 * and endReached. On non-Windows systems it uses a raw descriptor: it runs stat before opening and
 * fstat after. readRegularFile gives the stream a limit one byte past the caller's maximum, so a
 * file that grows while it is read is caught. parseJsonFile strips a UTF-8 byte order mark and
 * refuses malformed or oversized text before parsing it.
 */
#include "core/library/FileReading.h"

#include "core/text/JsonText.h"
#include "core/text/Utf8Text.h"

#include <climits>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <cstring>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace suvel
{

#if JUCE_WINDOWS

struct RegularFileInputStream::Handle
{
    std::unique_ptr<juce::FileInputStream> stream;
};

// A negative byteLimit becomes 0, so every read returns nothing. When the stream fails to open,
// openResult is not set here and only status carries the reason.
RegularFileInputStream::RegularFileInputStream (const juce::File& file, juce::int64 byteLimit)
    : handle (std::make_unique<Handle>()), limit (juce::jmax ((juce::int64) 0, byteLimit))
{
    if (! file.exists())
    {
        openResult = FileRead::missing;
        return;
    }

    if (! file.existsAsFile())
    {
        openResult = FileRead::notRegular;
        return;
    }

    handle->stream = std::make_unique<juce::FileInputStream> (file);

    if (handle->stream->failedToOpen())
    {
        status = handle->stream->getStatus();
        return;
    }

    size = handle->stream->getTotalLength();
    openResult = FileRead::ok;
}

RegularFileInputStream::~RegularFileInputStream() = default;

int RegularFileInputStream::read (void* destBuffer, int maxBytesToRead)
{
    // The smaller of the request and what is left under the limit: with limit 101, position 100
    // and a request of 16384, one byte is read. At the limit this is 0 and endReached stays unset,
    // yet isExhausted still reports true.
    const auto wanted = (int) juce::jmin ((juce::int64) maxBytesToRead, limit - position);

    if (openResult != FileRead::ok || wanted <= 0)
        return 0;

    const auto n = handle->stream->read (destBuffer, wanted);
    // Status is copied before the end check, so a caller can tell a read error from a plain end of
    // file.
    status = handle->stream->getStatus();

    if (n <= 0)
    {
        endReached = true;
        return 0;
    }

    position += n;
    return n;
}

bool RegularFileInputStream::setPosition (juce::int64 newPosition)
{
    // A seek to exactly the limit is allowed and one past it is refused. A successful seek clears
    // endReached, so reading can resume.
    if (openResult != FileRead::ok || newPosition < 0 || newPosition > limit || ! handle->stream->setPosition (newPosition))
        return false;

    position = newPosition;
    endReached = false;
    return true;
}

#else

struct RegularFileInputStream::Handle
{
    ~Handle()
    {
        if (descriptor >= 0)
            ::close (descriptor);
    }

    int descriptor = -1;
};

namespace
{
// Sorts the errno of stat, open or fstat into the outcome the caller sees; the system's own text
// goes to status separately.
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

RegularFileInputStream::RegularFileInputStream (const juce::File& file, juce::int64 byteLimit)
    : handle (std::make_unique<Handle>()), limit (juce::jmax ((juce::int64) 0, byteLimit))
{
    const auto path = file.getFullPathName();
    struct stat info {};

    auto fail = [this] (int error)
    {
        openResult = failureOf (error);
        status = juce::Result::fail (std::strerror (error));
    };

    // Judged before opening: opening a device can act on it, and opening a FIFO for reading waits
    // for a writer. The open itself does not wait either, should the path change in between.
    if (::stat (path.toRawUTF8(), &info) != 0)
    {
        fail (errno);
        return;
    }

    // Refuses without opening anything, so a FIFO or device is never touched.
    if (! S_ISREG (info.st_mode))
    {
        openResult = FileRead::notRegular;
        return;
    }

    // Retried while a signal interrupts the call.
    do
        handle->descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (handle->descriptor < 0 && errno == EINTR);

    // fstat checks the file the descriptor actually refers to, because the path may have been
    // replaced since the stat above.
    if (handle->descriptor < 0 || ::fstat (handle->descriptor, &info) != 0)
    {
        fail (errno);
        return;
    }

    // The Handle destructor closes the descriptor that was opened here.
    if (! S_ISREG (info.st_mode))
    {
        openResult = FileRead::notRegular;
        return;
    }

    // The size as it was at open; readRegularFile also counts the bytes it actually reads.
    size = (juce::int64) info.st_size;
    openResult = FileRead::ok;
}

RegularFileInputStream::~RegularFileInputStream() = default;

int RegularFileInputStream::read (void* destBuffer, int maxBytesToRead)
{
    const auto wanted = juce::jmin ((juce::int64) maxBytesToRead, limit - position);

    if (openResult != FileRead::ok || wanted <= 0)
        return 0;

    ssize_t n;

    do
        n = ::read (handle->descriptor, destBuffer, (size_t) wanted);
    while (n < 0 && errno == EINTR);

    // Only a negative result records a failure; zero is the end of the file.
    if (n < 0)
        status = juce::Result::fail (std::strerror (errno));

    if (n <= 0)
    {
        endReached = true;
        return 0;
    }

    position += n;
    return (int) n;
}

bool RegularFileInputStream::setPosition (juce::int64 newPosition)
{
    if (openResult != FileRead::ok || newPosition < 0 || newPosition > limit
        || ::lseek (handle->descriptor, (off_t) newPosition, SEEK_SET) != (off_t) newPosition)
        return false;

    position = newPosition;
    endReached = false;
    return true;
}

#endif

// True after a failed open, after the end was reached, or once position reaches the limit.
bool RegularFileInputStream::isExhausted()
{
    return openResult != FileRead::ok || endReached || position >= limit;
}

FileRead readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    // Reset first, so every failure leaves an empty block.
    bytes.reset();
    // With maxBytes 100, the stream stops at 101 bytes, so a file that grew past 100 still shows
    // up as too large below.
    RegularFileInputStream in (file, maxBytes + 1);

    if (in.getOpenResult() != FileRead::ok)
        return in.getOpenResult();

    // Refused on the size reported at open, before any byte is read.
    if (in.getTotalLength() > maxBytes)
        return FileRead::tooLarge;

    juce::MemoryOutputStream out;
    char piece[16384];

    for (int n; (n = in.read (piece, (int) sizeof (piece))) > 0;)
        out.write (piece, (size_t) n);

    // A failed status after the loop means a read error rather than the end of the file.
    if (in.getStatus().failed())
        return FileRead::failed;

    // The file may have grown since it was opened; the stream stopped one byte past the limit.
    if ((juce::int64) out.getDataSize() > maxBytes)
        return FileRead::tooLarge;

    bytes = out.getMemoryBlock();
    return FileRead::ok;
}

juce::var parseJsonFile (const juce::MemoryBlock& bytes)
{
    auto* text = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();

    // Exactly three bytes are dropped, and only when they form a UTF-8 byte order mark.
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        size -= 3;
    }

    // The size must fit the int that fromUTF8 takes; either refusal returns a void var.
    if (size > (size_t) INT_MAX || ! isWellFormedUtf8 (text, size))
        return {};

    return parseJsonText (juce::String::fromUTF8 (text, (int) size));
}

} // namespace suvel
