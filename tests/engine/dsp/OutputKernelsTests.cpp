// The output stage's kernels against their plain forms: the sliding maximum of the limiter's
// window, its gain follower and the dither's rounding.

#include "engine/dsp/DitherNoise.h"
#include "engine/dsp/LimiterGain.h"
#include "engine/dsp/SlidingMaximum.h"

#include "WhiteNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace
{

uint32_t bitsOf (float x)
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

// Every window, whether it starts on a block of the window's length, straddles two or ends at the
// last value, and for windows of one value, of the whole length and between.
TEST (SlidingMaximum, IsTheLargestOfEachWindow)
{
    auto x = suvel::test::whiteNoise (181, 1.0f, 5);
    for (auto& v : x)
        v = std::abs (v);
    x[100] = 3.0f; // one peak that many windows share

    for (int length : { 1, 2, 7, 49, 50, 176, 181 })
    {
        for (int window : { 1, 2, 3, 48, 49, 97, length })
        {
            if (window > length)
                continue;

            std::vector<float> scratch ((size_t) length), out ((size_t) (length - window + 1), -1.0f);
            suvel::slidingMaxima (x.data(), length, window, scratch.data(), out.data());

            for (int j = 0; j + window <= length; ++j)
                ASSERT_EQ (out[(size_t) j], *std::max_element (x.begin() + j, x.begin() + j + window))
                    << "length " << length << ", window " << window << ", start " << j;
        }
    }
}

TEST (LimiterGain, FollowsAsItsPlainFormDoes)
{
    auto targets = suvel::test::whiteNoise (301, 0.5f, 9);
    for (auto& t : targets)
        t = 0.5f + t; // in and out of reach of the gain, both ways

    for (int count : { 0, 1, 2, 31, 301 })
    {
        for (float start : { 1.0f, 0.2f })
        {
            std::vector<float> vector ((size_t) count), plain ((size_t) count);
            const float last = suvel::followLimiterGain (targets.data(), vector.data(), count, start, 0.9997f);
            const float plainLast = suvel::followLimiterGainScalar (targets.data(), plain.data(), count, start, 0.9997f);
            EXPECT_EQ (bitsOf (last), bitsOf (plainLast));
            for (int j = 0; j < count; ++j)
                ASSERT_EQ (bitsOf (vector[(size_t) j]), bitsOf (plain[(size_t) j])) << count << " samples, at " << j;
        }
    }
}

// Runs of one target, where the gain comes to rest on it or short of it (1 - 2^-24 under a target of
// 1) and the vector form copies the rest of the run: the same gains as step by step, up to a run's
// end and across a change of target, from rest and from a gain in motion.
TEST (LimiterGain, HeldGainsAreThoseOfEachStep)
{
    std::vector<float> targets;
    for (const auto& [value, length] : { std::pair { 1.0f, 40 }, { 0.5f, 3 }, { 0.5f, 200 }, { 1.0f, 2000 },
                                         { 0.25f, 1 }, { 1.0f, 60000 }, { 0.7f, 17 }, { 0.7f, 5 } })
        targets.insert (targets.end(), (size_t) length, value);

    for (int count : { 1, 2, 41, 44, 3000, (int) targets.size() })
    {
        for (float start : { 1.0f, 0.99999994f, 0.5f, 0.1f })
        {
            std::vector<float> vector ((size_t) count), plain ((size_t) count);
            const float last = suvel::followLimiterGain (targets.data(), vector.data(), count, start, 0.9997f);
            const float plainLast = suvel::followLimiterGainScalar (targets.data(), plain.data(), count, start, 0.9997f);
            EXPECT_EQ (bitsOf (last), bitsOf (plainLast));
            for (int j = 0; j < count; ++j)
                ASSERT_EQ (bitsOf (vector[(size_t) j]), bitsOf (plain[(size_t) j])) << count << " samples from " << start << ", at " << j;
        }
    }
}

// The rounding in pairs is std::round's to the bit: halves both ways, the sign of zero, values
// from 2^52 on, the largest floats, infinities and NaNs, and odd counts.
TEST (DitherNoise, DitherToStepIsItsPlainForm)
{
    auto y = suvel::test::whiteNoise (203, 1.5f, 3);
    const float special[] = { 0.0f, -0.0f, 0.5f / 32768.0f, -0.5f / 32768.0f, 1.5f / 32768.0f, -2.5f / 32768.0f,
                              1.0e-30f, -1.0e-30f, 4.0e15f, -4.0e15f, 1.0e20f, std::numeric_limits<float>::max(),
                              -std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };
    std::copy (std::begin (special), std::end (special), y.begin() + 70);

    for (double step : { 1.0 / 32768.0, 1.0 / 8388608.0, 0.3 })
    {
        for (int count : { 0, 1, 2, 63, 64, 65, 203 })
        {
            auto vector = y, plain = y;
            uint32_t vectorState = suvel::ditherSeedLeft, plainState = suvel::ditherSeedLeft;
            suvel::ditherToStep (vector.data(), count, vectorState, step);
            suvel::ditherToStepScalar (plain.data(), count, plainState, step);

            EXPECT_EQ (vectorState, plainState);
            for (size_t j = 0; j < y.size(); ++j)
                ASSERT_EQ (bitsOf (vector[j]), bitsOf (plain[j])) << "step " << step << ", " << count << " samples, at " << j;

            // Two channels at once, each on its own generator, as one after the other.
            auto left = y, right = y, plainLeft = y, plainRight = y;
            std::reverse (right.begin(), right.end());
            std::reverse (plainRight.begin(), plainRight.end());
            uint32_t states[2] { suvel::ditherSeedLeft, suvel::ditherSeedRight };
            uint32_t plainStates[2] { suvel::ditherSeedLeft, suvel::ditherSeedRight };
            suvel::ditherPairToStep (left.data(), right.data(), count, states[0], states[1], step);
            suvel::ditherToStepScalar (plainLeft.data(), count, plainStates[0], step);
            suvel::ditherToStepScalar (plainRight.data(), count, plainStates[1], step);
            EXPECT_EQ (states[0], plainStates[0]);
            EXPECT_EQ (states[1], plainStates[1]);
            for (size_t j = 0; j < y.size(); ++j)
            {
                ASSERT_EQ (bitsOf (left[j]), bitsOf (plainLeft[j])) << "step " << step << ", " << count << " samples, left at " << j;
                ASSERT_EQ (bitsOf (right[j]), bitsOf (plainRight[j])) << "step " << step << ", " << count << " samples, right at " << j;
            }
        }
    }
}

} // namespace
