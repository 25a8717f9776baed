#include "engine/dsp/Simd.h"

#include "WhiteNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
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

// The vector forms give exactly their scalar twins' values, for every length (odd ones, shorter
// than a vector) and from every alignment of the data.
bool sameFloats (const float* a, const float* b, int n)
{
    return std::memcmp (a, b, (size_t) n * sizeof (float)) == 0;
}

bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; }
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }

// The level follower without a branch gives its twin's levels bit for bit: rising, falling and
// level input, and inputs that compare false (NaN) or overflow.
TEST (Simd, LevelFollowerIsItsScalarTwin)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    auto noise = suvel::test::whiteNoise (300, 1.0f, 5);
    for (auto& x : noise)
        x *= x;

    const std::vector<float> signals[] {
        noise,
        { 0.0f, 0.5f, 0.5f, 0.5f, 0.1f, 0.1f, 0.0f, 0.0f },
        { 0.2f, nan, 0.3f, 0.0f, inf, 0.1f },
    };
    const float keeps[][2] { { 0.999f, 0.9999f }, { 0.5f, 0.75f }, { 0.0f, 1.0f } };

    for (const auto& signal : signals)
        for (const auto& keep : keeps)
            for (float start : { 0.0f, 0.25f })
            {
                auto vector = signal, twin = signal;
                const float last = suvel::simd::followLevel (vector.data(), (int) vector.size(), start, keep[0], keep[1]);
                const float twinLast = suvel::simd::followLevelScalar (twin.data(), (int) twin.size(), start, keep[0], keep[1]);
                // Once a level is NaN, which NaN depends on the order the compiler gives an addition's
                // operands: any NaN matches any other.
                const auto same = [] (float a, float b) { return sameBits (a, b) || (std::isnan (a) && std::isnan (b)); };
                EXPECT_TRUE (same (last, twinLast)) << signal.size() << " values, keep " << keep[0] << " / " << keep[1];

                for (size_t j = 0; j < signal.size(); ++j)
                    EXPECT_TRUE (same (vector[j], twin[j])) << "value " << j << " of " << signal.size() << ": "
                                                            << vector[j] << " against " << twin[j];
            }
}

// The power stage's entry, which follows each level some samples behind the sample it takes, gives
// what scaling every pair, taking the larger square and following the levels afterwards gives: for
// runs shorter and longer than its lag, from any level.
TEST (Simd, PowerEntryIsScalingThenFollowing)
{
    using suvel::simd::PowerEntry;
    constexpr float attack = 0.75f, release = 0.9375f;

    for (int count : { 1, PowerEntry::lag - 1, PowerEntry::lag, PowerEntry::lag + 1, 64, 100 })
        for (float start : { 0.0f, 0.5f })
        {
            const auto signal = suvel::test::whiteNoise ((size_t) (2 * count), 1.0f, (unsigned) count);
            const auto masters = suvel::test::whiteNoise ((size_t) count, 2.0f, (unsigned) count + 1);

            auto taken = signal;
            std::vector<float> levels ((size_t) count);
            suvel::simd::LevelFollower follower (start, attack, release);
            const PowerEntry entry { masters.data(), levels.data(), &follower };

            for (int j = 0; j < count; ++j)
                entry.take (j, taken[(size_t) (2 * j)], taken[(size_t) (2 * j + 1)]);

            entry.finish (count);

            auto scaled = signal;
            std::vector<float> expectedLevels ((size_t) count);

            for (size_t j = 0; j < (size_t) count; ++j)
            {
                scaled[2 * j] *= masters[j];
                scaled[2 * j + 1] *= masters[j];
                expectedLevels[j] = std::max (scaled[2 * j] * scaled[2 * j], scaled[2 * j + 1] * scaled[2 * j + 1]);
            }

            const float last = suvel::simd::followLevelScalar (expectedLevels.data(), count, start, attack, release);

            EXPECT_EQ (std::memcmp (taken.data(), scaled.data(), scaled.size() * sizeof (float)), 0) << count << " samples";
            EXPECT_EQ (std::memcmp (levels.data(), expectedLevels.data(), levels.size() * sizeof (float)), 0) << count << " samples";
            EXPECT_TRUE (sameBits (follower.level(), last)) << count << " samples";
        }
}

TEST (Simd, ThirdOrderRunsAreTheirScalarTwins)
{
    const auto s = suvel::test::whiteNoise (80, 1.0f, 3);
    const double weights[][4] { { 0.0, 1.0, 0.0, 0.0 }, { -0.0625, 0.5625, 0.5625, -0.0625 }, { -0.031, 0.93, 0.12, -0.019 } };

    for (const auto* w : weights)
        for (int start = 0; start < 4; ++start)
            for (int n = 0; n <= 67; ++n)
            {
                float vector[72], scalar[72];
                suvel::simd::thirdOrderRun (s.data() + start, w, vector + start % 2, n);
                suvel::simd::thirdOrderRunScalar (s.data() + start, w, scalar + start % 2, n);
                ASSERT_TRUE (sameFloats (vector + start % 2, scalar + start % 2, n)) << n << " from " << start;
            }

    for (int start = 0; start < 9; ++start)
    {
        const auto vector = suvel::simd::thirdOrderFrames (s.data() + start, weights[2]);
        const auto scalar = suvel::simd::thirdOrderFramesScalar (s.data() + start, weights[2]);
        EXPECT_TRUE (sameBits (suvel::simd::left (vector), suvel::simd::left (scalar))) << start;
        EXPECT_TRUE (sameBits (suvel::simd::right (vector), suvel::simd::right (scalar))) << start;
    }
}

