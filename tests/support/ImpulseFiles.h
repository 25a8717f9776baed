#pragma once

// Impulse response files made in the test: cabinet-like decaying noise, written as WAV.

#include "core/sound/CabinetResponses.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace suvel::test
{

/** A cabinet-like response: a decaying noise burst, each channel its own. */
inline juce::AudioBuffer<float> cabinetLikeResponse (int channels, double rate, double seconds, unsigned seed)
{
    juce::AudioBuffer<float> response (channels, (int) std::lround (seconds * rate));
    std::mt19937 random (seed);
    std::normal_distribution<float> noise;

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < response.getNumSamples(); ++i)
            response.setSample (c, i, 0.3f * noise (random) * (float) std::exp (-i / (0.015 * rate)));

    return response;
}

/** The bytes of a 24-bit WAV file of the audio. */
inline juce::MemoryBlock impulseWav (const juce::AudioBuffer<float>& audio, double rate)
{
    juce::MemoryBlock bytes;
    juce::WavAudioFormat format;
    auto* stream = new juce::MemoryOutputStream (bytes, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream, rate, (unsigned) audio.getNumChannels(), 24, {}, 0));

    if (writer == nullptr)
    {
        delete stream;
        return {};
    }

    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    writer.reset();
    return bytes;
}

/** Writes a cabinet-like response file into a folder. */
inline juce::File writeImpulseFile (const juce::File& folder, const juce::String& fileName, int channels, double rate,
                                    double seconds, unsigned seed)
{
    const auto file = folder.getChildFile (fileName);
    const auto bytes = impulseWav (cabinetLikeResponse (channels, rate, seconds, seed), rate);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

/** A slot response read from the bytes of a made-up file. */
inline std::shared_ptr<const SlotResponse> slotResponse (int channels, double rate, double seconds, unsigned seed,
                                                         const juce::String& fileName = "Test Cab.wav")
{
    ImpulseResponseRead result;
    return SlotResponse::fromBytes (impulseWav (cabinetLikeResponse (channels, rate, seconds, seed), rate), fileName, result);
}

/** Per channel. */
using Signal = std::vector<std::vector<float>>;

/** A guitar-like test signal: a 110 Hz tone plus noise, the right side quieter. */
inline Signal guitarLike (double rate, int length, unsigned seed)
{
    Signal signal (2, std::vector<float> ((size_t) length));
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> noise (-0.2f, 0.2f);

    for (int i = 0; i < length; ++i)
    {
        const float tone = 0.5f * (float) std::sin (2.0 * 3.141592653589793 * 110.0 * i / rate);
        signal[0][(size_t) i] = tone + noise (random);
        signal[1][(size_t) i] = 0.7f * tone + noise (random);
    }

    return signal;
}

/** Each channel convolved with its response channel (a mono one on both), sample by sample. */
inline Signal directConvolution (const Signal& input, const juce::AudioBuffer<float>& response, float gain = 1.0f)
{
    Signal output (2, std::vector<float> (input[0].size()));
    const int length = (int) input[0].size();

    for (int c = 0; c < 2; ++c)
    {
        const float* h = response.getReadPointer (std::min (c, response.getNumChannels() - 1));

        for (int n = 0; n < length; ++n)
        {
            double sum = 0.0;

            for (int k = 0; k <= n && k < response.getNumSamples(); ++k)
                sum += (double) h[k] * input[(size_t) c][(size_t) (n - k)];

            output[(size_t) c][(size_t) n] = (float) (gain * sum);
        }
    }

    return output;
}

} // namespace suvel::test
