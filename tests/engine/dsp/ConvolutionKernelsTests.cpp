#include "engine/dsp/ConvolutionKernels.h"

#include "WhiteNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

namespace scalar = suvel::convolutionkernels::scalar;
using suvel::test::whiteNoise;

/** A kernel's and an input's spectra (real and imaginary parts), `partitions` of n + 1 bins each,
    one after another. */
std::vector<std::vector<float>> partitionedSpectra (int n, int partitions)
{
    std::vector<std::vector<float>> spectra;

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
    for (int size : { 2, 4, 8, 16, 32, 64, 256, 2048 })
        for (bool inverse : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "size " << size << (inverse ? ", inverse" : ", forward"));
            const auto data = whiteNoise ((size_t) (2 * size), 1.0f, (unsigned) size);
            auto plain = data, vector = data;

            scalar::radix2FirstPass (plain.data(), size);
            sse2::radix2FirstPass (vector.data(), size);
            EXPECT_EQ (plain, vector) << "radix 2";

            if (size >= 4)
            {
                scalar::radix4FirstPass (plain.data(), size, inverse);
                sse2::radix4FirstPass (vector.data(), size, inverse);
                EXPECT_EQ (plain, vector) << "first radix 4";
            }

            for (int quarter = 2; 4 * quarter <= size; quarter *= 2)
            {
                // Any table will do: both read it the same way.
                const auto table = whiteNoise ((size_t) (quarter / 2 * scalar::twiddleFloatsPerPair), 1.0f, 99u + (unsigned) quarter);
                scalar::radix4Pass (plain.data(), size, quarter, table.data(), inverse);
                sse2::radix4Pass (vector.data(), size, quarter, table.data(), inverse);
                EXPECT_EQ (plain, vector) << "radix 4, quarter " << quarter;
            }
        }
}

TEST (ConvolutionKernels, Sse2ConvolutionLoopsEqualThePlainOnes)
{
    for (int n : { 0, 1, 3, 4, 7, 16, 33, 128, 1024 })
    {
        SCOPED_TRACE (testing::Message() << n << " values");
        const auto a = whiteNoise ((size_t) n + 1, 1.0f, 1u), b = whiteNoise ((size_t) n + 1, 1.0f, 2u);

        // n bins and the one at half the rate, over one partition and several.
        for (int partitions : { 1, 3 })
        {
            const auto spectra = partitionedSpectra (n, partitions);
            std::vector<float> plainReal ((size_t) n + 1), plainImaginary (plainReal.size());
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
        scalar::deinterleave (plainPacked.data(), plainLeft.data(), plainRight.data(), n);
        sse2::deinterleave (plainPacked.data(), vectorLeft.data(), vectorRight.data(), n);
        EXPECT_EQ (plainLeft, vectorLeft);
        EXPECT_EQ (plainRight, vectorRight);
        EXPECT_EQ (std::vector<float> (a.begin(), a.begin() + n), vectorLeft);

        for (int taps : { 1, 5, 64 })
        {
            const auto h = whiteNoise ((size_t) taps, 1.0f, 7u);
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
    if (! suvel::wideVectorsAvailable())
        GTEST_SKIP() << "no AVX2 with FMA here";

    const auto close = [] (const std::vector<float>& a, const std::vector<float>& b, float tolerance)
    {
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs (a[i] - b[i]) > tolerance)
                return false;
        return a.size() == b.size();
    };

    for (int n : { 0, 1, 7, 8, 31, 32, 65, 512 })
    {
        SCOPED_TRACE (testing::Message() << n << " values");
        for (int partitions : { 1, 3, 18 })
        {
            const auto spectra = partitionedSpectra (n, partitions);
            std::vector<float> plainReal ((size_t) n + 1), plainImaginary (plainReal.size());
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
            std::vector<float> alone[4], paired[4];

            for (int a = 0; a < 4; ++a)
                alone[a].resize ((size_t) n + 1), paired[a].assign ((size_t) n + 1, 99.0f);

            avx2::multiplyAddPartitions (spectra[0].data(), spectra[1].data(), spectra[2].data(), spectra[3].data(), n + 1,
                                         partitions, alone[0].data(), alone[1].data(), n);
            avx2::multiplyAddPartitions (other[1].data(), other[0].data(), spectra[2].data(), spectra[3].data(), n + 1,
                                         partitions, alone[2].data(), alone[3].data(), n);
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

    constexpr int count = 100, taps = 64;
    const auto h = whiteNoise ((size_t) taps, 1.0f, 9u);
    const auto x = whiteNoise ((size_t) (count + taps), 1.0f, 10u);
    std::vector<float> whole ((size_t) count), pieces ((size_t) count);
    avx2::directConvolution (h.data(), taps, x.data(), whole.data(), count);

    for (int begin = 0, length = 1; begin < count; begin += length, length = length * 2 + 1)
        avx2::directConvolution (h.data(), taps, x.data() + begin, pieces.data() + begin, std::min (length, count - begin));

    EXPECT_EQ (whole, pieces);
}
#endif

} // namespace
