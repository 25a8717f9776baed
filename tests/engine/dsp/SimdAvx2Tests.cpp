/*
 * Checks each AVX2 kernel, and the AVX-512 ones where both build and processor have them, against
 * its fused twin in simd::fused. Both kernels run on copies of the same seeded inputs. Outputs,
 * filter states and follower levels are then compared bit for bit; the maths functions are
 * compared within a few ulps. Most buffers are compared whole, so slots before the start or past
 * the end must also agree. The fixture skips its tests at run time on processors without the wide
 * vectors.
 */
#include "engine/dsp/SimdAvx2.h"
#include "engine/dsp/SimdAvx512.h"

#include "WhiteNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

// Builds without the wide kernels (Windows, other processors) have nothing here to test.
#if SUVEL_AVX2

namespace
{

namespace simd = suvel::simd;

// Lengths around the vector widths (4, 8, 16) and a slice's worth; offsets put the data off any
// vector boundary.
const int lengths[] = { 1, 3, 4, 7, 8, 9, 15, 16, 17, 31, 33, 100, 257 };
const int offsets[] = { 0, 1, 3 };

// memcmp compares bit patterns, so a -0 against a +0, or two different NaNs, counts as a mismatch
// where == would not.
bool sameBits (const float* a, const float* b, int n) { return std::memcmp (a, b, (size_t) n * sizeof (float)) == 0; }

// Test fixture whose SetUp skips each test before its body runs when wideVectorsAvailable reports
// no support.
class SimdAvx2 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! suvel::wideVectorsAvailable())
            GTEST_SKIP() << "this processor has no AVX2 with FMA";
    }
};

/** A unit's symmetric sums against their fused twin, bit for bit, over tap counts, lengths around
    the vector widths and offsets. */
template <typename SymmetricSums>
void expectSymmetricSumsAreTheirTwins (SymmetricSums symmetricSums)
{
    for (int numTaps : { 1, 5, 19, 40 })
    {
        const auto taps = suvel::test::whiteNoise ((size_t) numTaps, 0.3f, (unsigned) numTaps);

        for (int count : lengths)
            for (int offset : offsets)
            {
                // older[j + q] and newer[j - q] for every j < count and q < numTaps.
                const auto data = suvel::test::whiteNoise ((size_t) (offset + 2 * numTaps + count + 8), 1.0f, (unsigned) (count + offset));
                // With newer placed numTaps after older, the lowest read, newer[1 - numTaps], is
                // older[1], and the highest, newer[count - 1], is older[count + numTaps - 1], both
                // inside the data.
                const float* older = data.data() + offset;
                const float* newer = older + numTaps;
                // One slot more than count, filled with -1: writing from offset & 1 leaves slot
                // count or slot 0 unwritten, and comparing all count + 1 slots checks that both
                // kernels agree there too; odd offsets also move the output off alignment.
                std::vector<float> wide ((size_t) count + 1, -1.0f), twin ((size_t) count + 1, -1.0f);

                symmetricSums (older, newer, taps.data(), numTaps, wide.data() + (offset & 1), count);
                simd::fused::symmetricSums (older, newer, taps.data(), numTaps, twin.data() + (offset & 1), count);
                EXPECT_TRUE (sameBits (wide.data(), twin.data(), count + 1)) << numTaps << " taps, " << count << " outputs, offset " << offset;
            }
    }
}

TEST_F (SimdAvx2, SymmetricSumsAreTheirTwinsBitForBit)
{
    expectSymmetricSumsAreTheirTwins (simd::avx2::symmetricSums);
}

TEST_F (SimdAvx2, WidestSymmetricSumsAreTheirTwinsBitForBit)
{
   #if SUVEL_AVX512
    // Having the AVX-512 kernels in the build does not mean the processor or operating system can
    // run them, so this is checked at run time as well.
    if (! suvel::widestVectorsAvailable())
        GTEST_SKIP() << "this processor (or system) has no AVX-512";

    expectSymmetricSumsAreTheirTwins (simd::avx512::symmetricSums);
   #else
    GTEST_SKIP() << "this build has no AVX-512 kernels (no glibc vector maths library)";
   #endif
}