TEST (Simd, PairOperationsAreTheirScalarTwins)
{
    using namespace suvel::simd;
    std::mt19937 random (5);
    std::uniform_real_distribution<double> value (-40.0, 4000.0), fraction (0.0, 1.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    std::vector<double> values { 0.0, -0.0, 20.0, -20.0, 3.0, 4095.0, nan, -nan, std::numeric_limits<double>::infinity() };
    for (int i = 0; i < 400; ++i)
        values.push_back (i % 4 == 0 ? std::round (value (random)) : value (random));

    const auto same = [] (DoublePair a, DoublePair b) { return sameBits (left (a), left (b)) && sameBits (right (a), right (b)); };
    const auto sameFloatPair = [] (FloatPair a, FloatPair b) { return sameBits (left (a), left (b)) && sameBits (right (a), right (b)); };

    for (size_t i = 0; i + 1 < values.size(); ++i)
    {
        const auto x = makeDoubles (values[i], values[i + 1]);
        SCOPED_TRACE (testing::Message() << values[i] << ", " << values[i + 1]);

        EXPECT_TRUE (same (clamp (x, 0.0, 4000.0), clampScalar (x, 0.0, 4000.0)));
        EXPECT_TRUE (same (wrapNegative (x, 4096.0), wrapNegativeScalar (x, 4096.0)));
        EXPECT_TRUE (same (absolute (x), absoluteScalar (x)));
        EXPECT_TRUE (same (selectAtLeast (x, 20.0, x * x, x - x), selectAtLeastScalar (x, 20.0, x * x, x - x)));

        // Whole parts of positions in a ring, and the reads between its points.
        const auto p = clamp (x, 0.0, 4000.0);
        int vectorLeft = 0, vectorRight = 0, scalarLeft = 0, scalarRight = 0;
        EXPECT_TRUE (same (splitWhole (p, vectorLeft, vectorRight), splitWholeScalar (p, scalarLeft, scalarRight)));
        EXPECT_EQ (vectorLeft, scalarLeft);
        EXPECT_EQ (vectorRight, scalarRight);

        const auto t = makeDoubles (i % 3 == 0 ? 0.0 : fraction (random), fraction (random));
        const auto a = makeDoubles (values[i] / 4000.0, values[i + 1] / 4000.0);
        const auto b = makeDoubles (fraction (random), -fraction (random));
        EXPECT_TRUE (sameFloatPair (thirdOrderPair (t, a, b, a * b, b - a), thirdOrderPairScalar (t, a, b, a * b, b - a)));
    }
}

TEST (Simd, MapsAreTheirScalarTwins)
{
    using namespace suvel::simd;

    // A lane-wise function in the vector forms' shape, through memory so that it needs no vector maths.
    const auto quadFunction = [] (FloatQuad q)
    {
        alignas (16) float lanes[4];
        std::memcpy (lanes, &q, sizeof lanes);
        for (auto& lane : lanes)
            lane = std::sin (3.0f * lane) + 0.25f;
        std::memcpy (&q, lanes, sizeof lanes);
        return q;
    };
    const auto lane = [] (double v) { return std::log1p (std::abs (v)) - std::exp (-v); };
    const auto pairFunction = [lane] (DoublePair x) { return makeDoubles (lane (left (x)), lane (right (x))); };

    const auto source = suvel::test::whiteNoise (90, 2.0f, 8);

    for (int start = 0; start < 4; ++start)
        for (int n = 0; n <= 21; ++n)
        {
            SCOPED_TRACE (testing::Message() << n << " from " << start);
            auto vector = source, scalar = source;
            mapInQuads (vector.data() + start, n, quadFunction);
            mapInQuadsScalar (scalar.data() + start, n, quadFunction);
            EXPECT_EQ (vector, scalar);

            vector = scalar = source;
            mapFirstsOfPairsInQuads (vector.data() + start, n, quadFunction);
            mapFirstsOfPairsInQuadsScalar (scalar.data() + start, n, quadFunction);
            EXPECT_EQ (vector, scalar);

            std::vector<double> u (source.begin(), source.end()), vectorOut (u.size()), scalarOut (u.size());
            mapInPairs (u.data() + start, vectorOut.data() + start, n, pairFunction);
            mapInPairsScalar (u.data() + start, scalarOut.data() + start, n, pairFunction);
            EXPECT_EQ (vectorOut, scalarOut);
        }
}

} // namespace

// The half-band filters' symmetric sums, four and eight outputs at a time, add in the scalar
// order: the same bits whatever the length and wherever the data starts.
TEST (Simd, SymmetricSumsAreTheirScalarTwin)
{
    for (int numTaps : { 1, 5, 19, 40 })
    {
        const auto taps = suvel::test::whiteNoise ((size_t) numTaps, 0.3f, (unsigned) numTaps);

        for (int count = 0; count <= 37; ++count)
            for (int offset : { 0, 1, 3 })
            {
                // older[j + q] and newer[j - q] for every j < count and q < numTaps.
                const auto data = suvel::test::whiteNoise ((size_t) (offset + 2 * numTaps + count + 8), 1.0f, (unsigned) (count + offset));
                const float* older = data.data() + offset;
                const float* newer = older + numTaps;
                std::vector<float> vector ((size_t) count + 1, -1.0f), scalar ((size_t) count + 1, -1.0f);

                suvel::simd::symmetricSums (older, newer, taps.data(), numTaps, vector.data() + (offset & 1), count);
                suvel::simd::symmetricSumsScalar (older, newer, taps.data(), numTaps, scalar.data() + (offset & 1), count);
                EXPECT_EQ (std::memcmp (vector.data(), scalar.data(), vector.size() * sizeof (float)), 0)
                    << numTaps << " taps, " << count << " outputs, offset " << offset;
            }
    }
}
