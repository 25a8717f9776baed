#pragma once

#include <cstdint>
#include <cstring>

namespace suvel
{

/** False for infinity and NaN (an all-ones exponent). Tested on the bits, so no compiler
    setting can fold the check away. */
inline bool isFiniteSample (float x) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return (bits & 0x7f800000u) != 0x7f800000u;
}

/** The sample itself, or silence in place of infinity and NaN. */
inline float finiteOrZero (float x) noexcept
{
    return isFiniteSample (x) ? x : 0.0f;
}

} // namespace suvel
