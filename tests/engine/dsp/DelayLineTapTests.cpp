#include "engine/dsp/DelayLine.h"

#include "ScopedWideVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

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

// A run of reads taken at once gives exactly the single reads: the same arithmetic on the same
// slots. Checked for a line read before each write (a feedback line) and one written first, while
// it fills, once full, across the end of the ring and after a reset.
// Two taps made side by side are makeTap's, to the bit: whole, fractional, clamped, negative and
// NaN delays, and lines too short for the clamp.
TEST (DelayLineTap, MadeInPairsAsAlone)
{
    const double delays[] { 0.0, 1.0e-12, 0.4, 1.0, 1.5, 2.999999, 3.0, 1234.567, 4795.0, 4795.5, 1.0e9, -0.5, -0.0, std::nan ("") };

    for (int size : { 4, 5, 4800 })
    {
        for (double a : delays)
        {
            for (double b : delays)
            {
                suvel::DelayLine::Tap pairA, pairB;
                suvel::DelayLine::makeTaps (a, b, size, pairA, pairB);
                const auto aloneA = suvel::DelayLine::makeTap (a, size), aloneB = suvel::DelayLine::makeTap (b, size);
                ASSERT_EQ (pairA.age, aloneA.age) << size << ": " << a;
                ASSERT_EQ (pairB.age, aloneB.age) << size << ": " << b;
                ASSERT_EQ (std::memcmp (pairA.weights, aloneA.weights, sizeof pairA.weights), 0) << size << ": " << a;
                ASSERT_EQ (std::memcmp (pairB.weights, aloneB.weights, sizeof pairB.weights), 0) << size << ": " << b;
            }
        }
    }
}

TEST (DelayLineTap, RunsReadAsTheSingleReads)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    suvel::DelayLine line;
    line.setSize (61);

    const double delays[] { 2.0, 2.5, 3.0, 7.25, 20.0, 33.9, 56.0, 200.0 };
    int runs = 0;

    for (int step = 0; step < 400; ++step)
    {
        if (step == 230)
            line.reset();

        const double d = delays[step % std::size (delays)];
        const auto tap = line.makeTap (d);
        const int length = std::uniform_int_distribution<int> (1, 40) (random);
        std::vector<float> x ((size_t) length);
        for (auto& v : x)
            v = sample (random);

        // Read before each write: the coming reads, all taken now.
        if (line.canReadRun (tap, 0, length))
        {
            std::vector<float> run ((size_t) length);
            line.readRun (tap, 0, run.data(), length);
            auto single = line;
            for (int j = 0; j < length; ++j)
            {
                ASSERT_EQ (run[(size_t) j], single.read (tap)) << "delay " << d << " read " << j;
                single.write (x[(size_t) j]);
            }
            ++runs;
        }

        // Written first: the reads that followed each write.
        auto single = line;
        std::vector<float> expected;
        for (float v : x)
        {
            single.write (v);
            expected.push_back (single.read (tap));
        }

        line.write (x.data(), length);
        if (line.canReadRun (tap, length - 1, length))
        {
            std::vector<float> run ((size_t) length);
            line.readRun (tap, length - 1, run.data(), length);
            for (int j = 0; j < length; ++j)
                ASSERT_EQ (run[(size_t) j], expected[(size_t) j]) << "delay " << d << " read " << j << " after writing";
            ++runs;
        }

        // Whole-sample delays read the slots themselves.
        const int whole = (int) d;
        if (line.canReadIntegerRun (whole, 0, length))
        {
            std::vector<float> run ((size_t) length);
            line.readIntegerRun (whole, 0, run.data(), length);
            auto ahead = line;
            for (int j = 0; j < length; ++j)
            {
                ASSERT_EQ (run[(size_t) j], ahead.readInteger (whole)) << "whole delay " << whole << " read " << j;
                ahead.write (0.5f);
            }
        }
    }

    EXPECT_GT (runs, 200); // most steps could take their reads at once
}

// A line used as a fixed delay in blocks gives exactly a write and a read per sample, for delays
// shorter and longer than the block, across the ring's end, in place, and on a line too short to
// take runs at all.
TEST (DelayLineTap, WriteAndReadIsTheSingleSteps)
{
    std::mt19937 random (23);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

    for (int size : { 4, 9, 64 })
    {
        for (double d : { 0.0, 1.0, 1.5, 3.25, 12.0, 40.7 })
        {
            suvel::DelayLine block, single;
            block.setSize (size);
            single.setSize (size);
            const auto tap = block.makeTap (d);

            for (int length : { 1, 5, 30, 100, 7 })
            {
                std::vector<float> x ((size_t) length), y ((size_t) length);
                for (auto& v : x)
                    v = sample (random);
                const auto input = x;

                const bool inPlace = length == 30;
                float* out = inPlace ? x.data() : y.data();
                block.writeAndRead (x.data(), tap, out, length);

                for (int j = 0; j < length; ++j)
                {
                    single.write (input[(size_t) j]);
                    ASSERT_EQ (out[j], single.read (tap)) << "size " << size << ", delay " << d << ", block of " << length
                                                          << ", sample " << j;
                }
            }
        }
    }
}

