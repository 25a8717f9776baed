#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace suvel
{
namespace systemfiles
{
class ReadableFile;
}

/** What became of reading a file. */
enum class FileRead
{
    ok,
    missing,     // nothing at that path (or a folder above it is missing or a file)
    notRegular,  // a folder, FIFO, socket, pipe or device, also when reached through a link
    tooLarge,    // more bytes than the limit
    failed       // the system refused to open or read it; the stream's status says why
};

/** A regular file read from the start, never more than a given number of bytes.

    Every file the program reads comes from outside: a user or another program may have put a
    FIFO, a socket, a device or a link to one where a file should be, or on Windows the name of a
    device or a pipe. Those are refused before anything is read, and again on what was opened (so
    a swap in between changes nothing); the open itself never blocks, and the stream ends after the
    limit whatever the size said. */
class RegularFileInputStream : public juce::InputStream
{
public:
    RegularFileInputStream (const juce::File& file, juce::int64 byteLimit);
    ~RegularFileInputStream() override;

    FileRead getOpenResult() const noexcept { return openResult; }
    const juce::Result& getStatus() const noexcept { return status; }

    /** The size the file had when it was opened. */
    juce::int64 getTotalLength() override { return size; }
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    std::unique_ptr<systemfiles::ReadableFile> file;
    FileRead openResult = FileRead::failed;
    juce::Result status = juce::Result::ok();
    juce::int64 limit = 0, size = 0, position = 0;
    bool endReached = false;

    JUCE_DECLARE_NON_COPYABLE (RegularFileInputStream)
};

/** Reads the whole of a regular file of at most maxBytes into `bytes` (which is left empty
    unless the result is ok). At most maxBytes + 1 bytes are read. */
FileRead readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes);

/** The user's message for a file that was not read: `subject`, the file as the message names it
    ("The capture \"Lead.nam\""), then why: "does not exist", "is a folder", "is not a regular file",
    "is larger than 32 MiB" (the limit it was read with) or "could not be read". `isFolder` tells a
    folder from the other things that are not regular files. Empty for ok. */
juce::String describeFileRead (FileRead result, const juce::String& subject, bool isFolder, juce::int64 maxBytes);

/** The JSON value of a file's bytes: UTF-8 without, or with a leading, byte-order mark, or
    UTF-16 after its byte-order mark (little- or big-endian), parsed like any text from outside
    (parseJsonText). Bytes that are not strict UTF-8, or strict UTF-16 after its mark, give void,
    as text that is not JSON does; UTF-16 without a mark is not UTF-8 and gives void too. */
juce::var parseJsonFile (const juce::MemoryBlock& bytes);

} // namespace suvel
