#pragma once

#include "engine/dsp/HalfBandOversampler.h"

#include <vector>

namespace suvel
{

/** 1x, 2x, 4x or 8x up- and downsampling as juce::dsp::Oversampling does it with equiripple
    half-band FIR filters at maximum quality and an integer latency: the same stage designs
    (each further stage with a wider transition and 10 dB less attenuation), the same order of
    stages, and the same first-order allpass (Thiran) fractional delay after the downsampler that
    makes the whole latency a whole number of samples. 1x is a plain copy.

    The stages are HalfBandOversamplers, so every output sample is summed as the framework sums
    it. Each channel is processed on its own, so a caller can run one channel and later hand its
    state to another (copyChannel).

    prepare allocates; everything else is real-time safe. */
class CascadedOversampler
{
public:
    static constexpr int maxStages = 3;

    /** factorIndex 0..3 for 1x, 2x, 4x, 8x; blocks of up to maxBlock base-rate samples per call.
        Designs the filters and sizes the histories, then resets. Allocates. */
    void prepare (int numChannels, int factorIndex, int maxBlock);

    /** Every filter and the fractional delay of every channel start from silence. */
    void reset() noexcept;

    int getFactor() const noexcept { return 1 << numStages; }

    /** Latency of upsampling and downsampling together in base-rate samples, computed as the
        framework computes it for its own oversampler (a whole number from 2x on). */
    float getLatency() const noexcept { return latency; }

    /** n <= maxBlock samples of one channel in, n x getFactor() samples out. */
    void upsample (int channel, const float* input, float* output, int n) noexcept;

    /** n x getFactor() samples of one channel in, n <= maxBlock base-rate samples out. */
    void downsample (int channel, const float* input, float* output, int n) noexcept;

    /** Gives channel `to` the whole state of channel `from`. */
    void copyChannel (int from, int to) noexcept;

    /** Whether two channels hold the same state, bit for bit. */
    bool channelsMatch (int a, int b) const noexcept;

private:
    /** The fractional delay's memory of one channel: the previous input and output. */
    struct AllpassState
    {
        float input = 0.0f, output = 0.0f;
    };

    HalfBandOversampler stages[maxStages];
    int numStages = 0;
    int maxBlockSize = 0;
    std::vector<float> scratch[2];     // between the stages, up to maxBlock x 4 samples each
    std::vector<AllpassState> allpass; // per channel
    float allpassCoefficient = 0.0f;
    bool useAllpass = false;
    float latency = 0.0f;
};

} // namespace suvel
