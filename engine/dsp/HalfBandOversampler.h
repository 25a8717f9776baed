#pragma once

#include <vector>

namespace suvel
{

/** Two-times up- and downsampling with the linear-phase half-band equiripple FIR filters of
    juce::dsp::Oversampling (filterHalfBandFIREquiripple): the same designs, the same latency and
    the same sums in the same order for every output sample, computed in polyphase form.

    Of a half-band filter only the even taps and the centre tap are non-zero, so each output
    sample of the upsampler is either a symmetric sum over the even taps of the input history or
    the input itself, delayed; the downsampler is the mirror image. Several output samples are
    computed side by side (AVX2 where the processor has it, else SSE2 where available, plain loops
    otherwise), each one still adding its terms one after the other in the framework's order, so
    the results match its own to rounding, and exactly where neither build fuses multiplies and
    additions (the AVX2 path fuses them).

    prepare allocates; reset, upsample and downsample are real-time safe. */
class HalfBandOversampler
{
public:
    /** The filter settings of the first (or only) stage of the framework's oversampler at maximum quality. */
    struct Design
    {
        float transitionWidthUp = 0.05f, stopbandDbUp = -90.0f;
        float transitionWidthDown = 0.06f, stopbandDbDown = -75.0f;
    };

    /** Designs both filters and sizes the histories for up to maxBlock input (or output) samples per
        call on each of numChannels channels, then resets. Allocates. */
    void prepare (int numChannels, int maxBlock, const Design& design);
    void prepare (int numChannels, int maxBlock) { prepare (numChannels, maxBlock, Design {}); }

    /** Starts both filters of every channel from silence. */
    void reset() noexcept;

    /** n <= maxBlock samples of one channel in, 2n samples at the doubled rate out. */
    void upsample (int channel, const float* input, float* output, int n) noexcept;

    /** 2n samples of one channel at the doubled rate in, n <= maxBlock samples out. */
    void downsample (int channel, const float* input, float* output, int n) noexcept;

    /** Latency of upsampling and downsampling together, in samples at the base rate. */
    double getLatency() const noexcept { return 0.5 * (upCentre + downCentre); }

    /** The orders of the two filters (their lengths minus one). */
    int getUpOrder() const noexcept { return upOrder; }
    int getDownOrder() const noexcept { return downOrder; }

    /** Gives channel `to` the filter state of channel `from`: from then on both give the same
        output for the same input. */
    void copyChannel (int from, int to) noexcept;

    /** Whether two channels hold the same filter state, bit for bit. */
    bool channelsMatch (int a, int b) const noexcept;

private:
    /** Filter state of one channel: the most recent input samples, then room for one block. */
    struct Channel
    {
        std::vector<float> upHistory;   // twice the input (as the framework scales it), upCentre past samples
        std::vector<float> evenHistory; // even doubled-rate inputs of the downsampler, downCentre past samples
        std::vector<float> oddHistory;  // odd doubled-rate inputs, (downCentre + 1) / 2 past samples
    };

    std::vector<float> upTaps, downTaps; // the even taps 0, 2, 4 ... up to the centre, in summing order
    float upCentreTap = 0.5f, downCentreTap = 0.5f;
    int upCentre = 0, downCentre = 0;    // index of the centre tap: half the filter order
    int upOrder = 0, downOrder = 0;
    int maxBlockSize = 0;
    std::vector<Channel> channels;
};

} // namespace suvel
