#include "engine/dsp/FourierTransform.h"

#include "engine/dsp/CpuFeatures.h"

#include "WhiteNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace
{

/** The plain DFT in double, unscaled both ways, as the transform is. */
std::vector<std::complex<double>> plainTransform (const std::vector<std::complex<float>>& x, bool inverse)
{
    const auto n = x.size();
    std::vector<std::complex<double>> result (n), turns (n);

    for (size_t m = 0; m < n; ++m)
        turns[m] = std::polar (1.0, (inverse ? 2.0 : -2.0) * 3.141592653589793238 * (double) m / (double) n);

    // The index product reduced first, so every angle comes from the table exactly.
    for (size_t k = 0; k < n; ++k)
        for (size_t t = 0; t < n; ++t)
            result[k] += std::complex<double> (x[t]) * turns[(k * t) % n];

    return result;
}

std::vector<std::complex<float>> randomComplex (size_t n, unsigned seed)
{
    const auto re = suvel::test::whiteNoise (n, 1.0f, seed), im = suvel::test::whiteNoise (n, 1.0f, seed + 1000u);
    std::vector<std::complex<float>> x (n);

    for (size_t i = 0; i < n; ++i)
        x[i] = { re[i], im[i] };

    return x;
}

// Every size from 1 to 4096 (the convolver uses 128 to 4096, odd and even orders alike), both
// directions, against the plain DFT: the error stays at float rounding relative to the largest bin.
TEST (FourierTransform, MatchesThePlainTransformAtEverySizeBothWays)
{
    for (int order = 0; order <= 12; ++order)
    {
        const suvel::FourierTransform transform (order);
        const auto n = (size_t) transform.getSize();
        ASSERT_EQ (n, (size_t) 1 << order);

        for (bool inverse : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "size " << n << (inverse ? ", inverse" : ", forward"));
            auto x = randomComplex (n, 17u + (unsigned) order);
            const auto expected = plainTransform (x, inverse);
            transform.perform (x.data(), inverse);
            double worst = 0.0, largest = 0.0;

            for (size_t k = 0; k < n; ++k)
            {
                worst = std::max (worst, std::abs (std::complex<double> (x[k]) - expected[k]));
                largest = std::max (largest, std::abs (expected[k]));
            }

            EXPECT_LT (worst / largest, 2.0e-6);
        }
    }
}

// The AVX2 passes do the plain passes' operations lane by lane, so a transform allowed them gives
// the same floats, at odd and even orders (whose passes differ) and both ways.
TEST (FourierTransform, WidePassesGiveThePlainValues)
{
    for (int order = 0; order <= 12; ++order)
    {
        const suvel::FourierTransform plain (order), wide (order, true);

        for (bool inverse : { false, true })
        {
            auto x = randomComplex ((size_t) 1 << order, 41u + (unsigned) order), y = x;
            plain.perform (x.data(), inverse);
            wide.perform (y.data(), inverse);
            EXPECT_EQ (x, y) << "order " << order << (inverse ? ", inverse" : ", forward");

            // And so in bit-reversed order.
            x = y = randomComplex ((size_t) 1 << order, 43u + (unsigned) order);
            if (inverse)
                plain.inverseFromBitReversed (x.data()), wide.inverseFromBitReversed (y.data());
            else
                plain.forwardToBitReversed (x.data()), wide.forwardToBitReversed (y.data());
            EXPECT_EQ (x, y) << "order " << order << (inverse ? ", inverse from" : ", forward to") << " bit-reversed order";
        }
    }
}

// The AVX-512 passes against the AVX2 ones, at every order (even orders mix both: their pass of
// four butterflies stays on AVX2).
TEST (FourierTransform, WidestPassesGiveTheWideValues)
{
    if (! suvel::widestVectorsAvailable())
        GTEST_SKIP() << "no AVX-512 here";

    for (int order = 0; order <= 12; ++order)
    {
        const suvel::FourierTransform wide (order, true), widest (order, true, true);

        for (bool inverse : { false, true })
        {
            auto x = randomComplex ((size_t) 1 << order, 51u + (unsigned) order), y = x;
            wide.perform (x.data(), inverse);
            widest.perform (y.data(), inverse);
            EXPECT_EQ (x, y) << "order " << order << (inverse ? ", inverse" : ", forward");

            x = y = randomComplex ((size_t) 1 << order, 53u + (unsigned) order);
            if (inverse)
                wide.inverseFromBitReversed (x.data()), widest.inverseFromBitReversed (y.data());
            else
                wide.forwardToBitReversed (x.data()), widest.forwardToBitReversed (y.data());
            EXPECT_EQ (x, y) << "order " << order << (inverse ? ", inverse from" : ", forward to") << " bit-reversed order";
        }
    }
}

size_t bitReversed (size_t index, int order)
{
    size_t reversed = 0;

    for (int bit = 0; bit < order; ++bit)
        if ((index >> bit) & 1)
            reversed |= (size_t) 1 << (order - 1 - bit);

    return reversed;
}

// Without the reordering, both ways: the forward transform leaves bin k at the position of k's
// bits reversed, and the inverse reads the bins from there.
TEST (FourierTransform, BitReversedOrderHoldsThePlainTransformsBins)
{
    for (int order = 0; order <= 12; ++order)
    {
        const suvel::FourierTransform transform (order);
        const auto n = (size_t) transform.getSize();

        for (bool inverse : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "size " << n << (inverse ? ", inverse" : ", forward"));
            auto x = randomComplex (n, 71u + (unsigned) order);
            const auto expected = plainTransform (x, inverse);
            std::vector<std::complex<double>> got (n);

            if (inverse)
            {
                auto scrambled = x;
                for (size_t k = 0; k < n; ++k)
                    scrambled[bitReversed (k, order)] = x[k];
                transform.inverseFromBitReversed (scrambled.data());
                for (size_t k = 0; k < n; ++k)
                    got[k] = scrambled[k];
            }
            else
            {
                transform.forwardToBitReversed (x.data());
                for (size_t k = 0; k < n; ++k)
                    got[k] = x[bitReversed (k, order)];
            }

            double worst = 0.0, largest = 0.0;

            for (size_t k = 0; k < n; ++k)
            {
                worst = std::max (worst, std::abs (got[k] - expected[k]));
                largest = std::max (largest, std::abs (expected[k]));
            }

            EXPECT_LT (worst / largest, 2.0e-6);
        }
    }
}

// Forward then inverse gives the input times the size: the caller owns the scale.
TEST (FourierTransform, RoundTripGivesTheInputTimesTheSize)
{
    for (int order : { 7, 8, 11, 12 })
    {
        const suvel::FourierTransform transform (order);
        const auto original = randomComplex ((size_t) transform.getSize(), 5u);
        auto x = original;
        transform.perform (x.data(), false);
        transform.perform (x.data(), true);

        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_LT (std::abs (x[i] / (float) transform.getSize() - original[i]), 2.0e-6f) << "size " << x.size() << " at " << i;
    }
}

} // namespace
