#include "engine/dsp/Simd.h"

#include "WhiteNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

float plainLargestMagnitude (const std::vector<float>& x, int n, float floor)
{
    float peak = floor;
    for (int i = 0; i < n; ++i)
        peak = std::max (peak, std::abs (x[(size_t) i]));
    return peak;
}

// The meters' peak taken four values at a time is the plain running maximum, whatever the length,
// wherever the largest value sits, with negative values, NaNs and infinities among them.
TEST (Simd, LargestMagnitudeIsThePlainRunningMaximum)
{
    auto x = suvel::test::whiteNoise (67, 0.5f, 11);
    x[5] = -0.9f;                                         // the largest, negative, in the vector part
    x[9] = std::numeric_limits<float>::quiet_NaN();       // passed over
    x[64] = -std::numeric_limits<float>::quiet_NaN();
    x[65] = -0.95f;                                       // the largest, in the rest after the vectors

    for (int n = 0; n <= (int) x.size(); ++n)
        for (float floor : { 0.0f, 0.7f, 2.0f })
            EXPECT_EQ (suvel::simd::largestMagnitude (x.data(), n, floor), plainLargestMagnitude (x, n, floor)) << n << " values, floor " << floor;

    x[30] = -std::numeric_limits<float>::infinity();
    EXPECT_EQ (suvel::simd::largestMagnitude (x.data(), (int) x.size(), 0.0f), std::numeric_limits<float>::infinity());
}

} // namespace
