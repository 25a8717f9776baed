#pragma once

#include <cstdint>
#include <cstring>

namespace suvel
{

/** Infinity and NaN (all exponent bits set) become silence; the test works without IEEE-aware
    compiler flags. */
inline float finiteOrZero (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return (bits & 0x7f800000u) == 0x7f800000u ? 0.0f : x;
}

} // namespace suvel