/** A chain of filters the amp uses, with a different state per channel. */
void designChain (suvel::StereoBiquad* chain, int numFilters, unsigned seed)
{
    // Seeded, so two calls with the same seed build identical chains; this is how each test makes
    // its wide copy and its twin copy.
    std::minstd_rand random (seed);
    std::uniform_real_distribution<double> state (-0.5, 0.5), gain (-12.0, 12.0);
    const int types[] = { suvel::biquadHighPass, suvel::biquadLowShelf, suvel::biquadPeak, suvel::biquadHighShelf };
    const double frequencies[] = { 10.0, 120.0, 750.0, 3200.0 };

    for (int f = 0; f < numFilters; ++f)
    {
        // Filter f takes type f and frequency f, so a chain holds at most four filters; the gain
        // is random between -12 and +12 dB.
        chain[f].design (types[f], 384000.0, frequencies[f], 0.7071, gain (random));
        // Random starting states make the first outputs depend on the state each kernel carries
        // in, not only on the input.
        chain[f].state[0] = { state (random), state (random) };
        chain[f].state[1] = { state (random), state (random) };
    }
}

TEST_F (SimdAvx2, BiquadChainsAreTheirTwinsBitForBit)
{
    for (int numFilters = 1; numFilters <= 4; ++numFilters)
        for (int count : lengths)
            for (int offset : offsets)
            {
                // Fresh filters for every combination, so states left by one run never reach the
                // next.
                suvel::StereoBiquad wideFilters[4], twinFilters[4];
                designChain (wideFilters, numFilters, (unsigned) (numFilters * 31 + count));
                designChain (twinFilters, numFilters, (unsigned) (numFilters * 31 + count));
                suvel::StereoBiquad* wideChain[4], * twinChain[4];

                // All four pointers are set, including those past numFilters, so both kernels get
                // the same full arrays whatever the chain length.
                for (int f = 0; f < 4; ++f)
                {
                    wideChain[f] = wideFilters + f;
                    twinChain[f] = twinFilters + f;
                }

                // 2 * count values after the offset; the comparison below spans the whole buffer,
                // so the offset values before the start must also come out the same.
                auto wide = suvel::test::whiteNoise ((size_t) (2 * count + offset), 0.8f, (unsigned) count);
                auto twin = wide;
                simd::avx2::runBiquads (wideChain, numFilters, wide.data() + offset, count);
                simd::fused::runBiquads (twinChain, numFilters, twin.data() + offset, count);

                EXPECT_TRUE (sameBits (wide.data(), twin.data(), (int) wide.size())) << numFilters << " filters, " << count << " samples";

                // The states after the run must also match, so a following block would start from
                // the same place in both.
                for (int f = 0; f < numFilters; ++f)
                    EXPECT_EQ (std::memcmp (wideFilters[f].state, twinFilters[f].state, sizeof wideFilters[f].state), 0)
                        << "state of filter " << f << " of " << numFilters << ", " << count << " samples";
            }
}

TEST_F (SimdAvx2, BiquadsSideBySideAreTheirTwinsBitForBit)
{
    for (int count : lengths)
        for (int offset : offsets)
        {
            // The second filter of each pair from a chain of its own, so the two differ in type and state.
            suvel::StereoBiquad wideFilters[2][2], twinFilters[2][2];
            designChain (wideFilters[0], 2, (unsigned) count);
            designChain (wideFilters[1], 2, (unsigned) (count + 7));
            // The twins start as byte copies of the wide filters, states included.
            std::memcpy (twinFilters, wideFilters, sizeof wideFilters);
            auto& wideFirst = wideFilters[0][1], & wideSecond = wideFilters[1][0];
            auto& twinFirst = twinFilters[0][1], & twinSecond = twinFilters[1][0];

            // The first filter runs on 2 * count values from offset and the second on the next 2 *
            // count, from 2 * count + offset; the buffer's 4 * count + 2 * offset values leave
            // offset spare values at the end.
            auto wide = suvel::test::whiteNoise ((size_t) (4 * count + 2 * offset), 0.8f, (unsigned) count);
            auto twin = wide;
            float* const wideSecondData = wide.data() + 2 * count + offset;
            float* const twinSecondData = twin.data() + 2 * count + offset;
            simd::avx2::runBiquadsSideBySide (wideFirst, wide.data() + offset, wideSecond, wideSecondData, count);
            simd::fused::runBiquadsSideBySide (twinFirst, twin.data() + offset, twinSecond, twinSecondData, count);

            EXPECT_TRUE (sameBits (wide.data(), twin.data(), (int) wide.size())) << count << " samples, offset " << offset;
            EXPECT_EQ (std::memcmp (wideFirst.state, twinFirst.state, sizeof wideFirst.state), 0) << count << " samples";
            EXPECT_EQ (std::memcmp (wideSecond.state, twinSecond.state, sizeof wideSecond.state), 0) << count << " samples";
        }
}

