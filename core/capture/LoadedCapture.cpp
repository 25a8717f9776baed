/*
 * Builds an immutable capture from a file's bytes and derives the texts shown about it. Reading
 * loads a regular file within the size limit and hands the bytes to fromBytes, which parses them
 * into a description and records the bytes, name and lower-case SHA-256. The display accessors all
 * look up metadata through firstMetadataValue, so a sequence without its own metadata shows that
 * of its earliest model that has it.
 */
#include "core/capture/LoadedCapture.h"

#include "base/files/FileReading.h"
#include "engine/capture/CaptureReader.h"

#include <juce_cryptography/juce_cryptography.h>

namespace suvel
{

namespace
{
    /** The value the capture's metadata gives the key, else the first of a sequence's models that
        gives it, in playing order (a nested sequence's models in their place). */
    juce::var firstMetadataValue (const CaptureDescription& description, const char* key)
    {
        // Void means the key is absent; any present value, even a non-string one, stops the search
        // here.
        const auto value = description.metadata.getProperty (key, {});
        if (! value.isVoid())
            return value;

        // Depth first: a nested sequence's models are searched completely before the next model of
        // the outer chain.
        for (const auto& model : description.chain)
        {
            auto found = firstMetadataValue (*model, key);
            if (! found.isVoid())
                return found;
        }
        return {};
    }

    juce::String textOf (const juce::var& value)
    {
        // Non-string values show as empty, and long strings are cut to 200 characters.
        return value.isString() ? value.toString().substring (0, 200) : juce::String();
    }

    juce::String kindOf (const CaptureDescription& description, bool inSequence)
    {
        switch (description.architecture)
        {
            case CaptureArchitecture::waveNet: return "WaveNet";
            case CaptureArchitecture::lstm:    return "LSTM";
            case CaptureArchitecture::linear:  return "Linear";
            case CaptureArchitecture::convNet: return "ConvNet";
            case CaptureArchitecture::container:
                // An empty container breaks out to the empty text at the end.
                if (description.submodels.empty())
                    break;
                // The last submodel gives the kind, e.g. a container of three WaveNet sizes shows
                // "WaveNet (3 sizes)".
                return kindOf (*description.submodels.back().description, inSequence) + " (" + juce::String ((int) description.submodels.size())
                       + " sizes)";
            case CaptureArchitecture::sequence:
            {
                juce::StringArray kinds;
                for (const auto& model : description.chain)
                    kinds.add (kindOf (*model, true));
                const auto text = kinds.joinIntoString (" -> ");
                // Nested sequences are bracketed, e.g. "WaveNet -> (LSTM -> Linear)", so the
                // grouping stays visible.
                return inSequence ? "(" + text + ")" : text;
            }
        }
        return {};
    }
}

juce::var LoadedCapture::metadataValue (const char* key) const { return firstMetadataValue (description, key); }

juce::String LoadedCapture::displayName() const
{
    const auto given = textOf (metadataValue ("name")).trim();
    // A name that is blank or only whitespace falls back to the file's name.
    return given.isNotEmpty() ? given : name;
}

juce::String LoadedCapture::gear() const
{
    // Trimming drops the joining space when the make or the model is missing.
    return (textOf (metadataValue ("gear_make")) + " " + textOf (metadataValue ("gear_model"))).trim();
}

juce::String LoadedCapture::toneType() const { return textOf (metadataValue ("tone_type")); }
juce::String LoadedCapture::trainedBy() const { return textOf (metadataValue ("modeled_by")); }
juce::String LoadedCapture::kind() const { return kindOf (description, false); }

juce::String LoadedCapture::date() const
{
    const auto date = metadataValue ("date");
    const auto part = [&date] (const char* key) { return date.getProperty (key, {}); };

    // Without a numeric year the date is empty; month and day are not checked, so a missing one
    // converts to 0 and shows as "00".
    if (! (part ("year").isInt() || part ("year").isDouble()))
        return {};

    const auto two = [] (const juce::var& v) { return juce::String ((int) v).paddedLeft ('0', 2); };
    return juce::String ((int) part ("year")) + "-" + two (part ("month")) + "-" + two (part ("day"));
}

juce::String sha256Of (const juce::MemoryBlock& bytes)
{
    return juce::SHA256 (bytes).toHexString().toLowerCase();
}

std::shared_ptr<const LoadedCapture> LoadedCapture::fromBytes (const juce::MemoryBlock& bytes, const juce::String& name, juce::String& problem)
{
    auto capture = std::make_shared<LoadedCapture>();

    // On failure the reader's text is left in problem and the half-made capture is discarded.
    if (! readCaptureBytes (bytes, capture->description, problem))
        return {};

    capture->bytes = bytes;
    capture->name = name;
    // The hash covers exactly the bytes kept, which the library's file names and lookups rely on.
    capture->sha256 = sha256Of (bytes);
    return capture;
}

std::shared_ptr<const LoadedCapture> LoadedCapture::read (const juce::File& file, juce::String& problem)
{
    juce::MemoryBlock bytes;
    const auto result = readRegularFile (file, captureLimits::maxFileBytes, bytes);

    if (result != FileRead::ok)
    {
        // The text names the file and is told whether it is a folder and what the size limit is,
        // to say why reading failed.
        problem = describeFileRead (result, "The capture \"" + file.getFileName() + "\"", file.isDirectory(), captureLimits::maxFileBytes);
        return {};
    }

    // The capture's fallback name is the file name without its extension.
    return fromBytes (bytes, file.getFileNameWithoutExtension(), problem);
}

} // namespace suvel
