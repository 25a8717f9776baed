#include "core/capture/LoadedCapture.h"

#include "base/files/FileReading.h"
#include "engine/capture/CaptureReader.h"

#include <juce_cryptography/juce_cryptography.h>

namespace suvel
{

namespace
{
    juce::String metadataText (const juce::var& metadata, const char* key)
    {
        const auto value = metadata.getProperty (key, {});
        return value.isString() ? value.toString().substring (0, 200) : juce::String();
    }
}

juce::String LoadedCapture::displayName() const
{
    const auto given = metadataText (description.metadata, "name").trim();
    return given.isNotEmpty() ? given : name;
}

juce::String LoadedCapture::gear() const
{
    return (metadataText (description.metadata, "gear_make") + " " + metadataText (description.metadata, "gear_model")).trim();
}

juce::String LoadedCapture::toneType() const { return metadataText (description.metadata, "tone_type"); }
juce::String LoadedCapture::trainedBy() const { return metadataText (description.metadata, "modeled_by"); }

juce::String LoadedCapture::date() const
{
    const auto date = description.metadata.getProperty ("date", {});
    const auto part = [&date] (const char* key) { return date.getProperty (key, {}); };

    if (! (part ("year").isInt() || part ("year").isDouble()))
        return {};

    const auto two = [] (const juce::var& v) { return juce::String ((int) v).paddedLeft ('0', 2); };
    return juce::String ((int) part ("year")) + "-" + two (part ("month")) + "-" + two (part ("day"));
}

juce::String sha256Of (const juce::MemoryBlock& bytes)
{
    return juce::SHA256 (bytes).toHexString().toLowerCase();
}

std::shared_ptr<const LoadedCapture> loadCapture (const juce::MemoryBlock& bytes, const juce::String& name, juce::String& status)
{
    auto capture = std::make_shared<LoadedCapture>();

    if (! readCaptureBytes (bytes, capture->description, status))
        return {};

    capture->bytes = bytes;
    capture->name = name;
    capture->sha256 = sha256Of (bytes);
    return capture;
}

std::shared_ptr<const LoadedCapture> loadCaptureFile (const juce::File& file, juce::String& status)
{
    juce::MemoryBlock bytes;

    if (readRegularFile (file, captureLimits::maxFileBytes, bytes) != FileRead::ok)
    {
        // The reader names what is wrong with the file.
        CaptureDescription unused;
        if (! readCaptureFile (file, unused, status) && status.isNotEmpty())
            return {};

        status = "The capture \"" + file.getFileName() + "\" could not be read";
        return {};
    }

    return loadCapture (bytes, file.getFileNameWithoutExtension(), status);
}

} // namespace suvel
