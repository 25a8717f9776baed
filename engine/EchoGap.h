#pragma once

#include "base/parameters/ParameterIndex.h"

#include <array>

namespace suvel
{

/** The longest stretch, in seconds, that the sound's tail can fall silent between two repeats,
    at the given parameter values (registry order): the delay's time when it is on, the reverb's
    pre-delay and longest path when it is on, and a tremolo's whole cycle when it moves the level.
    Anything quiet for longer than this has died away for good. */
double longestEchoGapSeconds (const std::array<float, numParameters>& values) noexcept;

} // namespace suvel
