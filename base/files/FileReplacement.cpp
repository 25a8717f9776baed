#include "base/files/FileReplacement.h"

#include "base/files/SystemFileCalls.h"

#include <mutex>

namespace suvel
{

juce::String systemfiles::shortWriteMessage (juce::int64 written, size_t expected)
{
    return "Only " + juce::String (written) + " of " + juce::String ((juce::int64) expected) + " bytes reached the disk";
}

juce::File temporarySiblingFor (const juce::File& target)
{
    // The shared generator is not safe from several threads at once; files are written from several.
    static std::mutex randomLock;

    for (;;)
    {
        int number = 0;
        {
            const std::lock_guard<std::mutex> lock (randomLock);
            number = juce::Random::getSystemRandom().nextInt();
        }

        auto candidate = target.getSiblingFile (target.getFileName() + ".tmp-" + juce::String::toHexString (number));

        if (! candidate.exists())
            return candidate;
    }
}

ReplaceOutcome replaceFileContents (const juce::File& target, std::string_view bytes)
{
    juce::TemporaryFile temporary (target, temporarySiblingFor (target)); // deletes itself unless moved

    const auto written = systemfiles::writeNewFile (temporary.getFile(), bytes);

    if (written.step != ReplaceStep::done)
        return written;

    // The framework's move falls back to copying the file when the rename fails, without
    // checking that copy's writes; this one only renames.
    juce::String error;

    if (! systemfiles::moveOver (temporary.getFile(), target, error))
        return { ReplaceStep::moveFailed, error };

    return {};
}

} // namespace suvel
