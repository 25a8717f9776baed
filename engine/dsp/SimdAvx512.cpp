/*
 * AVX-512 versions of the mirrored FIR sums and of the log cosh and tanh kernels, twice as wide as
 * the AVX2 ones, with glibc's libmvec supplying the vector maths. symmetricSums hands its leftover
 * outputs to the AVX2 kernel, which finishes with scalar code, so every output sums its taps in
 * the same order whatever block it falls in. The maths kernels pad their last partial block with
 * zeros instead of falling back.
 */
#include "engine/dsp/SimdAvx512.h"

#if SUVEL_AVX512
 #include <immintrin.h>

 #include <algorithm>

 // Applies only to these functions, which must be reached only on processors with all five feature
 // sets.
 #define SUVEL_AVX512_TARGET __attribute__ ((target ("avx512f,avx512dq,avx512vl,avx2,fma")))

// glibc's vector maths library for the AVX-512 calling convention.
extern "C"
{
    // Each call takes eight doubles or sixteen floats, unmasked.
    SUVEL_AVX512_TARGET __m512d _ZGVeN8v_exp (__m512d);
    SUVEL_AVX512_TARGET __m512d _ZGVeN8v_log1p (__m512d);
    SUVEL_AVX512_TARGET __m512 _ZGVeN16v_tanhf (__m512);
}

namespace suvel::simd::avx512
{

SUVEL_AVX512_TARGET void symmetricSums (const float* older, const float* newer, const float* taps, int numTaps, float* out, int count) noexcept
{
    int j = 0;

    // Outputs go 32 per block in two independent accumulators, then 16, then the AVX2 kernel for
    // fewer than 16. With count 50, this loop covers j = 0..31, the next loop 32..47, and avx2
    // 48..49.
    for (; j + 32 <= count; j += 32)
    {
        __m512 sum0 = _mm512_setzero_ps(), sum1 = _mm512_setzero_ps();

        for (int q = 0; q < numTaps; ++q)
        {
            const __m512 tap = _mm512_set1_ps (taps[q]);
            sum0 = _mm512_fmadd_ps (_mm512_add_ps (_mm512_loadu_ps (older + j + q), _mm512_loadu_ps (newer + j - q)), tap, sum0);
            sum1 = _mm512_fmadd_ps (_mm512_add_ps (_mm512_loadu_ps (older + j + 16 + q), _mm512_loadu_ps (newer + j + 16 - q)), tap, sum1);
        }

        _mm512_storeu_ps (out + j, sum0);
        _mm512_storeu_ps (out + j + 16, sum1);
    }

    for (; j + 16 <= count; j += 16)
    {
        __m512 sum = _mm512_setzero_ps();

        for (int q = 0; q < numTaps; ++q)
            sum = _mm512_fmadd_ps (_mm512_add_ps (_mm512_loadu_ps (older + j + q), _mm512_loadu_ps (newer + j - q)), _mm512_set1_ps (taps[q]), sum);

        _mm512_storeu_ps (out + j, sum);
    }

    avx2::symmetricSums (older + j, newer + j, taps, numTaps, out + j, count - j);
}

namespace
{
    // _mm512_mask_blend_pd takes its second operand where the mask bit is set, so lanes with |u|
    // >= 20 get |u| - log 2.
    SUVEL_AVX512_TARGET inline __m512d logCoshOfEight (__m512d x) noexcept
    {
        const __m512d a = _mm512_andnot_pd (_mm512_set1_pd (-0.0), x);
        const __m512d log2 = _mm512_set1_pd (ln2);
        const __m512d full = _mm512_sub_pd (_mm512_add_pd (a, _ZGVeN8v_log1p (_ZGVeN8v_exp (_mm512_mul_pd (_mm512_set1_pd (-2.0), a)))), log2);
        // From |u| = 20 on, log1p (exp (-2|u|)) is below half an ulp of |u| and cannot change the sum.
        return _mm512_mask_blend_pd (_mm512_cmp_pd_mask (a, _mm512_set1_pd (20.0), _CMP_GE_OQ), full, _mm512_sub_pd (a, log2));
    }
}

SUVEL_AVX512_TARGET void logCosh (const double* u, double* out, int count) noexcept
{
    int k = 0;
    for (; k + 8 <= count; k += 8)
        _mm512_storeu_pd (out + k, logCoshOfEight (_mm512_loadu_pd (u + k)));

    if (k < count)
    {
        // The buffer is zeroed so the padded lanes compute log cosh 0, and their results are
        // dropped.
        alignas (64) double rest[8] = {};
        std::copy (u + k, u + count, rest);
        _mm512_store_pd (rest, logCoshOfEight (_mm512_load_pd (rest)));
        std::copy (rest, rest + (count - k), out + k);
    }
}

// Sixteen floats go through per call, with the same zero-padded tail as logCosh.
SUVEL_AVX512_TARGET void tanh (float* x, int count) noexcept
{
    int k = 0;
    for (; k + 16 <= count; k += 16)
        _mm512_storeu_ps (x + k, _ZGVeN16v_tanhf (_mm512_loadu_ps (x + k)));

    if (k < count)
    {
        alignas (64) float rest[16] = {};
        std::copy (x + k, x + count, rest);
        _mm512_store_ps (rest, _ZGVeN16v_tanhf (_mm512_load_ps (rest)));
        std::copy (rest, rest + (count - k), x + k);
    }
}

SUVEL_AVX512_TARGET void tanhOfFirstInPairs (float* x, int count) noexcept
{
    // The indices 0 to 30 span both loaded registers, and values of 16 and up select from the
    // second. This gives the first members of sixteen pairs in order.
    const __m512i firstOfEachPair = _mm512_setr_epi32 (0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    // lowTwice repeats t0..t7 and highTwice repeats t8..t15, each value twice, rebuilding the
    // pairs.
    const __m512i lowTwice = _mm512_setr_epi32 (0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
    const __m512i highTwice = _mm512_setr_epi32 (8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15);
    int k = 0;

    for (; k + 16 <= count; k += 16)
    {
        float* p = x + 2 * k;
        const __m512 t = _ZGVeN16v_tanhf (_mm512_permutex2var_ps (_mm512_loadu_ps (p), firstOfEachPair, _mm512_loadu_ps (p + 16)));
        _mm512_storeu_ps (p, _mm512_permutex2var_ps (t, lowTwice, t));
        _mm512_storeu_ps (p + 16, _mm512_permutex2var_ps (t, highTwice, t));
    }

    // The remainder, at most fifteen values, is gathered, run through one call, and written to
    // both members of each pair.
    if (k < count)
    {
        alignas (64) float rest[16] = {};
        for (int j = k; j < count; ++j)
            rest[j - k] = x[2 * j];

        _mm512_store_ps (rest, _ZGVeN16v_tanhf (_mm512_load_ps (rest)));

        for (int j = k; j < count; ++j)
            x[2 * j] = x[2 * j + 1] = rest[j - k];
    }
}

} // namespace suvel::simd::avx512
#endif
