/*
 * Checks StereoDelayLine against two mono DelayLine instances and against its own reads, always by
 * exact float comparison. The first test writes and reads frame by frame in step with two mono
 * lines. The second writes a block at once with writeKeeping, then reads each moment inside the
 * block back with readBack and readBackPair, and compares them with a copy that was written and
 * read one frame at a time. The third compares readBackPairRun with readBackPair for each moment
 * of a run, once on each vector unit.
 */
#include "engine/dsp/StereoDelayLine.h"

#include "ScopedWideVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{

// Both channels read exactly what two separate lines give, while the ring fills, once full,
// across its end, after a reset, for whole, fractional, tiny and out-of-range delays.
TEST (StereoDelayLine, ReadsAsTwoLines)
{
    // A fixed seed, so that a failing step replays with the same samples.
    std::mt19937 random (17);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

    // With sizes 4 and 5 the 200 steps wrap the ring many times. Size 40 keeps delays such as 35
    // and 39 inside the ring.
    for (int size : { 4, 5, 40 })
    {
        suvel::StereoDelayLine stereo;
        suvel::DelayLine left, right;
        stereo.setSize (size);
        left.setSize (size);
        right.setSize (size);
        ASSERT_EQ (stereo.getSize(), size);

        // Delays past the ring (500), negative delays and NaN are included. The test asks only
        // that the stereo and mono lines agree on them.
        const double delays[] { 0.0, 0.4, 1.0, 1.5, 2.0, 3.75, 12.0, 20.3, 35.0, 39.0, 500.0, -3.0, std::nan ("") };

        for (int step = 0; step < 200; ++step)
        {
            // All three lines are reset at the same step, so reads after it are compared from an
            // equal start.
            if (step == 120)
            {
                stereo.reset();
                left.reset();
                right.reset();
            }

            for (double d : delays)
            {
                // Reads come before each step's write, so the very first step reads rings that
                // nothing has been written to.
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
    // The ring is filled first, so every block is written into a full ring.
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

        // A copy that writes the block one frame at a time. Its read after each write is the
        // expected value for that moment.
        auto single = line;
        std::vector<std::vector<suvel::simd::FloatPair>> expected ((size_t) count);
        for (int k = 0; k < count; ++k)
        {
            single.write (frames[(size_t) k]);
            for (double d : delays)
                expected[(size_t) k].push_back (single.read (single.makeTap (d)));
        }

        // overwritten receives count frames, which readBack and readBackPair are then given so
        // that reads reaching past the newest frame see the oldest frames as they were.
        line.writeKeeping (frames.data(), count, overwritten.data());

        for (int k = 0; k < count; ++k)
        {
            for (size_t j = 0; j < std::size (delays); ++j)
            {
                const auto tap = line.makeTap (delays[j]);
                // Skips reads that would need a frame older than the ring holds. For example, with
                // size 40, count 5 and k 0: a tap of age 35 gives 35 + 1 + 4 = 40, so the read is
                // skipped.
                if (tap.age + 1 + (count - 1 - k) >= size)
                    continue;

                // count − 1 − k is how many of the block's frames were written after frame k. It
                // is 0 for the block's last frame.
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
                // readBackPair takes the two delays themselves, not taps. Each result must match
                // the single-tap expectation for its own delay.
                line.readBackPair (delays[j], delays[other], count - 1 - k, overwritten.data(), count, first, second);
                ASSERT_EQ (suvel::simd::left (first), suvel::simd::left (expected[(size_t) k][j])) << "paired delay " << delays[j];
                ASSERT_EQ (suvel::simd::right (first), suvel::simd::right (expected[(size_t) k][j])) << "paired delay " << delays[j];
                ASSERT_EQ (suvel::simd::left (second), suvel::simd::left (expected[(size_t) k][other])) << "paired delay " << delays[other];
                ASSERT_EQ (suvel::simd::right (second), suvel::simd::right (expected[(size_t) k][other])) << "paired delay " << delays[other];
            }
        }
    }

    // The skips above must leave most reads in place, so that the test cannot pass on almost no
    // reads.
    EXPECT_GT (reads, 2000);
}

// A run's reads are readBackPair's for each of its moments, bit for bit, on both vector units: for
// delays on a slot, between slots, out of range and NaN, runs of odd and even lengths, and reads
// across the ring's end and reaching past the newest frame.
TEST (StereoDelayLine, ReadsARunBackAsPairsDo)
{
    for (bool wide : { false, true })
    {
        // Chooses the vector unit for this pass until the scope ends, so the same seed and blocks
        // are checked on both units.
        const suvel::test::ScopedWideVectors unit (wide);
        std::mt19937 random (29);
        std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
        // Delays from −1 to 44 in a ring of 64, so some are negative and most fall between slots.
        std::uniform_real_distribution<double> fraction (-1.0, 44.0);
        constexpr int size = 64;
        suvel::StereoDelayLine line;
        line.setSize (size);
        while (! line.isFull())
            line.write (sample (random), sample (random));

        const double special[] { 0.0, 1.0, 2.0, 3.0, 0.5, 43.0, 300.0, -2.0, std::nan ("") };

        for (int block = 0; block < 300; ++block)
        {
            const int count = std::uniform_int_distribution<int> (1, 13) (random);
            std::vector<suvel::StereoFrame> frames ((size_t) count), overwritten ((size_t) count);
            for (auto& f : frames)
                f = { sample (random), sample (random) };
            line.writeKeeping (frames.data(), count, overwritten.data());

            std::vector<double> delaysA ((size_t) count), delaysB ((size_t) count);
            for (int j = 0; j < count; ++j)
            {
                // Blocks divisible by 5 (for A) or 7 (for B) take the special delays, rotated by
                // block and position, in place of random ones.
                delaysA[(size_t) j] = block % 5 == 0 ? special[(size_t) (block + j) % std::size (special)] : fraction (random);
                delaysB[(size_t) j] = block % 7 == 0 ? special[(size_t) (block + 2 * j) % std::size (special)] : fraction (random);
            }

            std::vector<suvel::StereoFrame> outA ((size_t) count), outB ((size_t) count);
            // Run position j stands for the moment with count − 1 − j newer frames, as the
            // per-moment check below passes.
            line.readBackPairRun (delaysA.data(), delaysB.data(), count - 1, overwritten.data(), count, outA.data(), outB.data());

            for (int j = 0; j < count; ++j)
            {
                suvel::simd::FloatPair a, b;
                line.readBackPair (delaysA[(size_t) j], delaysB[(size_t) j], count - 1 - j, overwritten.data(), count, a, b);
                const float expected[4] { suvel::simd::left (a), suvel::simd::right (a), suvel::simd::left (b), suvel::simd::right (b) };
                const float got[4] { outA[(size_t) j].left, outA[(size_t) j].right, outB[(size_t) j].left, outB[(size_t) j].right };
                // memcmp compares bits, so NaN results must match exactly and +0 differs from −0.
                ASSERT_EQ (std::memcmp (got, expected, sizeof got), 0)
                    << "wide " << wide << ", block " << block << ", sample " << j << " of " << count << ", delays " << delaysA[(size_t) j] << " and " << delaysB[(size_t) j];
            }
        }
    }
}

} // namespace
