#include "engine/dsp/StereoDelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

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

// A block written ahead of its reads gives, for each moment between its writes, what a read then
// gave: on a full ring, across its end, for taps whose newest points reach past the newest frame
// (they read the oldest frames, as those were then).
TEST (StereoDelayLine, ReadsBackAsTheReadsBetweenTheWrites)
{
    std::mt19937 random (23);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    constexpr int size = 40;
    suvel::StereoDelayLine line;
    line.setSize (size);
    while (! line.isFull())
        line.write (sample (random), sample (random));

    const double delays[] { 0.0, 0.3, 0.999, 1.0, 1.5, 2.0, 2.25, 7.0, 19.6, 24.0 };
    int reads = 0;

    for (int block = 0; block < 60; ++block)
    {
        const int count = std::uniform_int_distribution<int> (1, 12) (random);
        std::vector<suvel::StereoFrame> frames ((size_t) count), overwritten ((size_t) count);
        for (auto& f : frames)
            f = { sample (random), sample (random) };

        auto single = line;
        std::vector<std::vector<suvel::simd::FloatPair>> expected ((size_t) count);
        for (int k = 0; k < count; ++k)
        {
            single.write (frames[(size_t) k]);
            for (double d : delays)
                expected[(size_t) k].push_back (single.read (single.makeTap (d)));
        }

        line.writeKeeping (frames.data(), count, overwritten.data());

        for (int k = 0; k < count; ++k)
        {
            for (size_t j = 0; j < std::size (delays); ++j)
            {
                const auto tap = line.makeTap (delays[j]);
                if (tap.age + 1 + (count - 1 - k) >= size)
                    continue;

                const auto got = line.readBack (tap, count - 1 - k, overwritten.data(), count);
                ASSERT_EQ (suvel::simd::left (got), suvel::simd::left (expected[(size_t) k][j])) << "delay " << delays[j] << ", block " << block << ", frame " << k;
                ASSERT_EQ (suvel::simd::right (got), suvel::simd::right (expected[(size_t) k][j])) << "delay " << delays[j] << ", block " << block << ", frame " << k;
                ++reads;

                // Two taps at once, each paired with another delay.
                const size_t other = (j + 3) % std::size (delays);
                const auto otherTap = line.makeTap (delays[other]);
                if (otherTap.age + 1 + (count - 1 - k) >= size)
                    continue;

                suvel::simd::FloatPair first, second;
                line.readBackPair (delays[j], delays[other], count - 1 - k, overwritten.data(), count, first, second);
                ASSERT_EQ (suvel::simd::left (first), suvel::simd::left (expected[(size_t) k][j])) << "paired delay " << delays[j];
                ASSERT_EQ (suvel::simd::right (first), suvel::simd::right (expected[(size_t) k][j])) << "paired delay " << delays[j];
                ASSERT_EQ (suvel::simd::left (second), suvel::simd::left (expected[(size_t) k][other])) << "paired delay " << delays[other];
                ASSERT_EQ (suvel::simd::right (second), suvel::simd::right (expected[(size_t) k][other])) << "paired delay " << delays[other];
            }
        }
    }

    EXPECT_GT (reads, 2000);
}

} // namespace
