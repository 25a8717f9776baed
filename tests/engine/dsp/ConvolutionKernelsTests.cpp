/*
 * Checks the convolution kernels' vector loops against the plain scalar loops. The SSE2 transform
 * passes, packed-spectrum split and merge, and convolution loops must match the plain ones bit for
 * bit. The fused AVX2 loops must match within a tolerance, and their paired calls must match two
 * single calls exactly. The AVX-512 loops must match AVX2 bit for bit. Every input is seeded white
 * noise, so each run sees the same data. Split and merge are also checked against a direct DFT and
 * a FourierTransform round trip, and the AVX tests skip at run time when the unit is absent.
 */
#include "engine/dsp/ConvolutionKernels.h"
#include "engine/dsp/FourierTransform.h"

#include "WhiteNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace
{

namespace scalar = suvel::convolutionkernels::scalar;
using suvel::test::whiteNoise;

/** A kernel's and an input's spectra (real and imaginary parts), `partitions` of n + 1 bins each,
    one after another. */
std::vector<std::vector<float>> partitionedSpectra (int n, int partitions)
{
    // Each buffer holds (n + 1) * partitions floats and gets its own seed, 11 to 14. For example,
    // n = 16 with 3 partitions gives 51 floats per buffer.
    std::vector<std::vector<float>> spectra;

    // Four buffers are always made, whatever n is. Callers pass them in order as the four spectrum
    // arguments.
    for (unsigned part = 0; part < 4; ++part)
        spectra.push_back (whiteNoise ((size_t) ((n + 1) * partitions), 1.0f, 11u + part));

    return spectra;
}

#if SUVEL_SSE2
namespace sse2 = suvel::convolutionkernels::sse2;

// The vector loops are the plain loops lane by lane, so they must give the same floats exactly, at
// lengths that fill whole vectors and at lengths that leave a rest for the plain loop.
TEST (ConvolutionKernels, Sse2TransformPassesEqualThePlainOnes)
{
    // Each size is a power of two. The plain and vector copies go through the same passes, and
    // they are compared after every pass.
    for (int size : { 2, 4, 8, 16, 32, 64, 256, 2048 })
        for (bool inverse : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "size " << size << (inverse ? ", inverse" : ", forward"));
            // The buffer holds 2 * size floats, read by the passes as size interleaved values.
            // Seeding with the size gives each size its own data.
            const auto data = whiteNoise ((size_t) (2 * size), 1.0f, (unsigned) size);
            auto plain = data, vector = data;

            scalar::radix2FirstPass (plain.data(), size);
            sse2::radix2FirstPass (vector.data(), size);
            EXPECT_EQ (plain, vector) << "radix 2";

            // The radix-4 first pass needs at least four points, so at size 2 only the radix-2
            // pass is compared.
            if (size >= 4)
            {
                scalar::radix4FirstPass (plain.data(), size, inverse);
                sse2::radix4FirstPass (vector.data(), size, inverse);
                EXPECT_EQ (plain, vector) << "first radix 4";
            }

            // The quarter doubles while 4 * quarter fits in the size. Size 16 runs quarters 2 and
            // 4, size 8 only quarter 2, and sizes 2 and 4 run none.
            for (int quarter = 2; 4 * quarter <= size; quarter *= 2)
            {
                // Any table will do: both read it the same way.
                const auto table = whiteNoise ((size_t) (quarter / 2 * scalar::twiddleFloatsPerPair), 1.0f, 99u + (unsigned) quarter);
                scalar::radix4Pass (plain.data(), size, quarter, table.data(), inverse);
                sse2::radix4Pass (vector.data(), size, quarter, table.data(), inverse);
                EXPECT_EQ (plain, vector) << "radix 4, quarter " << quarter;

                // The transposed pass takes no inverse flag, so it is compared only on the forward
                // round.
                if (! inverse)
                {
                    scalar::radix4PassTransposed (plain.data(), size, quarter, table.data());
                    sse2::radix4PassTransposed (vector.data(), size, quarter, table.data());
                    EXPECT_EQ (plain, vector) << "transposed radix 4, quarter " << quarter;
                }
            }

            // The last pass takes no inverse flag either, so it is compared only on the forward
            // round and needs at least four points.
            if (size >= 4 && ! inverse)
            {
                scalar::radix4LastPass (plain.data(), size);
                sse2::radix4LastPass (vector.data(), size);
                EXPECT_EQ (plain, vector) << "last radix 4";
            }
        }
}

