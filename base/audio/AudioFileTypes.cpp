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

} // namespace suvel
