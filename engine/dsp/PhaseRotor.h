#pragma once

#include <cmath>

namespace suvel
{

/** Sine and cosine of a phase that moves by a fixed step per sample, by rotation instead of a
    trigonometric call per sample. Anchored exactly with start() (once per slice), so the
    rounding drift over a slice stays near 1e-13. */
struct PhaseRotor
{
    double sine = 0.0, cosine = 1.0;
    double stepSine = 0.0, stepCosine = 1.0;

    void start (double phase, double step) noexcept
    {
        sine = std::sin (phase);
        cosine = std::cos (phase);
        stepSine = std::sin (step);
        stepCosine = std::cos (step);
    }

    void advance() noexcept
    {
        const double s = sine * stepCosine + cosine * stepSine;
        cosine = cosine * stepCosine - sine * stepSine;
        sine = s;
    }
};

/** phase + step wrapped into [0, period): the same value as fmod (phase + step, period) for a
    phase in range and a step below one period, without the division. */
inline double advancePhase (double phase, double step, double period) noexcept
{
    phase += step;
    if (phase >= period)
        phase = phase - period < period ? phase - period : std::fmod (phase, period);
    return phase;
}

} // namespace suvel
