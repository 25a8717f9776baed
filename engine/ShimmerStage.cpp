/*
 * Shifts each channel up an octave: each sample goes into that channel's delay line, two
 * falling-delay taps are crossfaded by a raised cosine of one shared ramp, and the sum is
 * band-passed between 250 Hz and 8 kHz. Call order: prepare, then setup per slice, then process
 * and advance per sample.
 */
#include "engine/ShimmerStage.h"

#include <cmath>

namespace suvel
{

namespace
{
    constexpr double windowSeconds = 0.08;
    constexpr double twoPi = 6.283185307179586;
}

void ShimmerStage::prepare (double sampleRate)
{
    rate = sampleRate;
    for (auto& line : lines)
        line.buffer.assign ((size_t) (int) (0.1 * rate) + 8, 0.0f);
    reset();
}

void ShimmerStage::reset() noexcept
{
    clearTails();
    for (int c = 0; c < 2; ++c)
    {
        highPass[c].z1 = highPass[c].z2 = 0.0;
        lowPass[c].z1 = lowPass[c].z2 = 0.0;
    }
    phase = 0.0;
}

void ShimmerStage::clearTails() noexcept
{
    for (auto& line : lines)
        line.clear();
}

void ShimmerStage::setup() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        designBiquad (highPass[c], 1, rate, 250.0, 0.7071, 0.0);
        designBiquad (lowPass[c], 0, rate, 8000.0, 0.7071, 0.0);
    }
    window = windowSeconds * rate;
}

float ShimmerStage::shiftChannel (int channel, float x, float fadeIn, double tapOld, double tapNew) noexcept
{
    auto& line = lines[channel];
    line.write (std::isfinite (x) ? x : 0.0f);
    const float s = line.read (tapOld) * (1.0f - fadeIn) + line.read (tapNew) * fadeIn;
    return lowPass[channel].process (highPass[channel].process (s));
}

void ShimmerStage::process (float inLeft, float inRight, float& outLeft, float& outRight) noexcept
{
    const auto p = phase;
    const auto fadeIn = (float) (0.5 - 0.5 * std::cos (twoPi * p));
    const auto q = std::fmod (p + 0.5, 1.0);
    // Each tap jumps back where its weight is zero: tapNew at p = 0 (fadeIn 0), tapOld at p = 0.5
    // (fadeIn 1).
    const auto tapOld = (1.0 - q) * window;
    const auto tapNew = (1.0 - p) * window;
    outLeft = shiftChannel (0, inLeft, fadeIn, tapOld, tapNew);
    outRight = shiftChannel (1, inRight, fadeIn, tapOld, tapNew);
}

void ShimmerStage::advance() noexcept
{
    phase = std::fmod (phase + 1.0 / (windowSeconds * rate), 1.0);
}

} // namespace suvel
