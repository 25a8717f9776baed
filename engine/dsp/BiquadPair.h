#pragma once

#include "engine/dsp/Biquad.h"

#include <cmath>

namespace suvel
{

/** Designs the left channel's filter and gives the right one the same coefficients, leaving
    both states alone: the two channels of a stage are filtered alike. */
inline void designBiquadPair (Biquad& left, Biquad& right, int type, double sampleRate, double frequency,
                              double q, double gainDb) noexcept
{
    designBiquad (left, type, sampleRate, frequency, q, gainDb);
    right.b0 = left.b0;
    right.b1 = left.b1;
    right.b2 = left.b2;
    right.a1 = left.a1;
    right.a2 = left.a2;
}

/** Whether a NaN or an overflow got into the filter's state, where it would stay for good. */
inline bool hasBrokenState (const Biquad& filter) noexcept
{
    return ! std::isfinite (filter.z1) || ! std::isfinite (filter.z2);
}

} // namespace suvel
