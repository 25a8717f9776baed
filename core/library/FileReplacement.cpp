#include "core/library/FileReplacement.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <cstdio>
 #include <cstring>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace suvel
{
namespace
{
constexpr size_t pieceSize = 16384;

ReplaceOutcome writeFailure (const juce::String& error)
{
    return { ReplaceStep::writeFailed, error };
}

juce::String shortFileMessage (juce::int64 size, size_t expected)
{
    return "Only " + juce::String (size) + " of " + juce::String ((juce::int64) expected) + " bytes reached the disk";
}

#if JUCE_WINDOWS

ReplaceOutcome writeNewFile (const juce::File& file, const std::string& bytes)
{
    {
        juce::FileOutputStream stream (file, (int) pieceSize);

        if (! stream.openedOk())
            return { ReplaceStep::openFailed, stream.getStatus().getErrorMessage() };

        for (size_t done = 0; done < bytes.size(); done += pieceSize)
            if (! stream.write (bytes.data() + done, juce::jmin (pieceSize, bytes.size() - done)))
                return writeFailure (stream.getStatus().getErrorMessage());

        stream.flush();

        if (stream.getStatus().failed())
            return writeFailure (stream.getStatus().getErrorMessage());
    }

    if (file.getSize() != (juce::int64) bytes.size())
        return writeFailure (shortFileMessage (file.getSize(), bytes.size()));

    return {};
}

bool moveOver (const juce::TemporaryFile& temporary, const juce::File&)
{
    return temporary.overwriteTargetFileWithTemporary();
}

#else

juce::String systemMessage (int error)
{
    return std::strerror (error);
}

// Plain system calls rather than the framework's stream: a write that the system cuts short (a
// disk that fills part-way) returns fewer bytes without an error, which the stream's status
// never shows; here the rest is written again until the system says why it cannot take it.
ReplaceOutcome writeNewFile (const juce::File& file, const std::string& bytes)
{
    int descriptor;

    do
        descriptor = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0644);
    while (descriptor < 0 && errno == EINTR);

    if (descriptor < 0)
        return { ReplaceStep::openFailed, systemMessage (errno) };

    auto failAndClose = [descriptor] (const juce::String& error)
    {
        ::close (descriptor);
        return writeFailure (error);
    };

    for (size_t done = 0; done < bytes.size();)
    {
        const auto n = ::write (descriptor, bytes.data() + done, juce::jmin (pieceSize, bytes.size() - done));

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
            return failAndClose (n < 0 ? systemMessage (errno) : shortFileMessage ((juce::int64) done, bytes.size()));

        done += (size_t) n;
    }

    // On the disk before it replaces anything, so a crash right after the move leaves the new file, not an empty one.
    if (::fsync (descriptor) != 0)
        return failAndClose (systemMessage (errno));

    struct stat info {};

    if (::fstat (descriptor, &info) != 0)
        return failAndClose (systemMessage (errno));

    if ((size_t) info.st_size != bytes.size())
        return failAndClose (shortFileMessage ((juce::int64) info.st_size, bytes.size()));

    if (::close (descriptor) != 0)
        return writeFailure (systemMessage (errno));

    return {};
}

// One rename, which replaces the target whole or not at all. The framework's move falls back to
// copying the file when the rename fails, without checking that copy's writes.
bool moveOver (const juce::TemporaryFile& temporary, const juce::File& target)
{
    return std::rename (temporary.getFile().getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

#endif
} // namespace

juce::File temporarySiblingFor (const juce::File& target)
{
    auto& random = juce::Random::getSystemRandom();

    for (;;)
    {
        auto candidate = target.getSiblingFile (target.getFileName() + ".tmp-"
                                                + juce::String::toHexString (random.nextInt()));

        if (! candidate.exists())
            return candidate;
    }
}

ReplaceOutcome replaceFileContents (const juce::File& target, const std::string& bytes)
{
    juce::TemporaryFile temporary (target, temporarySiblingFor (target)); // deletes itself unless moved

    const auto written = writeNewFile (temporary.getFile(), bytes);

    if (written.step != ReplaceStep::done)
        return written;

    if (! moveOver (temporary, target))
        return { ReplaceStep::moveFailed, {} };

    return {};
}

} // namespace suvel
