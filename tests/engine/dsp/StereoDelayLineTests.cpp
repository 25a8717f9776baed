#include "engine/dsp/StereoDelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

// Both channels read exactly what two separate lines give, while the ring fills, once full,
// across its end, after a reset, for whole, fractional, tiny and out-of-range delays.
TEST (StereoDelayLine, ReadsAsTwoLines)
{
    std::mt19937 random (17);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

    for (int size : { 4, 5, 40 })
    {
        suvel::StereoDelayLine stereo;
        suvel::DelayLine left, right;
        stereo.setSize (size);
        left.setSize (size);
        right.setSize (size);
        ASSERT_EQ (stereo.getSize(), size);

        const double delays[] { 0.0, 0.4, 1.0, 1.5, 2.0, 3.75, 12.0, 20.3, 35.0, 39.0, 500.0, -3.0, std::nan ("") };

        for (int step = 0; step < 200; ++step)
        {
            if (step == 120)
            {
                stereo.reset();
                left.reset();
                right.reset();
            }

            for (double d : delays)
            {
                const auto tap = stereo.makeTap (d);
                const auto got = stereo.read (tap);
                ASSERT_EQ (suvel::simd::left (got), left.read (left.makeTap (d))) << "size " << size << ", delay " << d << ", step " << step;
                ASSERT_EQ (suvel::simd::right (got), right.read (right.makeTap (d))) << "size " << size << ", delay " << d << ", step " << step;
            }

            const float l = sample (random), r = sample (random);
            stereo.write (l, r);
            left.write (l);
            right.write (r);
        }
    }
}

} // namespace