// Split and merge move values and add them, in either unit to the same floats; and they part two
// real signals packed in one transform into each one's spectrum and join them again.
TEST (ConvolutionKernels, PackedSpectraSplitAndMergeAsThePlainLoopsAndTheTransform)
{
    for (int size : { 1, 2, 4, 8, 16, 64, 512 })
    {
        SCOPED_TRACE (testing::Message() << "size " << size);
        // The size is half the real length, and each side has size + 1 bins. For example, size 4
        // gives n = 8 and bins = 5.
        const int n = 2 * size, bins = size + 1;
        // The order becomes the smallest value with 2^order >= n. Since n is a power of two, 1 <<
        // order equals n: n = 2 gives order 1.
        int order = 0;
        while ((1 << order) < n)
            ++order;
        const auto left = whiteNoise ((size_t) n, 1.0f, 5u), right = whiteNoise ((size_t) n, 1.0f, 6u);
        std::vector<float> packed ((size_t) (2 * n));
        // Left goes to even slots and right to odd slots, so the transform sees one complex signal
        // with left as its real part and right as its imaginary part. The check after the inverse
        // expects exactly that layout back.
        scalar::interleave (left.data(), right.data(), packed.data(), n);
        const suvel::FourierTransform transform (order);
        transform.forwardToBitReversed (reinterpret_cast<std::complex<float>*> (packed.data()));

        // This holds four runs of bins floats each: side 0 real, side 0 imaginary, side 1 real and
        // side 1 imaginary, in that order, matching the indexing of the checks below.
        std::vector<float> plain ((size_t) (4 * bins)), vector (plain.size());
        scalar::splitPackedSpectrum (packed.data(), size, plain.data(), plain.data() + bins, plain.data() + 2 * bins,
                                     plain.data() + 3 * bins);
        sse2::splitPackedSpectrum (packed.data(), size, vector.data(), vector.data() + bins, vector.data() + 2 * bins,
                                   vector.data() + 3 * bins);
        EXPECT_EQ (plain, vector);

        // Index i holds bin 0, bin size, or for i in [h, 2h) the bin at position i + h: each side's
        // spectrum, doubled.
        for (int i = 0; i <= size; ++i)
        {
            // The value h is the highest power of two at or below i. For example, i = 3 gives h =
            // 2 and position 5, while i = size maps to position 1.
            const int position = i == 0 ? 0 : i == size ? 1 : i + (1 << (31 - __builtin_clz ((unsigned) i)));
            // The bin is the position with its low order bits reversed. For example, with order 3,
            // position 4 (100) gives bin 1 (001).
            int bin = 0;
            for (int bit = 0; bit < order; ++bit)
                if ((position >> bit) & 1)
                    bin |= 1 << (order - 1 - bit);

            for (int side = 0; side < 2; ++side)
            {
                const auto& signal = side == 0 ? left : right;
                // This is a direct DFT of one side in double, summing signal[t] times e^(-2 pi i
                // bin t / n) over all n samples.
                double re = 0.0, im = 0.0;
                for (int t = 0; t < n; ++t)
                    re += signal[(size_t) t] * std::cos (-2.0 * 3.141592653589793 * bin * t / n),
                        im += signal[(size_t) t] * std::sin (-2.0 * 3.141592653589793 * bin * t / n);
                // The tolerance grows with n because each expected value is a sum of n terms.
                EXPECT_NEAR (plain[(size_t) (2 * side * bins + i)], 2.0 * re, 1.0e-4 * n) << "index " << i << " side " << side;
                EXPECT_NEAR (plain[(size_t) ((2 * side + 1) * bins + i)], 2.0 * im, 1.0e-4 * n) << "index " << i << " side " << side;
            }
        }

        const float* parts = plain.data();
        std::vector<float> merged ((size_t) (2 * n)), mergedVector (merged.size());
        // Both units merge the same scalar split output, so any difference comes from the merge
        // loop alone.
        scalar::mergePackedSpectrum (parts, parts + bins, parts + 2 * bins, parts + 3 * bins, size, merged.data());
        sse2::mergePackedSpectrum (parts, parts + bins, parts + 2 * bins, parts + 3 * bins, size, mergedVector.data());
        EXPECT_EQ (merged, mergedVector);
        // The checks below expect the original samples scaled by 2n, so dividing by 2n brings them
        // back to the left and right inputs.
        transform.inverseFromBitReversed (reinterpret_cast<std::complex<float>*> (merged.data()));

        for (int t = 0; t < n; ++t)
        {
            EXPECT_NEAR (merged[(size_t) (2 * t)] / (2.0f * (float) n), left[(size_t) t], 1.0e-5f);
            EXPECT_NEAR (merged[(size_t) (2 * t + 1)] / (2.0f * (float) n), right[(size_t) t], 1.0e-5f);
        }
    }
}

