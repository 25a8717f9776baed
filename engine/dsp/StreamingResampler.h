#pragma once

#include <cstdint>
#include <vector>

namespace suvel
{

/** Converts one channel from one sample rate to another block by block, for the audio thread: the
    kernel of SincResampler (Kaiser-windowed sinc at the lower rate, flat to 45 % of it, the stop
    band from half of it on) held as a bank of phases, with a fixed delay so that the output is
    causal.

    Output sample m is the signal at input time m * inputRate / outputRate - delay. prepare
    allocates; reset and process do not. */
class StreamingResampler
{
public:
    /** The smallest delay, in input samples, that lets every output be made as soon as its
        input time has passed. */
    static double minimumDelay (double inputRate, double outputRate) noexcept;

    /** delayInInputSamples must be at least minimumDelay(); maxInputBlock bounds process's n.
        Allocates, then resets. */
    void prepare (double inputRate, double outputRate, double delayInInputSamples, int maxInputBlock);

    /** Silence before the first input, the first output at input time -delay. */
    void reset() noexcept;

    /** The most outputs one call with maxInputBlock inputs can give. */
    int getMaxOutputBlock() const noexcept { return maxOutputBlock; }

    /** Takes n <= maxInputBlock input samples and writes each output whose input is complete, at
        most maxOutputs of them; gives their number. */
    int process (const float* input, int n, float* output, int maxOutputs) noexcept;

    /** Takes another resampler's state (prepared alike). */
    void copyFrom (const StreamingResampler& other) noexcept;

private:
    std::vector<float> bank;   // (phases + 1) rows of `taps` coefficients, phase 0 .. 1 inclusive
    std::vector<float> buffer; // input samples from absolute index bufferStart on
    int phases = 1, taps = 0, halfTaps = 0, maxInput = 0, maxOutputBlock = 0;
    int64_t stepWhole = 0;
    double stepFraction = 0.0, initialFraction = 0.0;
    int64_t initialWhole = 0, silentStart = 0;

    // Running state.
    int64_t received = 0, bufferStart = 0, whole = 0;
    double fraction = 0.0;
    int buffered = 0;
};

} // namespace suvel
