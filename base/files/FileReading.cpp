/*
 * Reads regular files through systemfiles::ReadableFile as a stream that never goes past a byte
 * limit, reads whole files of a bounded size into memory, words each outcome for the user, and
 * turns file bytes into JSON. The stream opens the file in its constructor and keeps the open's
 * outcome, and read, setPosition and isExhausted do nothing useful after a failed open.
 * readRegularFile builds on the stream, and parseJsonFile works on the bytes it returns.
 */
#include "base/files/FileReading.h"

#include "base/files/SystemFileCalls.h"
#include "base/text/JsonText.h"
#include "base/text/Utf16Text.h"
#include "base/text/Utf8Text.h"

#include <climits>
#include <string>

namespace suvel
{

RegularFileInputStream::RegularFileInputStream (const juce::File& fileToRead, juce::int64 byteLimit)
    : file (std::make_unique<systemfiles::ReadableFile>()), limit (juce::jmax ((juce::int64) 0, byteLimit))
{
    juce::String error;
    openResult = file->open (fileToRead, error);

    // A notRegular outcome carries no system text, so status stays ok there and only getOpenResult
    // shows it.
    if (error.isNotEmpty())
        status = juce::Result::fail (error);

    if (openResult == FileRead::ok)
        size = file->getSize();
}

RegularFileInputStream::~RegularFileInputStream() = default;

int RegularFileInputStream::read (void* destBuffer, int maxBytesToRead)
{
    // setPosition keeps position at or below limit, so with limit 10, position 8 and 16384 bytes
    // asked for, wanted is 2.
    const auto wanted = (int) juce::jmin ((juce::int64) maxBytesToRead, limit - position);

    if (openResult != FileRead::ok || wanted <= 0)
        return 0;

    juce::String error;
    const auto n = file->read (destBuffer, wanted, error);

    if (n < 0)
        status = juce::Result::fail (error);

    // A read error and the end of the file both end the stream until setPosition clears
    // endReached.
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
    if (openResult != FileRead::ok || newPosition < 0 || newPosition > limit || ! file->seek (newPosition))
        return false;

    position = newPosition;
    endReached = false;
    return true;
}

bool RegularFileInputStream::isExhausted()
{
    return openResult != FileRead::ok || endReached || position >= limit;
}

FileRead readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();
    // One byte past the limit lets growth show: with maxBytes 100 and a file that grows to 150
    // after opening, the stream stops at 101 bytes, more than 100, so the result is tooLarge.
    RegularFileInputStream in (file, maxBytes + 1);

    if (in.getOpenResult() != FileRead::ok)
        return in.getOpenResult();

    // The size from the open is checked first, so a file already too large is not read at all.
    if (in.getTotalLength() > maxBytes)
        return FileRead::tooLarge;

    juce::MemoryOutputStream out;
    char piece[16384];

    for (int n; (n = in.read (piece, (int) sizeof (piece))) > 0;)
        out.write (piece, (size_t) n);

    if (in.getStatus().failed())
        return FileRead::failed;

    // The file may have grown since it was opened; the stream stopped one byte past the limit.
    if ((juce::int64) out.getDataSize() > maxBytes)
        return FileRead::tooLarge;

    bytes = out.getMemoryBlock();
    return FileRead::ok;
}

namespace
{
    /** A limit as people write it: whole mebibytes or kibibytes where it is one. */
    juce::String sizeInWords (juce::int64 bytes)
    {
        constexpr juce::int64 kib = 1024, mib = kib * kib;

        // For example, 33554432 gives "32 MiB", 2048 gives "2 KiB" and 1536 gives "1536 bytes".
        if (bytes >= mib && bytes % mib == 0)
            return juce::String (bytes / mib) + " MiB";

        if (bytes >= kib && bytes % kib == 0)
            return juce::String (bytes / kib) + " KiB";

        return juce::String (bytes) + (bytes == 1 ? " byte" : " bytes");
    }
}

juce::String describeFileRead (FileRead result, const juce::String& subject, bool isFolder, juce::int64 maxBytes)
{
    switch (result)
    {
        case FileRead::ok:         return {};
        case FileRead::missing:    return subject + " does not exist";
        case FileRead::notRegular: return subject + (isFolder ? " is a folder" : " is not a regular file");
        case FileRead::tooLarge:   return subject + " is larger than " + sizeInWords (maxBytes);
        case FileRead::failed:     return subject + " could not be read";
    }

    return {};
}

juce::var parseJsonFile (const juce::MemoryBlock& bytes)
{
    auto* text = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();
    std::string decoded;

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        size -= 3;
    }
    else if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (text)
                           || juce::CharPointer_UTF16::isByteOrderMarkBigEndian (text)))
    {
        // What Windows editors save as "Unicode": decoded, then held to the same rules as UTF-8.
        if (! decodeUtf16 (text + 2, size - 2, juce::CharPointer_UTF16::isByteOrderMarkBigEndian (text), decoded))
            return {};

        // decoded lives until this function returns, so text stays valid through the parse below.
        text = decoded.data();
        size = decoded.size();
    }

    // juce::String::fromUTF8 takes an int length, so anything longer is refused here.
    if (size > (size_t) INT_MAX || ! isWellFormedUtf8 (text, size))
        return {};

    return parseJsonText (juce::String::fromUTF8 (text, (int) size));
}

} // namespace suvel