TEST (ConvolutionKernels, Sse2ConvolutionLoopsEqualThePlainOnes)
{
    // Zero, odd and uneven counts cover the empty case and the leftovers after the last full
    // vector.
    for (int n : { 0, 1, 3, 4, 7, 16, 33, 128, 1024 })
    {
        SCOPED_TRACE (testing::Message() << n << " values");
        // These buffers have n + 1 values, but only the first n reach interleave. The last check
        // compares against that prefix alone.
        const auto a = whiteNoise ((size_t) n + 1, 1.0f, 1u), b = whiteNoise ((size_t) n + 1, 1.0f, 2u);

        // n bins and the one at half the rate, over one partition and several.
        for (int partitions : { 1, 3 })
        {
            const auto spectra = partitionedSpectra (n, partitions);
            std::vector<float> plainReal ((size_t) n + 1), plainImaginary (plainReal.size());
            // The vector outputs start at 9.0 while the plain ones start at zero. They can only
            // match if every one of the n + 1 slots is written rather than added to.
            std::vector<float> vectorReal (plainReal.size(), 9.0f), vectorImaginary (plainReal.size(), 9.0f);
            scalar::multiplyAddPartitions (spectra[0].data(), spectra[1].data(), spectra[2].data(), spectra[3].data(), n + 1,
                                           partitions, plainReal.data(), plainImaginary.data(), n);
            sse2::multiplyAddPartitions (spectra[0].data(), spectra[1].data(), spectra[2].data(), spectra[3].data(), n + 1,
                                         partitions, vectorReal.data(), vectorImaginary.data(), n);
            EXPECT_EQ (plainReal, vectorReal) << partitions << " partitions";
            EXPECT_EQ (plainImaginary, vectorImaginary) << partitions << " partitions";
        }

        std::vector<float> plainPacked ((size_t) (2 * n)), vectorPacked (plainPacked.size());
        scalar::interleave (a.data(), b.data(), plainPacked.data(), n);
        sse2::interleave (a.data(), b.data(), vectorPacked.data(), n);
        EXPECT_EQ (plainPacked, vectorPacked);

        std::vector<float> plainLeft ((size_t) n), plainRight ((size_t) n), vectorLeft ((size_t) n), vectorRight ((size_t) n);
        // Both units deinterleave the same plain packed buffer, so only the deinterleave loop
        // differs between them. The check below also confirms the round trip gives back the first
        // n values of a.
        scalar::deinterleave (plainPacked.data(), plainLeft.data(), plainRight.data(), n);
        sse2::deinterleave (plainPacked.data(), vectorLeft.data(), vectorRight.data(), n);
        EXPECT_EQ (plainLeft, vectorLeft);
        EXPECT_EQ (plainRight, vectorRight);
        EXPECT_EQ (std::vector<float> (a.begin(), a.begin() + n), vectorLeft);

        for (int taps : { 1, 5, 64 })
        {
            const auto h = whiteNoise ((size_t) taps, 1.0f, 7u);
            // The input holds n + taps samples, enough history for n outputs of a filter taps
            // long.
            const auto x = whiteNoise ((size_t) (n + taps), 1.0f, 8u);
            std::vector<float> plainOut ((size_t) n), vectorOut ((size_t) n);
            scalar::directConvolution (h.data(), taps, x.data(), plainOut.data(), n);
            sse2::directConvolution (h.data(), taps, x.data(), vectorOut.data(), n);
            EXPECT_EQ (plainOut, vectorOut) << taps << " taps";
        }
    }
}
#endif

