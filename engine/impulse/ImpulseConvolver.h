#pragma once

#include "engine/dsp/ConvolutionKernels.h"
#include "engine/dsp/FourierTransform.h"
#include "engine/dsp/Handover.h"
#include "engine/impulse/ImpulseKernel.h"
#include "engine/stages/StageContract.h"

#include <atomic>
#include <complex>
#include <memory>
#include <mutex>
#include <vector>

namespace suvel
{

/** Convolves both channels with one impulse response per slot, with no added latency: the first
    taps run directly in the time domain, the rest as overlap-save convolutions in partitions that
    grow along the response (ImpulseKernel), each level taking one transform per partition of input
    for both channels at once. The slots share the input: its history and its transformed
    partitions are made once, whatever number of slots play them. A mono response convolves each
    channel; a stereo one gives left to left and right to right. A slot with no response gives
    silence; the stage it sits in decides what plays instead.

    A response is made into a kernel off the audio thread (ImpulseKernel::make) and handed over
    with load or clear; the audio thread takes it at its next boundary of the longest partition
    (at most 2048 samples on) without allocation, lock or wait, and crossfades to it. The input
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
    static constexpr int maxSlots = 2;

    explicit ImpulseConvolver (int numSlots = 1);
    ~ImpulseConvolver();

    /** Sizes the convolver for two channels and responses up to the longest a slot holds. */
    void prepare (double sampleRate);
    /** As prepare, but the rings of transformed input, most of the memory, are made by the first
        load or install, on the thread that hands the response over: for an owner that runs the
        convolver only while it is not idle and resets it as it falls idle, so that a response
        always starts from the silence that fresh rings hold. Once made, the rings stay and every
        later prepare sizes them. */
    void prepareWithRingsOnDemand (double sampleRate);
    /** Sizes it for responses of up to `longestResponse` samples over one or two input channels;
        `wideVectors` false keeps to the baseline vector unit. Allocates. */
    void prepareFor (double sampleRate, int longestResponse, int numInputChannels, bool wideVectors = true,
                     bool ringsOnDemand = false);
    /** Clears the input history (in constant time, whatever the response's length); a kernel
        handed over and not yet taken plays at once. */
    void reset() noexcept;
    void setup (const Settings&) noexcept {}
    /** The first slot's response of the slice, in place. */
    void process (StereoSlice slice) noexcept;
    /** Each slot's response of the input into its own output (numSlots of them); an output may be
        the input itself. */
    void processSlots (const float* left, const float* right, const StereoSlice* outputs) noexcept;
    /** For one input channel: the first slot's response of the samples, in place. */
    void processMono (float* samples, int numSamples) noexcept;

    /** From one loading thread: hands a kernel over, replacing one not yet taken. */
    void load (std::unique_ptr<ImpulseKernel> kernel, int slot = 0);
    /** From the loading thread: fades to silence. */
    void clear (int slot = 0);
    /** From the loading thread: deletes the kernels the audio thread is done with. */
    void collectRetired();

    /** While the audio thread is stopped (after prepare, before processing): plays the kernel at
        once, without a crossfade, dropping whatever was held or waiting. */
    void install (std::unique_ptr<ImpulseKernel> kernel, int slot = 0);

    /** Audio thread: whether a response is playing now (or fading in) in the slot. */
    bool holdsResponse (int slot = 0) const noexcept;
    /** Audio thread: whether processing would give silence in the slot and change nothing that
        will be heard there: no response, no crossfade, nothing handed over. */
    bool isIdle (int slot) const noexcept;
    /** Audio thread: whether every slot is idle. */
    bool isIdle() const noexcept;

private:
    static constexpr int numLevels = ImpulseKernel::numLevels;
    static constexpr int headSize = ImpulseKernel::headSize;
    static constexpr int longest = 1 << ImpulseKernel::levelOrders[numLevels - 1];

    /** One partition size: its input history, transformed input ring and the slots' tail outputs. */
    struct Level
    {
        int size = 0, capacity = 1, newest = 0;
        // Partitions transformed since the last reset: the ring's older ones are stale, left from
        // before it, and read as silence, so that a reset need not clear megabytes.
        int filled = 0;
        std::unique_ptr<FourierTransform> transform;
        std::vector<float> history[2]; // the last two partitions of input
        // The transformed partitions, newest first from `newest` on: the ring is held twice over,
        // so that the last `capacity` of them always lie one after another.
        CacheAlignedFloats inputReal[2], inputImaginary[2];
        std::vector<float> tails[maxSlots][2][2]; // per slot, kernel (current, fading out) and channel
        std::vector<std::complex<float>> scratch;
        // Per kernel playing (slot and current or fading out): the sums' real and imaginary parts
        // per channel.
        std::vector<float> accumulator[maxSlots][2][4];
    };

    /** One response's place: the kernels it plays or fades between, and the one on its way. */
    struct Slot
    {
        ImpulseKernel* current = nullptr;
        ImpulseKernel* fadingOut = nullptr;
        ImpulseKernel* toRetire = nullptr;
        bool fading = false;
        int fadePosition = 0;
        Handover<ImpulseKernel> handover;
    };

    void makeRings();
    void sizeRings();
    void run (const float* const* inputs, const StereoSlice* outputs, int numSamples) noexcept;
    using Heads = float[2][2][headSize]; // per kernel (current, fading out) and channel
    void directHeads (int at, int count, Heads* heads) const noexcept;
    void slotOutputs (Slot& slot, int slotIndex, const int* positions, int count, Heads& heads, float* left, float* right) noexcept;
    void takeIncoming (Slot& slot) noexcept;
    void endFade (Slot& slot) noexcept;
    static void passRetired (Slot& slot) noexcept;
    void transformInput (Level& level) noexcept;
    void accumulateTails (int levelIndex) noexcept;
    void transformTail (Level& level, float* const* sums, float* const* tail) const noexcept;

    const int numSlots;
    int numInputs = 2;
    convolutionkernels::WideLoops loops;
    Level levels[numLevels];
    Slot slots[maxSlots];
    int position = 0; // samples into the longest partition
    int fadeLength = 1;

    std::mutex ringsLock; // prepare's and the loading thread's; never taken by the audio thread
    std::atomic<bool> ringsMade { false };

    JUCE_DECLARE_NON_COPYABLE (ImpulseConvolver)
};

} // namespace suvel
