#pragma once

#include "engine/dsp/CacheAlignedAllocator.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace suvel
{

/** The longest impulse response a slot holds. */
constexpr double maxImpulseResponseSeconds = 5.0;

/** An impulse response made ready for ImpulseConvolver. Its first headSize taps run directly in
    the time domain; each level l then covers the taps from its partition size up to the next
    level's (the last level to the end) in transformed partitions of that size: short partitions
    early keep the latency at zero, long ones late keep the cost low. Made off the audio thread,
    never changed after. No channels at all stands for silence. */
struct ImpulseKernel
{
    static constexpr int numLevels = 3;
    static constexpr int levelOrders[numLevels] = { 6, 9, 11 };
    static constexpr int headSize = 1 << levelOrders[0];

    /** One or two channels (more are ignored), at the rate the convolver runs at. Allocates. */
    static std::unique_ptr<ImpulseKernel> make (const juce::AudioBuffer<float>& response);

    /** Floats from one partition's spectrum to the next: its size + 1 bins rounded up to whole
        cache lines, so that the multiply-add's vector loads never straddle two. */
    static constexpr int spectrumStride (int size) noexcept { return (size + 1 + 15) / 16 * 16; }

    struct Level
    {
        int numPartitions = 0;
        // Per channel, numPartitions spectra of size + 1 bins, spectrumStride apart, split complex,
        // the bins in the order the convolver's input spectra take (splitPackedSpectrum).
        CacheAlignedFloats real[2], imaginary[2];
    };

    int numChannels = 0;
    std::vector<float> reversedHead[2]; // head taps, last first
    Level levels[numLevels];
};

} // namespace suvel
