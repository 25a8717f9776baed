#include "engine/dsp/FourierTransform.h"

#include "engine/dsp/ConvolutionKernels.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace suvel
{

FourierTransform::FourierTransform (int order, bool wideVectors, bool widestVectors)
    : size (1 << order), radix2First (order % 2 == 1)
{
    for (int i = 0; i < size; ++i)
    {
        int reversed = 0;

        for (int bit = 0; bit < order; ++bit)
            if ((i >> bit) & 1)
                reversed |= 1 << (order - 1 - bit);

        // Only the pairs that move, each once: the swaps then take no test per element.
        if (reversed > i)
            swaps.insert (swaps.end(), { i, reversed });
    }

    // Computed in double so that the tables add no error of their own; contiguous per pass so
    // that each pass reads its twiddles in order. The first radix-4 pass has only twiddles of 1.
    for (int quarter = radix2First ? 2 : 4; 4 * quarter <= size; quarter *= 4)
    {
        for (int k = 0; k < quarter; k += 2)
        {
            for (int power : { 2, 1, 3 })
            {
                double re[2], im[2];

                for (int lane = 0; lane < 2; ++lane)
                {
                    const double angle = -2.0 * 3.141592653589793238 * power * (k + lane) / (4.0 * quarter);
                    re[lane] = std::cos (angle);
                    im[lane] = std::sin (angle);
                }

                twiddles.insert (twiddles.end(), { (float) re[0], (float) re[0], (float) re[1], (float) re[1],
                                                   (float) -im[0], (float) im[0], (float) -im[1], (float) im[1] });
            }
        }
    }

#if SUVEL_AVX2_KERNELS
    if (wideVectors && wideVectorsAvailable())
    {
 #if SUVEL_AVX512_KERNELS
        widestPasses = widestVectors && widestVectorsAvailable();
 #endif
        // Each two (AVX2) or four (AVX-512) pair blocks of a pass make one block: per twiddle, the
        // pairs' real parts, then their imaginary parts. A pass of two butterflies keeps its plain block.
        constexpr int pair = convolutionkernels::scalar::twiddleFloatsPerPair;
        size_t at = 0;

        for (int quarter = radix2First ? 2 : 4; 4 * quarter <= size; quarter *= 4)
        {
            const size_t end = at + (size_t) (quarter / 2 * pair);
            const int pairsPerBlock = widestPasses && quarter % 8 == 0 ? 4 : 2;

            if (quarter % 4 != 0)
                wideTwiddles.insert (wideTwiddles.end(), twiddles.begin() + (long) at, twiddles.begin() + (long) end);
            else
                for (; at < end; at += (size_t) (pairsPerBlock * pair))
                    for (int twiddle = 0; twiddle < 3; ++twiddle)
                        for (int part = 0; part < 2; ++part)
                            for (int block = 0; block < pairsPerBlock; ++block)
                            {
                                const float* from = twiddles.data() + at + (size_t) (block * pair + twiddle * 8 + part * 4);
                                wideTwiddles.insert (wideTwiddles.end(), from, from + 4);
                            }

            at = end;
        }
    }
#else
    (void) wideVectors;
#endif
#if ! SUVEL_AVX512_KERNELS
    (void) widestVectors;
#endif
}

void FourierTransform::perform (std::complex<float>* data, bool inverse) const noexcept
{
    // Each complex value moved as one 64-bit word, not as two floats.
    static_assert (sizeof (std::complex<float>) == sizeof (std::uint64_t), "a complex float is two floats");
    auto* values = reinterpret_cast<float*> (data); // std::complex<float> is two floats, real first

    // The table and its length held in locals: stores through `values` could otherwise be taken
    // to change them, and they would be read again for every pair.
    const int* pairs = swaps.data();
    const size_t numPairs = swaps.size() / 2;

    for (size_t s = 0; s < numPairs; ++s)
    {
        float* first = values + 2 * pairs[2 * s];
        float* second = values + 2 * pairs[2 * s + 1];
        std::uint64_t a, b;
        std::memcpy (&a, first, sizeof a);
        std::memcpy (&b, second, sizeof b);
        std::memcpy (first, &b, sizeof b);
        std::memcpy (second, &a, sizeof a);
    }

    runPasses (values, inverse);
}

void FourierTransform::inverseFromBitReversed (std::complex<float>* data) const noexcept
{
    runPasses (reinterpret_cast<float*> (data), true);
}

void FourierTransform::forwardToBitReversed (std::complex<float>* data) const noexcept
{
    namespace kernels = convolutionkernels::active;
    auto* values = reinterpret_cast<float*> (data);

    if (size < 2)
        return;

    // The transpose of perform's passes, in the opposite order: the transform is symmetric, so
    // this is the transform followed by the bit reversal.
    size_t end = twiddles.size();

    for (int quarter = size / 4; quarter >= (radix2First ? 2 : 4); quarter /= 4)
    {
        const size_t offset = end - (size_t) (quarter / 2 * convolutionkernels::scalar::twiddleFloatsPerPair);
#if SUVEL_AVX512_KERNELS
        if (widestPasses && quarter % 8 == 0)
            convolutionkernels::avx512::radix4PassTransposed (values, size, quarter, wideTwiddles.data() + offset);
        else
#endif
#if SUVEL_AVX2_KERNELS
        if (! wideTwiddles.empty() && quarter % 4 == 0)
            convolutionkernels::avx2::radix4PassTransposed (values, size, quarter, wideTwiddles.data() + offset);
        else
#endif
            kernels::radix4PassTransposed (values, size, quarter, twiddles.data() + offset);

        end = offset;
    }

    if (radix2First)
        radix2FirstPass (values);
#if SUVEL_AVX2_KERNELS
    else if (! wideTwiddles.empty())
        convolutionkernels::avx2::radix4LastPass (values, size);
#endif
    else
        kernels::radix4LastPass (values, size);
}

void FourierTransform::radix2FirstPass (float* values) const noexcept
{
#if SUVEL_AVX512_KERNELS
    if (widestPasses)
        convolutionkernels::avx512::radix2FirstPass (values, size);
    else
#endif
        convolutionkernels::active::radix2FirstPass (values, size);
}

void FourierTransform::runPasses (float* values, bool inverse) const noexcept
{
    namespace kernels = convolutionkernels::active;

    if (size < 2)
        return;

    int quarter = 1;

    if (radix2First)
    {
        radix2FirstPass (values);
        quarter = 2;
    }
    else
    {
#if SUVEL_AVX2_KERNELS
        if (! wideTwiddles.empty())
            convolutionkernels::avx2::radix4FirstPass (values, size, inverse);
        else
#endif
            kernels::radix4FirstPass (values, size, inverse);

        quarter = 4;
    }

    for (size_t offset = 0; 4 * quarter <= size; quarter *= 4)
    {
#if SUVEL_AVX512_KERNELS
        if (widestPasses && quarter % 8 == 0)
            convolutionkernels::avx512::radix4Pass (values, size, quarter, wideTwiddles.data() + offset, inverse);
        else
#endif
#if SUVEL_AVX2_KERNELS
        if (! wideTwiddles.empty() && quarter % 4 == 0)
            convolutionkernels::avx2::radix4Pass (values, size, quarter, wideTwiddles.data() + offset, inverse);
        else
#endif
            kernels::radix4Pass (values, size, quarter, twiddles.data() + offset, inverse);

        // Every table holds 12 floats a butterfly.
        offset += (size_t) (quarter / 2 * convolutionkernels::scalar::twiddleFloatsPerPair);
    }
}

} // namespace suvel
