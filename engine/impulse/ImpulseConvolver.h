#pragma once

#include "engine/dsp/ConvolutionKernels.h"
#include "engine/dsp/FourierTransform.h"
#include "engine/dsp/Handover.h"
#include "engine/impulse/ImpulseKernel.h"
#include "engine/stages/StageContract.h"

#include <complex>
#include <memory>
#include <vector>

namespace suvel
{

/** Convolves both channels with an impulse response, with no added latency: the first taps run
    directly in the time domain, the rest as overlap-save convolutions in partitions that grow
    along the response (ImpulseKernel), each level taking one transform per partition of input for
    both channels at once. A mono response convolves each channel; a stereo one gives left to
    left and right to right. With no response it gives silence; the stage it sits in decides
    what plays instead.

    A response is made into a kernel off the audio thread (ImpulseKernel::make) and handed over
    with load or clear; the audio thread takes it at its next boundary of the longest partition
    (at most 512 samples on) without allocation, lock or wait, and crossfades to it. The input
    history is shared, so the new response sounds whole at once. Kernels the audio thread has
    finished with are deleted on the loading thread (by load, clear or collectRetired), never on
    the audio thread. */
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
    /** Clears the input history; a kernel handed over and not yet taken plays at once. */
    void reset() noexcept;
    void setup (const Settings&) noexcept {}
    void process (StereoSlice slice) noexcept;

    /** From one loading thread: hands a kernel over, replacing one not yet taken. */
    void load (std::unique_ptr<ImpulseKernel> kernel);
    /** From the loading thread: fades to silence. */
    void clear();
    /** From the loading thread: deletes the kernels the audio thread is done with. */
    void collectRetired();

    /** While the audio thread is stopped (after prepare, before processing): plays the kernel at
        once, without a crossfade, dropping whatever was held or waiting. */
    void install (std::unique_ptr<ImpulseKernel> kernel);

    /** Audio thread: whether a response is playing now (or fading in). */
    bool holdsResponse() const noexcept;
    /** Audio thread: whether processing would give silence and change nothing that will be
        heard: no response, no crossfade, nothing handed over. */
    bool isIdle() const noexcept;

private:
    /** One partition size: its input history, transformed input ring and tail outputs. */
    struct Level
    {
        int size = 0, capacity = 1, newest = 0;
        std::unique_ptr<FourierTransform> transform;
        std::vector<float> history[2];                  // the last two partitions of input
        std::vector<float> inputReal[2], inputImaginary[2];
        std::vector<float> tails[2][2];                 // per kernel (current, fading out) and channel
        std::vector<std::complex<float>> scratch;
        std::vector<float> accumulator[4];
    };

    void takeIncoming() noexcept;
    void endFade() noexcept;
    void passRetired() noexcept;
    static void transformInput (Level& level) noexcept;
    void accumulateTail (Level& level, const ImpulseKernel::Level& kernelLevel, int numChannels, int tailIndex) const noexcept;
    /** The head taps' outputs for count samples whose newest inputs end at recent[i + headSize - 1]. */
    void head (const ImpulseKernel* kernel, int channel, const float* recent, float* out, int count) const noexcept;

    static constexpr int numLevels = ImpulseKernel::numLevels;
    static constexpr int headSize = ImpulseKernel::headSize;
    static constexpr int longest = 1 << ImpulseKernel::levelOrders[numLevels - 1];

    convolutionkernels::WideLoops loops;
    Level levels[numLevels];
    int position = 0; // samples into the longest partition
    int fadeLength = 1, fadePosition = 0;

    ImpulseKernel* current = nullptr;
    ImpulseKernel* fadingOut = nullptr;
    ImpulseKernel* toRetire = nullptr;
    bool fading = false;

    Handover<ImpulseKernel> handover;

    JUCE_DECLARE_NON_COPYABLE (ImpulseConvolver)
};

} // namespace suvel
