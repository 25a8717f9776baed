#pragma once

#include "engine/dsp/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

/** The modified Bessel function of the first kind, order zero, by its series. */
inline double besselI0 (double x) noexcept
{
    double sum = 1.0, term = 1.0;
    const double quarterSquare = 0.25 * x * x;

    for (int k = 1; k < 200 && term > 1.0e-21 * sum; ++k)
    {
        term *= quarterSquare / ((double) k * k);
        sum += term;
    }

    return sum;
}

/** A low-pass kernel for resampling: the sinc of half-amplitude point `cutoff` (in cycles per
    sample) under a Kaiser window of `zeroCrossings` samples each side, at a distance `t` in samples. */
inline double kaiserSinc (double t, double cutoff, int zeroCrossings, double beta) noexcept
{
    t = std::abs (t);

    if (t >= zeroCrossings)
        return 0.0;

    const double x = twoPi * cutoff * t;
    const double sinc = t == 0.0 ? 1.0 : std::sin (x) / x;
    const double r = t / zeroCrossings;
    return 2.0 * cutoff * sinc * besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - r * r))) / besselI0 (beta);
}

} // namespace suvel