#if SUVEL_AVX2_KERNELS
namespace avx2 = suvel::convolutionkernels::avx2;

// The fused loops round once where the plain ones round twice: the same within a few float steps.
TEST (ConvolutionKernels, Avx2LoopsEqualThePlainOnesToRounding)
{
    // The AVX2 loops are compiled in but may not run on this processor, so the test checks at run
    // time and skips if they cannot.
    if (! suvel::wideVectorsAvailable())
        GTEST_SKIP() << "no AVX2 with FMA here";

    // This returns true only when every pair of values is within the tolerance and the two sizes
    // are equal.
    const auto close = [] (const std::vector<float>& a, const std::vector<float>& b, float tolerance)
    {
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs (a[i] - b[i]) > tolerance)
                return false;
        return a.size() == b.size();
    };

    // These counts sit around multiples of 8, the number of floats in one 256-bit vector. That
    // covers full vectors, leftovers and the empty case.
    for (int n : { 0, 1, 7, 8, 31, 32, 65, 512 })
    {
        SCOPED_TRACE (testing::Message() << n << " values");
        for (int partitions : { 1, 3, 18 })
        {
            const auto spectra = partitionedSpectra (n, partitions);
            std::vector<float> plainReal ((size_t) n + 1), plainImaginary (plainReal.size());
            // Starting at 99.0 exposes any output slot the wide loop leaves unwritten.
            std::vector<float> wideReal (plainReal.size(), 99.0f), wideImaginary (plainReal.size(), 99.0f);
            scalar::multiplyAddPartitions (spectra[0].data(), spectra[1].data(), spectra[2].data(), spectra[3].data(), n + 1,
                                           partitions, plainReal.data(), plainImaginary.data(), n);
            avx2::multiplyAddPartitions (spectra[0].data(), spectra[1].data(), spectra[2].data(), spectra[3].data(), n + 1,
                                         partitions, wideReal.data(), wideImaginary.data(), n);
            EXPECT_TRUE (close (plainReal, wideReal, 1.0e-5f)) << partitions << " partitions";
            EXPECT_TRUE (close (plainImaginary, wideImaginary, 1.0e-5f)) << partitions << " partitions";
        }

        // Two kernels against one input give each kernel's sums alone, to the bit: which kernels
        // happen to share a pass changes nothing.
        for (int partitions : { 1, 18 })
        {
            const auto spectra = partitionedSpectra (n, partitions);
            const auto other = partitionedSpectra (n, partitions);
            // The alone array holds the real and imaginary sums of two single calls. The paired
            // array holds the four sums of one paired call, prefilled so unwritten slots show.
            std::vector<float> alone[4], paired[4];

            for (int a = 0; a < 4; ++a)
                alone[a].resize ((size_t) n + 1), paired[a].assign ((size_t) n + 1, 99.0f);

            avx2::multiplyAddPartitions (spectra[0].data(), spectra[1].data(), spectra[2].data(), spectra[3].data(), n + 1,
                                         partitions, alone[0].data(), alone[1].data(), n);
            // The second kernel is the other spectra with their two buffers swapped, multiplied
            // against the same input spectra. The paired call below gets the same arguments, so
            // each of its sums must equal the matching single sum exactly.
            avx2::multiplyAddPartitions (other[1].data(), other[0].data(), spectra[2].data(), spectra[3].data(), n + 1,
                                         partitions, alone[2].data(), alone[3].data(), n);
            // The sums are in the same order as alone: first kernel real and imaginary, then
            // second kernel real and imaginary.
            float* sums[] = { paired[0].data(), paired[1].data(), paired[2].data(), paired[3].data() };
            avx2::multiplyAddPartitionsPair (spectra[0].data(), spectra[1].data(), other[1].data(), other[0].data(),
                                             spectra[2].data(), spectra[3].data(), n + 1, partitions, sums, n);

            for (int a = 0; a < 4; ++a)
                EXPECT_EQ (alone[a], paired[a]) << partitions << " partitions, sum " << a;
        }

        for (int taps : { 1, 64 })
        {
            const auto h = whiteNoise ((size_t) taps, 1.0f, 7u);
            const auto x = whiteNoise ((size_t) (n + taps), 1.0f, 8u);
            std::vector<float> plainOut ((size_t) n), wideOut ((size_t) n, 99.0f);
            scalar::directConvolution (h.data(), taps, x.data(), plainOut.data(), n);
            avx2::directConvolution (h.data(), taps, x.data(), wideOut.data(), n);
            EXPECT_TRUE (close (plainOut, wideOut, 1.0e-5f)) << taps << " taps";

            // Two tap sets over the same samples: each as it gives alone.
            const auto g = whiteNoise ((size_t) taps, 1.0f, 17u);
            // The paired outputs start at 99.0, so an unwritten sample cannot pass as equal.
            std::vector<float> otherAlone ((size_t) n), pairedH ((size_t) n, 99.0f), pairedG ((size_t) n, 99.0f);
            avx2::directConvolution (g.data(), taps, x.data(), otherAlone.data(), n);
            avx2::directConvolutionPair (h.data(), g.data(), taps, x.data(), pairedH.data(), pairedG.data(), n);
            EXPECT_EQ (wideOut, pairedH) << taps << " taps";
            EXPECT_EQ (otherAlone, pairedG) << taps << " taps";
        }
    }
}

