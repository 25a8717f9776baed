#pragma once

#include "SharedFiles.h"
#include "PrivateMounts.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>
#include <vector>

namespace suvel::test
{

/** The example captures and their reference renders, kept beside the clone. */
inline juce::File sharedCaptures() { return sharedFolder().getChildFile ("captures"); }
inline juce::File sharedCapture (const juce::String& name) { return sharedCaptures().getChildFile ("models").getChildFile (name + ".nam"); }

/** The first channel of a WAV file; empty when it cannot be read. */
inline std::vector<float> readFirstChannel (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}

/** A file of the shared renders folder, read once. */
inline const std::vector<float>& sharedRender (const juce::String& name)
{
    static std::map<juce::String, std::vector<float>> cache;
    auto& samples = cache[name];
    if (samples.empty())
        samples = readFirstChannel (sharedCaptures().getChildFile ("renders").getChildFile (name));
    return samples;
}

} // namespace suvel::test