// A block written ahead of its reads gives each sample the read it had right after its own write,
// for fractional and whole delays, across the ring's end.
TEST (DelayLineTap, ReadsBehindABlockAreTheSingleReads)
{
    std::mt19937 random (31);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    suvel::DelayLine block, single;
    block.setSize (80);
    single.setSize (80);
    for (int i = 0; i < 80; ++i)
    {
        const float x = sample (random);
        block.write (x);
        single.write (x);
    }

    for (int round = 0; round < 12; ++round)
    {
        const int length = 5 + round * 3;
        const double delays[] { 2.0, 2.75, 10.5, 33.0, 79.0 - 2.0 - (double) length };
        std::vector<float> x ((size_t) length), expected;
        for (auto& v : x)
            v = sample (random);

        for (int j = 0; j < length; ++j)
        {
            single.write (x[(size_t) j]);
            for (double d : delays)
                expected.push_back (single.read (d));
        }

        block.write (x.data(), length);
        for (int j = 0, e = 0; j < length; ++j)
            for (double d : delays)
                ASSERT_EQ (block.read (d, length - 1 - j), expected[(size_t) e++]) << "delay " << d << ", sample " << j;

        // Two reads at once on lines in step are the two reads, out-of-range delays included.
        const double pairs[][2] { { 2.75, 10.5 }, { 33.0, 2.0 }, { -1.0, 500.0 }, { std::nan (""), 7.5 } };
        for (int j = 0; j < length; ++j)
        {
            for (const auto& pair : pairs)
            {
                float a = 0.0f, b = 0.0f;
                suvel::DelayLine::readInStep (block, pair[0], single, pair[1], length - 1 - j, a, b);
                ASSERT_EQ (a, block.read (pair[0], length - 1 - j)) << "delay " << pair[0] << ", sample " << j;
                ASSERT_EQ (b, single.read (pair[1], length - 1 - j)) << "delay " << pair[1] << ", sample " << j;
            }
        }
    }
}

// A run of reads in step is each sample's pair of single reads, bit for bit, on either vector
// unit: swept, whole, clamped and NaN delays, runs of every parity, reads across the ring's end.
TEST (DelayLineTap, RunsInStepAreTheSingleReads)
{
    struct Sweep
    {
        double centre, depth, step; // delays centre + depth * sin and cos of step * j
        int count;
    };
    const Sweep sweeps[] { { 20.0, 6.3, 0.05, 1 }, { 20.0, 6.3, 0.05, 2 }, { 12.5, 9.0, 0.3, 7 }, { 17.0, 0.0, 0.0, 16 },
                           { 24.0, 30.0, 0.7, 13 }, { 1.5, 4.0, 1.1, 31 }, { std::nan (""), 0.0, 0.0, 6 } };

    for (bool wide : { false, true })
    {
        const suvel::test::ScopedWideVectors unit (wide);

        for (const auto& sweep : sweeps)
        {
            suvel::DelayLine a, b;
            a.setSize (64);
            b.setSize (64);
            std::mt19937 random (3);
            std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

            // The rounds walk the write position around the ring, so some runs cross its end.
            for (int round = 0; round < 40; ++round)
            {
                const int count = sweep.count;
                std::vector<float> x ((size_t) (2 * count));
                for (auto& v : x)
                    v = sample (random);
                a.write (x.data(), count);
                b.write (x.data() + count, count);

                std::vector<double> delaysA ((size_t) count), delaysB ((size_t) count);
                for (int j = 0; j < count; ++j)
                {
                    delaysA[(size_t) j] = sweep.centre + sweep.depth * std::sin (sweep.step * (round * count + j));
                    delaysB[(size_t) j] = sweep.centre + sweep.depth * std::cos (sweep.step * (round * count + j));
                }

                std::vector<float> outA ((size_t) count), outB ((size_t) count);
                suvel::DelayLine::readRunInStep (a, delaysA.data(), b, delaysB.data(), count - 1, outA.data(), outB.data(), count);

                for (int j = 0; j < count; ++j)
                {
                    const float expectedA = a.read (delaysA[(size_t) j], count - 1 - j), expectedB = b.read (delaysB[(size_t) j], count - 1 - j);
                    ASSERT_EQ (std::memcmp (&outA[(size_t) j], &expectedA, sizeof (float)), 0)
                        << "wide " << wide << ", delay " << delaysA[(size_t) j] << ", round " << round << ", sample " << j;
                    ASSERT_EQ (std::memcmp (&outB[(size_t) j], &expectedB, sizeof (float)), 0)
                        << "wide " << wide << ", delay " << delaysB[(size_t) j] << ", round " << round << ", sample " << j;
                }
            }
        }
    }
}

TEST (DelayLineTap, BlockWriteIsTheSingleWrites)
{
    suvel::DelayLine block, single;
    block.setSize (16);
    single.setSize (16);
    std::vector<float> x (50);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) i;

    for (int length : { 3, 9, 16, 22 }) // within the ring, wrapping, the whole ring, longer than it
    {
        block.write (x.data(), length);
        for (int i = 0; i < length; ++i)
            single.write (x[(size_t) i]);

        for (int d = 0; d <= 11; ++d)
            ASSERT_EQ (block.readInteger (d), single.readInteger (d)) << "after " << length << ", delay " << d;
    }
}

} // namespace