// An output is the same whether it falls in a vector or in the rest after them, so the convolver
// gives the same samples however its slices fall.
TEST (ConvolutionKernels, Avx2OutputsDoNotDependOnWhereARunEnds)
{
    if (! suvel::wideVectorsAvailable())
        GTEST_SKIP() << "no AVX2 with FMA here";

    // There are 100 outputs, which is not a multiple of 8, from 64 taps over 164 input samples.
    constexpr int count = 100, taps = 64;
    const auto h = whiteNoise ((size_t) taps, 1.0f, 9u);
    const auto x = whiteNoise ((size_t) (count + taps), 1.0f, 10u);
    std::vector<float> whole ((size_t) count), pieces ((size_t) count);
    avx2::directConvolution (h.data(), taps, x.data(), whole.data(), count);

    // Piece lengths are 1, 3, 7, 15, 31 and 63, so the pieces end at 1, 4, 11, 26, 57 and 100. The
    // last piece is cut to 43 samples, and the ends fall at varied offsets within 8-float vectors.
    for (int begin = 0, length = 1; begin < count; begin += length, length = length * 2 + 1)
        avx2::directConvolution (h.data(), taps, x.data() + begin, pieces.data() + begin, std::min (length, count - begin));

    EXPECT_EQ (whole, pieces);
}
#endif

#if SUVEL_AVX512_KERNELS
namespace avx512 = suvel::convolutionkernels::avx512;