// Two chains of any lengths the kernel takes, the second no longer than the first: each chain's
// samples and states are what it gives alone, the shorter one's untouched by the unused lanes; and
// with the power stage's entry, its scaled samples, levels and follower too.
TEST_F (SimdAvx2, ChainsSideBySideAreTheirTwinsBitForBit)
{
    // Each pair gives the filter counts of the first and second chain. Filters past a chain's
    // count stay as constructed, and the whole-array comparison of states checks that they come
    // out the same in both.
    const int chainLengths[][2] { { 1, 1 }, { 2, 1 }, { 3, 3 }, { 4, 1 }, { 4, 3 }, { 4, 4 } };

    for (bool withEntry : { false, true })
        for (const auto& numFilters : chainLengths)
            for (int count : lengths)
                for (int offset : offsets)
                {
                    suvel::StereoBiquad wideFilters[2][4], twinFilters[2][4];
                    designChain (wideFilters[0], numFilters[0], (unsigned) count);
                    designChain (wideFilters[1], numFilters[1], (unsigned) (count + 7));
                    std::memcpy (twinFilters, wideFilters, sizeof wideFilters);
                    suvel::StereoBiquad* wideChains[2][4], * twinChains[2][4];

                    for (int c = 0; c < 2; ++c)
                        for (int f = 0; f < 4; ++f)
                        {
                            wideChains[c][f] = &wideFilters[c][f];
                            twinChains[c][f] = &twinFilters[c][f];
                        }

                    auto masters = suvel::test::whiteNoise ((size_t) count, 2.0f, (unsigned) count + 3);
                    std::vector<float> wideLevels ((size_t) count), twinLevels ((size_t) count);
                    // The constructor takes start, attack and release, the order the power entry
                    // test uses, so this follower starts at 0.125; the twin starts as a copy of
                    // it.
                    simd::LevelFollower wideFollower (0.125f, 0.5f, 0.9f), twinFollower = wideFollower;
                    const simd::PowerEntry wideEntry { masters.data(), wideLevels.data(), &wideFollower };
                    const simd::PowerEntry twinEntry { masters.data(), twinLevels.data(), &twinFollower };

                    auto wide = suvel::test::whiteNoise ((size_t) (4 * count + 2 * offset), 0.8f, (unsigned) count);
                    auto twin = wide;
                    // The second chain's data begins 2 * count + offset in, the same layout as in
                    // the side-by-side biquad test.
                    const size_t secondStart = (size_t) (2 * count + offset);
                    // With withEntry false no entry is passed, yet the levels and followers are
                    // still compared below and must match as they were left.
                    simd::avx2::runChainsSideBySide (wideChains[0], numFilters[0], wide.data() + offset,
                                                     wideChains[1], numFilters[1], wide.data() + secondStart, count,
                                                     withEntry ? &wideEntry : nullptr);
                    simd::fused::runChainsSideBySide (twinChains[0], numFilters[0], twin.data() + offset,
                                                      twinChains[1], numFilters[1], twin.data() + secondStart, count,
                                                      withEntry ? &twinEntry : nullptr);

                    const auto where = std::to_string (numFilters[0]) + " and " + std::to_string (numFilters[1]) + " filters, "
                                     + std::to_string (count) + " samples, offset " + std::to_string (offset)
                                     + (withEntry ? ", with the entry" : "");
                    EXPECT_TRUE (sameBits (wide.data(), twin.data(), (int) wide.size())) << where;
                    EXPECT_EQ (std::memcmp (wideFilters, twinFilters, sizeof wideFilters), 0) << "states, " << where;
                    EXPECT_TRUE (sameBits (wideLevels.data(), twinLevels.data(), count)) << "levels, " << where;
                    // level() is read into locals so that sameBits can take their addresses.
                    const float wideLevel = wideFollower.level(), twinLevel = twinFollower.level();
                    EXPECT_TRUE (sameBits (&wideLevel, &twinLevel, 1)) << "follower, " << where;
                }
}

