#include "core/library/FileReplacement.h"

namespace suvel
{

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

    {
        juce::FileOutputStream stream (temporary.getFile(), 16384);

        if (! stream.openedOk())
            return { ReplaceStep::openFailed, stream.getStatus().getErrorMessage() };

        stream.write (bytes.data(), bytes.size());
        stream.flush();

        if (stream.getStatus().failed())
            return { ReplaceStep::writeFailed, stream.getStatus().getErrorMessage() };
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return { ReplaceStep::moveFailed, {} };

    return {};
}

} // namespace suvel
