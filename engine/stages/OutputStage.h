#pragma once

#include "engine/dsp/DelayLine.h"
#include "engine/dsp/DitherNoise.h"
#include "engine/dsp/SliceRamp.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace suvel
{

/** Slice values of the output step. */
struct OutputSettings
{
    float width = 100.0f;      // %
    bool mono = false;
    bool dualMono = false;     // "output.routing" Dual Mono: both sides carry the mid signal
    bool invert = false;       // polarity
    bool limiter = true;
    float ceiling = -1.0f;     // dBFS
    int dither = 0;            // 0 off, 1 TPDF 16-bit, 2 TPDF 24-bit
};

/** End of the chain: wet/dry mix against the aligned raw input, width and mono fold-down, level
    and polarity, a linked sample-peak lookahead limiter and TPDF dither. */
class OutputStage
{
public:
    /** Sizes the lookahead line and the window; lookahead is in samples. */
    void prepare (double sampleRate, int lookaheadSamples);
    void reset() noexcept;
    void setup (const OutputSettings& settings) noexcept;

    /** n stereo samples in place. dryLeft/Right: the raw input aligned with the chain;
        mixPercent: ramped "output.mix"; levelGain: the output level ramped as a gain.
        The result is `lookahead` samples late; the bypass mix comes after it. */
    void process (float* left, float* right, const float* dryLeft, const float* dryRight, int n,
                  SliceRamp mixPercent, SliceRamp levelGain) noexcept;

    float getLimiterGain() const noexcept { return limiterGain; }
    float getCeilingGain() const noexcept { return ceiling; }
    int getLookahead() const noexcept { return lookahead; }

private:
    float pushPeak (float peak) noexcept;
    float dither (float y, uint32_t& state) const noexcept;

    double rate = 48000.0;
    int lookahead = 48;
    DelayLine lookaheadLines[2];

    // Monotonic queue of (sample index, peak) whose front is the largest of the last lookahead + 1 peaks.
    std::vector<int64_t> windowIndex;
    std::vector<float> windowPeak;
    size_t windowHead = 0, windowCount = 0, windowCounter = 0;

    float limiterGain = 1.0f;
    uint32_t ditherState[2] { ditherSeedLeft, ditherSeedRight };

    float ceiling = 0.891f;
    float release = 0.0f;
    float polarity = 1.0f;
    float width = 1.0f;
    bool foldToMono = false;
    bool limiterOn = true;
    double ditherStep = 0.0;
};

} // namespace suvel
