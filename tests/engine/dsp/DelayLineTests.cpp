#include "engine/dsp/DelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// A cubic with small integer coefficients; its samples at integer positions stay exact in float.
double cubic (double x)
{
    return 0.001 * x * x * x - 0.05 * x * x + 0.5 * x - 3.0;
}

TEST (DelayLineTest, WholeSampleDelaysAreExact)
{
    suvel::DelayLine line;
    line.setSize (64);

    for (int k = 0; k < 200; ++k) // wraps the ring several times
    {
        line.write ((float) k);

        for (int d = 0; d <= 59 && d <= k; ++d)
        {
            ASSERT_EQ (line.read ((double) d), (float) (k - d)) << "k " << k << " d " << d;
            ASSERT_EQ (line.readInteger (d), (float) (k - d));
        }
    }
}

TEST (DelayLineTest, FractionalReadReproducesCubics)
{
    suvel::DelayLine line;
    line.setSize (40);

    // Runs long enough that the four taps straddle the end of the ring for some delays.
    for (int k = 0; k < 130; ++k)
    {
        line.write ((float) cubic (k));

        if (k < 40)
            continue;

        for (double d = 1.0; d <= 34.0; d += 0.37)
        {
            const double expected = cubic ((double) k - d);
            ASSERT_NEAR (line.read (d), expected, 1.0e-4 * (1.0 + std::abs (expected))) << "k " << k << " d " << d;
        }
    }
}

TEST (DelayLineTest, ResetLineReadsSilence)
{
    suvel::DelayLine line;
    line.setSize (32);

    for (int k = 0; k < 100; ++k)
        line.write (1.0f + (float) k);

    line.reset();

    for (double d = 0.0; d <= 40.0; d += 0.25)
        EXPECT_EQ (line.read (d), 0.0f) << d;

    // Only what is written after the reset is heard; older slots stay silent.
    line.write (5.0f);
    EXPECT_EQ (line.read (0.0), 5.0f);
    EXPECT_EQ (line.read (1.0), 0.0f);
    EXPECT_EQ (line.read (3.0), 0.0f);
}

TEST (DelayLineTest, NewestTapOfPartlyFilledLineIsSilent)
{
    // For 0 < d < 1 the newest interpolation point is the slot the next write fills: silence
    // while the line is not yet full, the oldest sample once it is.
    suvel::DelayLine partial;
    partial.setSize (16);
    for (int k = 0; k < 8; ++k)
        partial.write (1.0f);

    const double t = 0.5; // d = 0.5 -> position 0.5 between x0 and x1; x2 is the unwritten slot
    const double expected = -t * (t - 1) * (t - 2) / 6.0 + (t + 1) * (t - 1) * (t - 2) / 2.0 - (t + 1) * t * (t - 2) / 2.0;
    EXPECT_NEAR (partial.read (0.5), expected, 1.0e-6);

    suvel::DelayLine full;
    full.setSize (16);
    for (int k = 0; k < 16; ++k)
        full.write (1.0f);
    EXPECT_NEAR (full.read (0.5), 1.0, 1.0e-6);
}

TEST (DelayLineTest, DelayIsClampedToCapacity)
{
    suvel::DelayLine line;
    line.setSize (20);
    for (int k = 0; k < 50; ++k)
        line.write ((float) k);

    EXPECT_EQ (line.read (1000.0), 49.0f - 15.0f);
    EXPECT_EQ (line.readInteger (1000), 49.0f - 15.0f);
    EXPECT_EQ (line.read (-3.0), 49.0f);
    EXPECT_EQ (line.read (std::numeric_limits<double>::quiet_NaN()), 49.0f);
}

TEST (DelayLineTest, UnsizedLineIsHarmless)
{
    suvel::DelayLine line;
    line.write (1.0f);
    EXPECT_EQ (line.read (0.0), 0.0f);
    EXPECT_EQ (line.readInteger (3), 0.0f);
}

} // namespace
