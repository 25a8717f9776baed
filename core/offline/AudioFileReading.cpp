#include "core/offline/AudioFileReading.h"

#include "base/files/FileReading.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace suvel
{

bool readAudioFile (const juce::File& file, InputAudio& input, juce::String& error)
{
    // No byte limit of its own: the sample count below is the limit that matters.
    auto stream = std::make_unique<RegularFileInputStream> (file, std::numeric_limits<juce::int64>::max());

    switch (stream->getOpenResult())
    {
        case FileRead::ok:         break;
        case FileRead::missing:    error = "no such file"; return false;
        case FileRead::notRegular: error = "not a regular file"; return false;
        case FileRead::tooLarge:
        case FileRead::failed:     error = "cannot read it: " + stream->getStatus().getErrorMessage(); return false;
    }

    const auto fileBytes = (juce::uint64) stream->getTotalLength();
    juce::AudioFormatManager formats;
    registerAudioFileTypes (formats);
    const auto* source = stream.get(); // owned by the reader from here on

    // The readers take a few kilobytes at a time: buffered, that is a system call per 64 KiB.
    std::unique_ptr<juce::AudioFormatReader> reader (
        formats.createReaderFor (std::make_unique<juce::BufferedInputStream> (stream.release(), 1 << 16, true)));

    if (reader == nullptr || ! readsWholeFrames (*reader))
    {
        error = "not an audio file of a type this program reads (" + readableTypeNames() + ")";
        return false;
    }

    const auto length = reader->lengthInSamples;

    if (reader->numChannels < 1 || length <= 0 || ! (reader->sampleRate > 0.0))
    {
        error = "holds no audio";
        return false;
    }

    // Before anything is allocated: a few bytes of header can state hundreds of millions of samples.
    if (! statedSamplesFit (*reader, fileBytes))
    {
        error = "cut short: its header states " + juce::String (length) + " samples, more than its "
              + juce::String ((juce::int64) fileBytes) + " bytes hold";
        return false;
    }

    if (length > maxInputSamples)
    {
        error = "too long: at most " + juce::String (maxInputSamples) + " samples are read";
        return false;
    }

    const int channels = reader->numChannels > 1 ? 2 : 1;
    input.samples.assign ((size_t) channels * (size_t) length, 0.0f);
    float* const starts[2] = { input.samples.data(), input.samples.data() + (channels > 1 ? length : 0) };
    input.audio = juce::AudioBuffer<float> (starts, channels, (int) length);

    // A reader fills what it could not read with silence; the stream tells whether that happened.
    if (! reader->read (&input.audio, 0, (int) length, 0, true, reader->numChannels > 1) || source->getStatus().failed())
    {
        error = "cannot read its samples: " + source->getStatus().getErrorMessage();
        return false;
    }

    input.sampleRate = reader->sampleRate;
    input.bitsPerSample = (int) reader->bitsPerSample;
    input.floatingPoint = reader->usesFloatingPointData;
    input.type = typeOfFormatName (reader->getFormatName());
    return true;
}

} // namespace suvel
