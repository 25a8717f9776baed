#pragma once

#include "base/audio/AudioFileTypes.h"
#include "base/memory/HugePageAllocator.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace suvel
{

/** A whole input file in memory, as the processor's input: a mono file as its one channel (which
    feeds both sides), a file of more channels by its first two. */
struct InputAudio
{
    /** As read, it refers to `samples` (a copy holds its own): keep them while it is used. */
    juce::AudioBuffer<float> audio;
    /** The channels one after another, in huge pages: minutes of samples fill in few page faults. */
    std::vector<float, HugePageAllocator<float>> samples;
    double sampleRate = 0.0;
    AudioFileType type = AudioFileType::wav;
    int bitsPerSample = 0;
    bool floatingPoint = false;
};

/** The longest input read, in samples (about 90 minutes at 48 kHz). */
constexpr juce::int64 maxInputSamples = juce::int64 (1) << 28;

/** Reads a regular file of one of the types; a folder, FIFO, device or socket is refused
    before anything is read. False with a one-line reason in `error`. */
bool readAudioFile (const juce::File& file, InputAudio& input, juce::String& error);

} // namespace suvel
