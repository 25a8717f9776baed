#pragma once

#include "base/audio/AudioFileTypes.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace suvel
{

/** What an output file holds: its type and sample format (16 or 24-bit integer, or 32 for 32-bit
    float, which only WAV files hold here). */
struct OutputFormat
{
    AudioFileType type = AudioFileType::wav;
    int bits = 24;
};

/** Why the format cannot be written by this build, or an empty text when it can. */
juce::String outputFormatProblem (const OutputFormat& format);

/** Writes the buffer as a whole file: into a temporary file beside the target, every write checked
    and flushed to the disk, then moved over the target in one step, so a full disk or any other
    failure leaves the target as it was and no partial file behind. False with a one-line reason
    in `error`. */
bool writeAudioFile (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate,
                     const OutputFormat& format, juce::String& error);

} // namespace suvel
