#include "engine/stages/OutputStage.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

namespace
{
    constexpr float silence[maxSliceSize] {};
}

void OutputStage::prepare (double sampleRate)
{
    rate = sampleRate;
    lookahead = std::max (0, (int) std::ceil (rate * 0.001));
    release = (float) std::exp (-1.0 / (rate * 0.08));
    for (auto& line : lookaheadLines)
        line.setSize (lookahead + 16);
    windowIndex.assign ((size_t) lookahead + 2, 0);
    windowPeak.assign ((size_t) lookahead + 2, 0.0f);
    setup (Settings());
    reset();
}

void OutputStage::reset() noexcept
{
    for (auto& line : lookaheadLines)
        line.reset();
    windowHead = windowCount = windowCounter = 0;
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

float OutputStage::pushPeak (float peak) noexcept
{
    const size_t size = windowIndex.size();
    const auto now = (int64_t) windowCounter;

    const auto wrap = [size] (size_t position) { return position >= size ? position - size : position; };

    while (windowCount > 0 && now > windowIndex[windowHead] + lookahead)
    {
        windowHead = wrap (windowHead + 1);
        --windowCount;
    }
    while (windowCount > 0 && peak >= windowPeak[wrap (windowHead + windowCount - 1)])
        --windowCount;

    const size_t back = wrap (windowHead + windowCount);
    windowIndex[back] = now;
    windowPeak[back] = peak;
    ++windowCount;
    ++windowCounter;
    return windowPeak[windowHead];
}

float OutputStage::dither (float y, uint32_t& state) const noexcept
{
    const double a = drawDitherNoise (state);
    const double b = drawDitherNoise (state);
    // Double precision: in float, y / q + b - a drops the noise once y / q passes 2^23.
    return (float) (std::round ((double) y / ditherStep + b - a) * ditherStep);
}

void OutputStage::process (StereoSlice slice) noexcept
{
    const int n = std::min (slice.numSamples, maxSliceSize);
    float* left = slice.left;
    float* right = slice.right;
    const float* dryLeft = dry[0];
    const float* dryRight = dry[1];

    for (int i = 0; i < n; ++i)
    {
        const float position = slicePosition (i, n);
        const float o = mix.at (position) * 0.01f;
        float l = dryLeft[i] + (left[i] - dryLeft[i]) * o;
        float r = dryRight[i] + (right[i] - dryRight[i]) * o;

        const float mid = (l + r) * 0.5f;
        const float side = foldToMono ? 0.0f : (l - r) * 0.5f * width;
        const float g = levelGain.at (position) * polarity;
        l = (mid + side) * g;
        r = (mid - side) * g;

        // Detection runs whether the limiter is on or not, so switching it on finds a settled gain.
        lookaheadLines[0].write (l);
        lookaheadLines[1].write (r);
        float peak = std::max (std::abs (l), std::abs (r));
        if (peak != peak)
            peak = 0.0f; // a NaN would sit in the window and hide the peaks behind it
        const float front = pushPeak (peak);

        const float target = std::min (1.0f, ceiling / std::max (1.0e-9f, front));
        limiterGain = limiterGain > target ? target : release * limiterGain + (1.0f - release) * target;

        float y[2] { lookaheadLines[0].readInteger (lookahead), lookaheadLines[1].readInteger (lookahead) };
        for (int c = 0; c < 2; ++c)
        {
            if (limiterOn)
                y[c] = std::clamp (y[c] * limiterGain, -ceiling, ceiling);
            if (ditherStep > 0.0)
                y[c] = dither (y[c], ditherState[c]);
        }
        left[i] = y[0];
        right[i] = y[1];
    }
}

} // namespace suvel