TEST_F (SimdAvx2, AntialiasedTanhIsItsTwinBitForBit)
{
    std::minstd_rand random (5);
    std::uniform_real_distribution<double> level (-4.0, 4.0);

    for (int lanes : { 1, 2 })
        for (int count : lengths)
        {
            // Inputs with their antiderivatives, a few of them repeating the one before (the tanh
            // of the mean takes over there) and a few beyond where the quotient is exact.
            std::vector<double> u ((size_t) (count + lanes)), f (u.size());

            for (size_t k = 0; k < u.size(); ++k)
            {
                // The k >= lanes guard keeps a repeat from reading before the start. A repeat
                // takes the value one lane stride back, which is the same lane's previous value
                // when there are two lanes, and adds 1e-7, so the two values are close but not
                // equal.
                u[k] = k % 7 == 3 && k >= (size_t) lanes ? u[k - (size_t) lanes] + 1.0e-7 : level (random);
                // log cosh is the antiderivative of tanh; it is the f the kernel gets alongside
                // each u.
                f[k] = std::log (std::cosh (u[k]));
            }

            // Both kernels write from slot 1 with this stride, and the comparison spans every
            // slot, including slot 0 and any slots between outputs.
            const int outStride = lanes == 1 ? 2 : 1;
            std::vector<float> wide ((size_t) (count * outStride + 1), -1.0f), twin = wide;
            // Both pointers start lanes values in, so u[-lanes] and f[-lanes], the values before
            // each lane's first, lie inside the vectors.
            simd::avx2::antialiasedTanh (u.data() + lanes, f.data() + lanes, lanes, count, 0.03f, wide.data() + 1, outStride);
            simd::fused::antialiasedTanh (u.data() + lanes, f.data() + lanes, lanes, count, 0.03f, twin.data() + 1, outStride);
            EXPECT_TRUE (sameBits (wide.data(), twin.data(), (int) wide.size())) << lanes << " lanes, " << count << " values";
        }
}

TEST_F (SimdAvx2, PowerDriveIsItsTwinBitForBit)
{
    for (int count : lengths)
        for (int offset : offsets)
        {
            auto level = suvel::test::whiteNoise ((size_t) (count + offset), 3.0f, (unsigned) count);
            for (auto& x : level)
                x = x * x; // levels are squares, 0 to 9, above and below the limit of 4

            std::vector<float> wide (level.size(), -1.0f), twin = wide;
            // Output is written from offset, and the earlier slots, filled with -1, are compared
            // along with the rest.
            simd::avx2::powerDrive (level.data() + offset, wide.data() + offset, count);
            simd::fused::powerDrive (level.data() + offset, twin.data() + offset, count);
            EXPECT_TRUE (sameBits (wide.data(), twin.data(), (int) wide.size())) << count << " levels, offset " << offset;
        }
}

/** Whether a and b are within `ulps` steps of the larger's magnitude (or both tiny). */
template <typename T>
bool withinUlps (T a, T b, T ulps)
{
    // For example, a = 1 and b = 1 + 2^-23 differ by one epsilon, which is within 4 ulps; below
    // 1e-30 the floor allows ulps * epsilon * 1e-30 instead of a bound shrinking to zero.
    const T scale = std::max (std::abs (a), std::abs (b));
    return std::abs (a - b) <= ulps * std::numeric_limits<T>::epsilon() * std::max (scale, T (1.0e-30));
}

