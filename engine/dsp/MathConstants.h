#pragma once

namespace suvel
{

/** Constants the DSP code shares, each the double nearest to its value. */
constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 6.28318530717958647692;
constexpr double ln2 = 0.69314718055994530942;

} // namespace suvel
