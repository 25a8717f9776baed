#include "engine/stages/OutputStage.h"

#include "engine/dsp/LimiterGain.h"
#include "engine/dsp/SlidingMaximum.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

namespace
{
    constexpr float silence[maxSliceSize] {};

    /** The mix, width, level and each sample's peak, with pointers that share no samples, so that
        the loop runs in vectors. */
    void shapeSamples (const float* __restrict left, const float* __restrict right, const float* __restrict dryLeft,
                       const float* __restrict dryRight, float* __restrict shapedLeft, float* __restrict shapedRight,
                       float* __restrict peak, int n, SliceRamp mix, SliceRamp levelGain, float polarity, float width,
                       bool foldToMono) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const float position = slicePosition (i, n);
            const float o = mix.at (position) * 0.01f;
            const float l = dryLeft[i] + (left[i] - dryLeft[i]) * o;
            const float r = dryRight[i] + (right[i] - dryRight[i]) * o;

            const float mid = (l + r) * 0.5f;
            const float side = foldToMono ? 0.0f : (l - r) * 0.5f * width;
            const float g = levelGain.at (position) * polarity;
            shapedLeft[i] = (mid + side) * g;
            shapedRight[i] = (mid - side) * g;

            const float p = std::max (std::abs (shapedLeft[i]), std::abs (shapedRight[i]));
            peak[i] = p != p ? 0.0f : p; // a NaN would sit in the window and hide the peaks beside it
        }
    }
}

void OutputStage::prepare (double sampleRate)
{
    rate = sampleRate;
    lookahead = std::max (0, (int) std::ceil (rate * 0.001));
    release = (float) std::exp (-1.0 / (rate * 0.08));
    for (auto& line : delayed)
        line.assign ((size_t) (lookahead + maxSliceSize), 0.0f);
    peaks.assign ((size_t) (lookahead + maxSliceSize), 0.0f);
    blockMaxima.assign (peaks.size(), 0.0f);
    setup (Settings());
    reset();
}

void OutputStage::reset() noexcept
{
    // Silence before the first sample: no peak there raises the window's largest either.
    for (auto& line : delayed)
        std::fill (line.begin(), line.end(), 0.0f);
    std::fill (peaks.begin(), peaks.end(), 0.0f);
    limiterGain = 1.0f;
    ditherState[0] = ditherSeedLeft;
    ditherState[1] = ditherSeedRight;
}

void OutputStage::setup (const Settings& s) noexcept
{
    mix = s.mix;
    levelGain = s.levelGain;
    dry[0] = s.dryLeft != nullptr ? s.dryLeft : silence;
    dry[1] = s.dryRight != nullptr ? s.dryRight : silence;
    ceiling = std::pow (10.0f, s.ceiling * 0.05f);
    polarity = s.invert ? -1.0f : 1.0f;
    width = s.width * 0.01f;
    foldToMono = s.mono || s.dualMono;
    limiterOn = s.limiter;
    ditherStep = s.dither <= 0 ? 0.0 : (s.dither == 1 ? 1.0 / 32768.0 : 1.0 / 8388608.0);
}

void OutputStage::process (StereoSlice slice) noexcept
{
    const int n = std::min (slice.numSamples, maxSliceSize);
    if (n < 1)
        return;

    float* left = slice.left;
    float* right = slice.right;
    const float* dryLeft = dry[0];
    const float* dryRight = dry[1];
    float* shapedLeft = delayed[0].data() + lookahead;
    float* shapedRight = delayed[1].data() + lookahead;
    float* peak = peaks.data() + lookahead;

    shapeSamples (left, right, dryLeft, dryRight, shapedLeft, shapedRight, peak, n, mix, levelGain, polarity, width, foldToMono);

    // Detection runs whether the limiter is on or not, so switching it on finds a settled gain:
    // each sample's target comes from the largest peak of it and the lookahead samples before it.
    float gains[maxSliceSize];
    slidingMaxima (peaks.data(), lookahead + n, lookahead + 1, blockMaxima.data(), gains);
    for (int i = 0; i < n; ++i)
        gains[i] = std::min (1.0f, ceiling / std::max (1.0e-9f, gains[i]));
    limiterGain = followLimiterGain (gains, gains, n, limiterGain, release);

    float* const out[2] { left, right };
    for (int c = 0; c < 2; ++c)
    {
        const float* y = delayed[(size_t) c].data();
        float* o = out[c];

        if (limiterOn)
        {
            for (int i = 0; i < n; ++i)
                o[i] = std::clamp (y[i] * gains[i], -ceiling, ceiling);
        }
        else
        {
            std::copy (y, y + n, o);
        }

        std::copy (y + n, y + n + lookahead, delayed[(size_t) c].data());
    }

    if (ditherStep > 0.0)
        ditherPairToStep (left, right, n, ditherState[0], ditherState[1], ditherStep);

    std::copy (peaks.begin() + n, peaks.begin() + n + lookahead, peaks.begin());
}

} // namespace suvel
