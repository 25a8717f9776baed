/*
 * Keeps a library file that failed to load beside it before it is overwritten. keepUnreadableCopy
 * first looks for an existing "<name>.unreadable-*" sibling that is the same entry or holds the
 * same bytes. If there is none, it picks an unused timestamped name and tries a second name for
 * the file, falling back to copying its bytes.
 */
#include "core/library/UnreadableCopies.h"

#include "base/files/FileReading.h"
#include "base/files/FileReplacement.h"
#include "base/files/SystemFileCalls.h"

#include <cstring>

namespace suvel
{
namespace
{
// A copy of a regular file's bytes is made only up to this size; anything larger is left alone.
constexpr juce::int64 maxCopiedBytes = 67108864;

juce::String copyPrefix (const juce::File& file)
{
    return file.getFileName() + ".unreadable-";
}

bool sameBytes (const juce::File& a, const juce::File& b)
{
    // Both streams must open as regular files within the copy cap; unequal lengths end the check
    // before anything is read.
    RegularFileInputStream first (a, maxCopiedBytes), second (b, maxCopiedBytes);

    if (first.getOpenResult() != FileRead::ok || second.getOpenResult() != FileRead::ok
        || first.getTotalLength() != second.getTotalLength())
        return false;

    char x[16384], y[16384];

    for (;;)
    {
        const auto n = first.read (x, (int) sizeof (x));

        // The second read asks for exactly n bytes, so the buffers stay aligned; a short read on
        // either side counts as a difference.
        if (n != second.read (y, n) || std::memcmp (x, y, (size_t) n) != 0)
            return false;

        // At the end of the first file n is zero, and the stream statuses decide whether both were
        // read without error.
        if (n == 0)
            return first.getStatus().wasOk() && second.getStatus().wasOk();
    }
}

bool entryExists (const juce::File& file)
{
    return file.exists() || file.isSymbolicLink();
}

bool alreadyKept (const juce::File& file)
{
    // Hidden entries are skipped, and folders matching the prefix are compared too.
    for (const auto& entry : juce::RangedDirectoryIterator (file.getParentDirectory(), false, copyPrefix (file) + "*",
                                                            juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        if (systemfiles::sameEntry (file, entry.getFile()) || sameBytes (file, entry.getFile()))
            return true;

    return false;
}

bool copyBytes (const juce::File& file, const juce::File& copy)
{
    juce::MemoryBlock bytes;

    return readRegularFile (file, maxCopiedBytes, bytes) == FileRead::ok
        && replaceFileContents (copy, std::string (static_cast<const char*> (bytes.getData()), bytes.getSize())).step
               == ReplaceStep::done;
}
} // namespace

bool keepUnreadableCopy (const juce::File& file, juce::String& error)
{
    // A folder cannot be written over at all, so it needs no copy.
    if (! entryExists (file) || file.isDirectory() || alreadyKept (file))
        return true;

    const auto stem = copyPrefix (file) + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    auto copy = file.getSiblingFile (stem);

    // Copies made within the same second get "-2", "-3" and so on, so an earlier copy is never
    // overwritten.
    for (int n = 2; entryExists (copy); ++n)
        copy = file.getSiblingFile (stem + "-" + juce::String (n));

    // copyBytes reads at most the cap, so a larger or non-regular file whose second name fails
    // ends with the error.
    if (systemfiles::makeSecondName (file, copy) || copyBytes (file, copy))
        return true;

    error = "Cannot keep a copy of the unreadable library file " + file.getFullPathName();
    return false;
}

} // namespace suvel
