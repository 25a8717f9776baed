#include "base/audio/AudioFileTypes.h"

namespace suvel
{

void registerAudioFileTypes (juce::AudioFormatManager& formats)
{
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
   #if JUCE_USE_FLAC
    formats.registerFormat (new juce::FlacAudioFormat(), false);
   #endif
}

bool hasAudioFileType (AudioFileType type)
{
   #if JUCE_USE_FLAC
    return true;
   #else
    return type != AudioFileType::flac;
   #endif
}

juce::String readableTypeNames()
{
    return hasAudioFileType (AudioFileType::flac) ? "WAV, AIFF, FLAC" : "WAV, AIFF";
}

juce::String nameOfType (AudioFileType type)
{
    switch (type)
    {
        case AudioFileType::wav:  return "wav";
        case AudioFileType::aiff: return "aiff";
        case AudioFileType::flac: return "flac";
    }

    return {};
}

juce::String extensionOfType (AudioFileType type)
{
    return "." + nameOfType (type);
}

std::optional<AudioFileType> typeOfName (const juce::String& name)
{
    for (auto type : { AudioFileType::wav, AudioFileType::aiff, AudioFileType::flac })
        if (name == nameOfType (type))
            return type;

    return {};
}

std::optional<AudioFileType> typeOfExtension (const juce::String& fileName)
{
    const auto extension = juce::File::createFileWithoutCheckingPath (fileName).getFileExtension().toLowerCase();

    if (extension == ".aif")
        return AudioFileType::aiff;

    return extension.isNotEmpty() ? typeOfName (extension.substring (1)) : std::nullopt;
}

AudioFileType typeOfFormatName (const juce::String& formatName)
{
    if (formatName.startsWithIgnoreCase ("AIFF"))
        return AudioFileType::aiff;

    if (formatName.startsWithIgnoreCase ("FLAC"))
        return AudioFileType::flac;

    return AudioFileType::wav;
}

bool readsWholeFrames (const juce::AudioFormatReader& reader)
{
    if (typeOfFormatName (reader.getFormatName()) == AudioFileType::flac)
        return true;

    const auto bits = reader.bitsPerSample;
    constexpr juce::uint64 bufferBytes = 480 * 3 * 4;

    // An AIFF sample size of -1 reads as 2^32 - 1 bits. When a WAV header's sample size is absurd the
    // reader takes a frame's size from the byte rate over the sample rate instead, and derives the
    // sample size from it, rounded down, in 32 bits: below 8 Hz that frame can be gigabytes while the
    // derived size wraps round to a plausible one. From 8 Hz the frame stays below 2^28 bytes, nothing
    // wraps, and a frame is less than the channels times one bit more than the sample size.
    return (bits == 8 || bits == 16 || bits == 24 || bits == 32)
        && (juce::uint64) reader.numChannels * (bits + 1) <= 8 * bufferBytes
        && reader.sampleRate >= 8.0;
}

bool statedSamplesFit (const juce::AudioFormatReader& reader, juce::uint64 fileBytes)
{
    if (reader.lengthInSamples <= 0)
        return true;

    const auto frames = (juce::uint64) reader.lengthInSamples;

    // The smallest FLAC frame: an 8-byte header that states a block of 65535, one constant
    // subframe of one or two bytes and a 2-byte checksum.
    if (typeOfFormatName (reader.getFormatName()) == AudioFileType::flac)
        return (frames - 1) / 65535 < fileBytes / 12;

    // Divided, not multiplied, so that no stated size overflows.
    const auto frameBytes = (juce::uint64) std::max (1u, reader.numChannels) * std::max (1u, (reader.bitsPerSample + 7) / 8);
    return frames <= fileBytes / frameBytes;
}

} // namespace suvel