/** The maths functions of one unit against their fused twins, over lengths and offsets around the
    vector widths: log cosh to a few ulps of its terms, tanh to 4 ulps, and the pairs' tanh giving
    the same values as tanh. */
template <typename LogCosh, typename Tanh, typename TanhOfFirstInPairs>
void expectMathsNearTheirTwins (LogCosh logCosh, Tanh tanh, TanhOfFirstInPairs tanhOfFirstInPairs)
{
    for (int count : lengths)
        for (int offset : offsets)
        {
            // Values from -30 to 30, seeded by count, so each length gets its own values.
            std::vector<double> u ((size_t) (count + offset));
            std::minstd_rand random ((unsigned) count);
            std::uniform_real_distribution<double> d (-30.0, 30.0);
            for (auto& x : u)
                x = d (random);

            std::vector<double> wide (u.size()), twin (u.size());
            // Only the count values from offset are compared for log cosh; the slots before them
            // stay zero in both.
            logCosh (u.data() + offset, wide.data() + offset, count);
            simd::fused::logCosh (u.data() + offset, twin.data() + offset, count);

            // The sum cancels near 0: its error is a few ulps of its terms, |u| and log 2.
            for (int k = offset; k < count + offset; ++k)
                EXPECT_NEAR (wide[(size_t) k], twin[(size_t) k], 8.0 * std::numeric_limits<double>::epsilon() * (std::abs (u[(size_t) k]) + 1.0))
                    << "log cosh " << u[(size_t) k];

            // 2 * count floats, so tanh runs on as many values as the count pairs below hold.
            const auto x = suvel::test::whiteNoise ((size_t) (2 * count + offset), 6.0f, (unsigned) count + 1);
            auto wideTanh = x, twinTanh = x;
            // The check below covers the whole buffer, offset slots included.
            tanh (wideTanh.data() + offset, 2 * count);
            simd::fused::tanh (twinTanh.data() + offset, 2 * count);

            for (size_t k = 0; k < x.size(); ++k)
                EXPECT_TRUE (withinUlps (wideTanh[k], twinTanh[k], 4.0f)) << "tanh " << x[k];

            auto widePairs = x, twinPairs = x;
            // There are count pairs: the first of each pair gets its tanh and the second must come
            // out equal to it, as the checks below assert.
            tanhOfFirstInPairs (widePairs.data() + offset, count);
            simd::fused::tanhOfFirstInPairs (twinPairs.data() + offset, count);

            for (int k = 0; k < count; ++k)
            {
                const auto i = (size_t) (offset + 2 * k);
                EXPECT_TRUE (withinUlps (widePairs[i], twinPairs[i], 4.0f)) << "tanh " << x[i];
                EXPECT_EQ (widePairs[i + 1], widePairs[i]) << "pair " << k << " of " << count;
                // Both functions take the same values for the same inputs.
                EXPECT_EQ (widePairs[i], wideTanh[i]) << "pair " << k << " of " << count;
            }
        }
}

TEST_F (SimdAvx2, MathsFunctionsMatchTheirTwinsToAFewUlps)
{
    expectMathsNearTheirTwins (simd::avx2::logCosh, simd::avx2::tanh, simd::avx2::tanhOfFirstInPairs);
}

TEST_F (SimdAvx2, WidestMathsFunctionsMatchTheirTwinsToAFewUlps)
{
   #if SUVEL_AVX512
    if (! suvel::widestVectorsAvailable())
        GTEST_SKIP() << "this processor (or system) has no AVX-512";

    expectMathsNearTheirTwins (simd::avx512::logCosh, simd::avx512::tanh, simd::avx512::tanhOfFirstInPairs);
   #else
    GTEST_SKIP() << "this build has no AVX-512 kernels (no glibc vector maths library)";
   #endif
}

} // namespace

#endif
