#include "engine/dsp/Ducking.h"

#include "engine/dsp/FiniteSample.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

DuckingCurve DuckingCurve::forDepth (float duckDb) noexcept
{
    // Between the two levels the gain 10^(-duck x (dB + 36) / 24 / 20) is
    // envelope^(-duck / 24) x 10^(-duck x 0.075); precomputed so a sample needs one power.
    DuckingCurve c;
    c.duckDb = duckDb;
    c.fullGain = std::pow (10.0f, -duckDb * 0.05f);
    c.exponent = -duckDb / 24.0f;
    c.scale = std::pow (10.0f, -duckDb * 0.075f);
    return c;
}

void DuckingCurve::apply (float* x, int count) const noexcept
{
    if (duckDb == 0.0f)
    {
        for (int i = 0; i < count; ++i)
            x[i] = 1.0f;
        return;
    }

    for (int i = 0; i < count; ++i)
        x[i] = gain (x[i]);
}

void Ducking::prepare (double sampleRate) noexcept
{
    attack = (float) std::exp (-1.0 / (sampleRate * 0.005));
    release = (float) std::exp (-1.0 / (sampleRate * 0.15));
    reset();
}

void Ducking::reset() noexcept
{
    envelope = 0.0f;
}

void Ducking::follow (const float* dryLeft, const float* dryRight, float* envelopes, int n) noexcept
{
    // Finite levels near the float limit could still round the envelope to infinity.
    float e = isFiniteSample (envelope) ? envelope : 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const float level = std::max (std::abs (finiteOrZero (dryLeft[i])), std::abs (finiteOrZero (dryRight[i])));
        const float coefficient = level > e ? attack : release;
        e = coefficient * e + (1.0f - coefficient) * level;
        envelopes[i] = e;
    }

    envelope = e;
}

void Ducking::process (const float* dryLeft, const float* dryRight, float* gains, int n) noexcept
{
    follow (dryLeft, dryRight, gains, n);
    curve.apply (gains, n);
}

} // namespace suvel
