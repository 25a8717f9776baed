#pragma once

#include "engine/dsp/DitherNoise.h"
#include "engine/stages/StageContract.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace suvel
{

/** End of the chain: wet/dry mix against the aligned raw input, width and mono fold-down, level
    and polarity, a linked sample-peak lookahead limiter and TPDF dither. Its output is
    getLookahead() samples late. */
class OutputStage
{
public:
    /** Slice values of the output step. */
    struct Settings
    {
        float width = 100.0f;      // %
        bool mono = false;
        bool dualMono = false;     // "output.routing" Dual Mono: both sides carry the mid signal
        bool invert = false;       // polarity
        bool limiter = true;
        float ceiling = -1.0f;     // dBFS
        int dither = 0;            // 0 off, 1 TPDF 16-bit, 2 TPDF 24-bit
        SliceRamp mix { 100.0f, 100.0f };     // %: how much of the chain replaces the dry input
        SliceRamp levelGain { 1.0f, 1.0f };   // linear
        const float* dryLeft = nullptr;       // the slice's raw input, aligned with the chain;
        const float* dryRight = nullptr;      // without it the dry side is silence
    };

    /** Fixes the rate and the lookahead (1 ms, whole samples), and sizes the lookahead buffers.
        Allocates. */
    void prepare (double sampleRate);
    void reset() noexcept;
    void setup (const Settings& settings) noexcept;
    void process (StereoSlice slice) noexcept;

    float getLimiterGain() const noexcept { return limiterGain; }
    float getCeilingGain() const noexcept { return ceiling; }
    int getLookahead() const noexcept { return lookahead; }

private:
    double rate = 48000.0;
    int lookahead = 48;

    // Per channel, the last lookahead samples of earlier slices, then the slice's own: sample i of
    // a slice leaves as delayed[c][i].
    std::vector<float> delayed[2];
    // The last lookahead peaks of earlier slices, then the slice's own, and scratch for their maxima.
    std::vector<float> peaks, blockMaxima;

    float limiterGain = 1.0f;
    uint32_t ditherState[2] { ditherSeedLeft, ditherSeedRight };

    SliceRamp mix, levelGain;
    const float* dry[2] {};
    float ceiling = 0.891f;
    float release = 0.0f;
    float polarity = 1.0f;
    float width = 1.0f;
    bool foldToMono = false;
    bool limiterOn = true;
    double ditherStep = 0.0;
};

static_assert (isChainStage<OutputStage>);

} // namespace suvel
