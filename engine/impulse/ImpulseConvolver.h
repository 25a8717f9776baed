#pragma once

#include "engine/dsp/FourierTransform.h"
#include "engine/impulse/ImpulseKernel.h"
#include "engine/stages/StageContract.h"

#include <atomic>
#include <complex>
#include <memory>
#include <vector>

namespace suvel
{

/** Convolves both channels with an impulse response, with no added latency: the first
    partition of taps runs directly in the time domain, the rest as a uniformly partitioned
    overlap-save convolution, one transform per partition of input for both channels at once.
    A mono response convolves each channel; a stereo one gives left to left and right to right.
    With no response it gives silence; the stage it sits in decides what plays instead.

    A response is made into a kernel off the audio thread (ImpulseKernel::make) and handed over
    with load or clear; the audio thread takes it at its next slice without allocation, lock or
    wait and crossfades to it. The input history is shared, so the new response sounds whole at
    once. Kernels the audio thread has finished with are deleted on the loading thread (by load,
    clear or collectRetired), never on the audio thread. */
class ImpulseConvolver
{
public:
    struct Settings
    {
    };

    /** Raised-cosine crossfade on load, replace and clear. */
    static constexpr double crossfadeSeconds = 0.05;

    ImpulseConvolver();
    ~ImpulseConvolver();

    void prepare (double sampleRate);
    void reset() noexcept;
    void setup (const Settings&) noexcept {}
    void process (StereoSlice slice) noexcept;

    /** From one loading thread: hands a kernel over, replacing one not yet taken. */
    void load (std::unique_ptr<ImpulseKernel> kernel);
    /** From the loading thread: fades to silence. */
    void clear();
    /** From the loading thread: deletes the kernels the audio thread is done with. */
    void collectRetired();

private:
    void takeIncoming() noexcept;
    void endFade() noexcept;
    void transformInput() noexcept;
    void accumulateTail (const ImpulseKernel* kernel, float* tail) noexcept;
    float head (const ImpulseKernel* kernel, int channel, const float* history) const noexcept;

    static constexpr int partitionSize = ImpulseKernel::partitionSize;
    static constexpr int binCount = ImpulseKernel::binCount;

    FourierTransform transform { ImpulseKernel::partitionOrder + 1 };
    int capacity = 0;   // partitions of input history kept
    int newest = 0;     // the ring slot of the latest transformed input
    int position = 0;   // samples of the current partition taken in
    int fadeLength = 1, fadePosition = 0;

    // Per channel: the last two partitions of input, and the transformed input ring.
    std::vector<float> history[2];
    std::vector<float> inputReal[2], inputImaginary[2];
    // Tail outputs for the current partition, per kernel (current, fading out) and channel.
    std::vector<float> tails[2][2];
    std::vector<std::complex<float>> scratch;
    std::vector<float> accumulator[4];

    ImpulseKernel* current = nullptr;
    ImpulseKernel* fadingOut = nullptr;
    ImpulseKernel* toRetire = nullptr;
    bool fading = false;

    std::atomic<ImpulseKernel*> incoming { nullptr }; // loading thread to audio thread
    std::atomic<ImpulseKernel*> retired { nullptr };  // audio thread to loading thread

    JUCE_DECLARE_NON_COPYABLE (ImpulseConvolver)
};

} // namespace suvel