// The AVX-512 loops against their AVX2 twins, to the bit, at lengths that fill whole vectors and at
// lengths that leave a rest for the twin.
TEST (ConvolutionKernels, Avx512LoopsGiveTheAvx2Values)
{
    // The check is made at run time, as with AVX2. The test skips on processors without AVX-512.
    if (! suvel::widestVectorsAvailable())
        GTEST_SKIP() << "no AVX-512 here";

    // These counts sit around multiples of 16, the number of floats in one 512-bit vector. They
    // include zero and lengths that leave leftovers.
    for (int n : { 0, 1, 15, 16, 17, 31, 32, 63, 64, 65, 129, 512, 2048 })
    {
        SCOPED_TRACE (testing::Message() << n << " values");

        for (int partitions : { 1, 3, 18 })
        {
            const auto spectra = partitionedSpectra (n, partitions);
            const auto other = partitionedSpectra (n, partitions);
            std::vector<float> wide[4], widest[4];

            // The two units' buffers start at different values, 98 and 99, so a slot left
            // unwritten by either loop shows as a mismatch.
            for (int a = 0; a < 4; ++a)
                wide[a].assign ((size_t) n + 1, 98.0f), widest[a].assign ((size_t) n + 1, 99.0f);

            avx2::multiplyAddPartitions (spectra[0].data(), spectra[1].data(), spectra[2].data(), spectra[3].data(), n + 1,
                                         partitions, wide[0].data(), wide[1].data(), n);
            avx512::multiplyAddPartitions (spectra[0].data(), spectra[1].data(), spectra[2].data(), spectra[3].data(), n + 1,
                                           partitions, widest[0].data(), widest[1].data(), n);
            EXPECT_EQ (wide[0], widest[0]) << partitions << " partitions";
            EXPECT_EQ (wide[1], widest[1]) << partitions << " partitions";

            float* wideSums[] = { wide[0].data(), wide[1].data(), wide[2].data(), wide[3].data() };
            float* widestSums[] = { widest[0].data(), widest[1].data(), widest[2].data(), widest[3].data() };
            // The paired call overwrites sums 0 and 1 from the single call above and writes sums 2
            // and 3 for the first time.
            avx2::multiplyAddPartitionsPair (spectra[0].data(), spectra[1].data(), other[1].data(), other[0].data(),
                                             spectra[2].data(), spectra[3].data(), n + 1, partitions, wideSums, n);
            avx512::multiplyAddPartitionsPair (spectra[0].data(), spectra[1].data(), other[1].data(), other[0].data(),
                                               spectra[2].data(), spectra[3].data(), n + 1, partitions, widestSums, n);

            for (int a = 0; a < 4; ++a)
                EXPECT_EQ (wide[a], widest[a]) << partitions << " partitions, pair sum " << a;
        }

        for (int taps : { 1, 64 })
        {
            const auto h = whiteNoise ((size_t) taps, 1.0f, 7u), g = whiteNoise ((size_t) taps, 1.0f, 17u);
            const auto x = whiteNoise ((size_t) (n + taps), 1.0f, 8u);
            std::vector<float> wideH ((size_t) n, 98.0f), wideG ((size_t) n, 98.0f);
            std::vector<float> widestH ((size_t) n, 99.0f), widestG ((size_t) n, 99.0f);
            avx2::directConvolution (h.data(), taps, x.data(), wideH.data(), n);
            avx512::directConvolution (h.data(), taps, x.data(), widestH.data(), n);
            EXPECT_EQ (wideH, widestH) << taps << " taps";

            // The pair results reuse the single-call buffers. The paired loop must overwrite every
            // output for them to compare equal.
            avx2::directConvolutionPair (h.data(), g.data(), taps, x.data(), wideH.data(), wideG.data(), n);
            avx512::directConvolutionPair (h.data(), g.data(), taps, x.data(), widestH.data(), widestG.data(), n);
            EXPECT_EQ (wideH, widestH) << taps << " taps, pair";
            EXPECT_EQ (wideG, widestG) << taps << " taps, pair";
        }
    }
}
#endif

} // namespace
