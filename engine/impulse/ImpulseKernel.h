#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace suvel
{

/** The longest impulse response a slot holds. */
constexpr double maxImpulseResponseSeconds = 5.0;

/** An impulse response made ready for ImpulseConvolver: its first partitionSize taps for a direct
    time-domain head, the rest cut into partitions of partitionSize taps and transformed. Made off
    the audio thread; never changed after it is made. No channels at all stands for silence. */
struct ImpulseKernel
{
    static constexpr int partitionOrder = 7;
    static constexpr int partitionSize = 1 << partitionOrder;
    static constexpr int binCount = partitionSize + 1; // bins 0 to size of a 2 * partitionSize transform

    /** One or two channels (more are ignored), at the rate the convolver runs at. Allocates. */
    static std::unique_ptr<ImpulseKernel> make (const juce::AudioBuffer<float>& response);

    struct Channel
    {
        std::vector<float> reversedHead;           // head taps, last first
        std::vector<float> real, imaginary;        // numPartitions * binCount each
    };

    int numChannels = 0;
    int numPartitions = 0;
    Channel channels[2];
};

} // namespace suvel
