#pragma once

#include <cstdint>

namespace suvel
{

/** Seeds of the two dither generators (left, right); a reset reseeds them so an engine
    renders the same noise after every reset. */
constexpr uint32_t ditherSeedLeft = 1234567u;
constexpr uint32_t ditherSeedRight = 7654321u;

/** One xorshift32 step on the state; returns a float in [0, 1). */
inline float drawDitherNoise (uint32_t& state) noexcept
{
    uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return (float) (x >> 8) * (1.0f / 16777216.0f);
}

} // namespace suvel
