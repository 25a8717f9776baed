/*
 * Finishes each output sample pair. It applies the dry/wet mix, mid/side width or a mono fold,
 * level and polarity. Then comes a lookahead limiter driven by a sliding-window peak maximum, a
 * clamp to the ceiling and optional dither. prepare sizes the buffers from the lookahead and
 * applies default settings before resetting; setup takes its release coefficient from the rate
 * that prepare stores.
 */
#include "engine/OutputStage.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

void OutputStage::prepare (double sampleRate, int lookaheadSamples)
{
    rate = sampleRate;
    lookahead = std::max (0, lookaheadSamples);
    for (auto& line : lookaheadLines)
        line.buffer.assign ((size_t) lookahead + 16, 0.0f);
    // The window keeps at most lookahead + 1 entries (indices now - lookahead .. now), so
    // lookahead + 2 slots never overflow.
    windowIndex.assign ((size_t) lookahead + 2, 0);
    windowPeak.assign ((size_t) lookahead + 2, 0.0f);
    setup (OutputSettings());
    reset();
}

void OutputStage::reset() noexcept
{
    for (auto& line : lookaheadLines)
        line.clear();
    windowHead = windowCount = windowCounter = 0;
    limiterGain = 1.0f;
    ditherState[0] = 1234567u;
    ditherState[1] = 7654321u;
}

void OutputStage::setup (const OutputSettings& s) noexcept
{
    // Converts dB to linear gain: -1 dB gives about 0.891.
    ceiling = std::pow (10.0f, s.ceiling * 0.05f);
    // A one-pole release with an 80 ms time constant; at 48 kHz, exp (-1 / 3840) is about 0.99974.
    release = (float) std::exp (-1.0 / (rate * 0.08));
    polarity = s.invert ? -1.0f : 1.0f;
    width = s.width * 0.01f;
    foldToMono = s.mono || s.dualMono;
    limiterOn = s.limiter;
    ditherStep = s.dither <= 0 ? 0.0 : (s.dither == 1 ? 1.0 / 32768.0 : 1.0 / 8388608.0);
}

// A monotonic queue. Stale entries leave the front. Back entries no larger than the new peak are
// dropped, since they can never be the maximum again. So the front always holds the window's
// largest peak.
float OutputStage::pushPeak (float peak) noexcept
{
    const size_t size = windowIndex.size();
    const auto now = (int64_t) windowCounter;

    while (windowCount > 0 && now > windowIndex[windowHead] + lookahead)
    {
        windowHead = (windowHead + 1) % size;
        --windowCount;
    }
    while (windowCount > 0 && peak >= windowPeak[(windowHead + windowCount - 1) % size])
        --windowCount;

    const size_t back = (windowHead + windowCount) % size;
    windowIndex[back] = now;
    windowPeak[back] = peak;
    ++windowCount;
    ++windowCounter;
    return windowPeak[windowHead];
}

float OutputStage::dither (float y, uint32_t& state) const noexcept
{
    const double a = nextDither (state);
    const double b = nextDither (state);
    // Double precision: in float, y / q + b - a drops the noise once y / q passes 2^23.
    return (float) (std::round ((double) y / ditherStep + b - a) * ditherStep);
}

void OutputStage::process (float& left, float& right, float dryLeft, float dryRight,
                           float mixPercent, float levelGain) noexcept
{
    const float o = mixPercent * 0.01f;
    float l = dryLeft + (left - dryLeft) * o;
    float r = dryRight + (right - dryRight) * o;

    const float mid = (l + r) * 0.5f;
    // With width 0 or a mono fold, side is 0 and both outputs carry mid: l = 1 and r = 0 give 0.5
    // on each.
    const float side = foldToMono ? 0.0f : (l - r) * 0.5f * width;
    const float g = levelGain * polarity;
    l = (mid + side) * g;
    r = (mid - side) * g;

    lookaheadLines[0].write (l);
    lookaheadLines[1].write (r);
    float peak = std::max (std::abs (l), std::abs (r));
    if (peak != peak)
        peak = 0.0f; // a NaN would sit in the window and hide the peaks behind it
    const float front = pushPeak (peak);

    // The gain that brings the window's peak down to the ceiling, never above 1. A ceiling of
    // 0.891 against a peak of 1.2 gives about 0.743.
    const float target = std::min (1.0f, ceiling / std::max (1.0e-9f, front));
    // Drops to a lower target at once and recovers through the release smoothing.
    limiterGain = limiterGain > target ? target : release * limiterGain + (1.0f - release) * target;

    float y[2] { lookaheadLines[0].read ((double) lookahead), lookaheadLines[1].read ((double) lookahead) };
    for (int c = 0; c < 2; ++c)
    {
        if (limiterOn)
            y[c] = std::clamp (y[c] * limiterGain, -ceiling, ceiling);
        if (ditherStep > 0.0)
            y[c] = dither (y[c], ditherState[c]);
    }
    left = y[0];
    right = y[1];
}

} // namespace suvel
