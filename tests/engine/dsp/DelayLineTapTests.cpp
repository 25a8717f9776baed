#include "engine/dsp/DelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

// A prepared tap reads what read (delay) reads, on a line that is filling, full, wrapping or
// freshly reset, for whole, fractional, tiny and out-of-range delays.
TEST (DelayLineTap, ReadsAsTheFractionalRead)
{
    suvel::DelayLine line;
    line.setSize (64);
    std::mt19937 random (5);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

    const double delays[] { 0.0, 0.25, 0.999, 1.0, 3.5, 17.125, 30.0, 58.9, 59.0, 80.0, -2.0 };

    for (int written = 0; written < 300; ++written)
    {
        if (written == 150)
            line.reset(); // the old contents must read as silence again

        for (double d : delays)
        {
            const auto tap = line.makeTap (d);
            ASSERT_NEAR (line.read (tap), line.read (d), 1.0e-6f) << "delay " << d << " after " << written;
        }

        line.write (sample (random));
    }
}

TEST (DelayLineTap, WholeDelaysReadTheSlot)
{
    suvel::DelayLine line;
    line.setSize (32);
    for (int i = 0; i < 40; ++i)
        line.write ((float) i);

    EXPECT_EQ (line.read (line.makeTap (0.0)), 39.0f);
    EXPECT_EQ (line.read (line.makeTap (5.0)), 34.0f);
    EXPECT_EQ (line.read (line.makeTap (1000.0)), 39.0f - 27.0f); // clamped to size - 5
}

} // namespace
