#pragma once

#include "engine/dsp/ConvolutionKernelsScalar.h"
#include "engine/dsp/CpuFeatures.h"

#include <cmath>

// AVX2 with fused multiply-adds, compiled for any x86-64 with GCC or Clang and used only while
// wideVectorsInUse() (see ConvolutionKernels.h): eight lanes, each product added without a rounding
// between. The rest of a loop that fills no whole vector uses the same fused operations one value
// at a time, so every output is the same wherever it falls.
#if SUVEL_WIDE_VECTOR_CODE
 #include <immintrin.h>
 #define SUVEL_AVX2_KERNELS 1
 #define SUVEL_AVX2_TARGET __attribute__ ((target ("avx2,fma")))
 // Without fused multiply-adds: these give the plain loops' values to the bit.
 #define SUVEL_AVX2_EXACT_TARGET __attribute__ ((target ("avx2")))
#else
 #define SUVEL_AVX2_KERNELS 0
#endif

#if SUVEL_AVX2_KERNELS

namespace suvel::convolutionkernels::avx2
{

/** The value, in a register the compiler must load it into once: otherwise it folds the load into
    every multiply-add that reads the value, and the loops wait on loads instead of on arithmetic. */
SUVEL_AVX2_TARGET inline __m256 held (__m256 value) noexcept
{
    asm ("" : "+x" (value));
    return value;
}

/** sum = the sum over p < partitions of h_p * x_p, as the plain loop sums it, but with each
    product fused into its partial sum. */
SUVEL_AVX2_TARGET inline void multiplyAddPartitions (const float* __restrict hr, const float* __restrict hi,
                                                     const float* __restrict xr, const float* __restrict xi, int stride,
                                                     int partitions, float* __restrict sumReal,
                                                     float* __restrict sumImaginary, int size) noexcept
{
    int k = 0;

    // Sixteen bins at a time: eight chains of fused multiply-adds keep the unit busy.
    for (; k + 16 <= size; k += 16)
    {
        __m256 ac0 = _mm256_setzero_ps(), bd0 = ac0, ad0 = ac0, bc0 = ac0, ac1 = ac0, bd1 = ac0, ad1 = ac0, bc1 = ac0;

        for (int p = 0, at = k; p < partitions; ++p, at += stride)
        {
            const __m256 a0 = held (_mm256_loadu_ps (hr + at)), b0 = held (_mm256_loadu_ps (hi + at));
            const __m256 c0 = held (_mm256_loadu_ps (xr + at)), d0 = held (_mm256_loadu_ps (xi + at));
            const __m256 a1 = held (_mm256_loadu_ps (hr + at + 8)), b1 = held (_mm256_loadu_ps (hi + at + 8));
            const __m256 c1 = held (_mm256_loadu_ps (xr + at + 8)), d1 = held (_mm256_loadu_ps (xi + at + 8));
            ac0 = _mm256_fmadd_ps (a0, c0, ac0);
            bd0 = _mm256_fmadd_ps (b0, d0, bd0);
            ad0 = _mm256_fmadd_ps (a0, d0, ad0);
            bc0 = _mm256_fmadd_ps (b0, c0, bc0);
            ac1 = _mm256_fmadd_ps (a1, c1, ac1);
            bd1 = _mm256_fmadd_ps (b1, d1, bd1);
            ad1 = _mm256_fmadd_ps (a1, d1, ad1);
            bc1 = _mm256_fmadd_ps (b1, c1, bc1);
        }

        _mm256_storeu_ps (sumReal + k, _mm256_sub_ps (ac0, bd0));
        _mm256_storeu_ps (sumImaginary + k, _mm256_add_ps (ad0, bc0));
        _mm256_storeu_ps (sumReal + k + 8, _mm256_sub_ps (ac1, bd1));
        _mm256_storeu_ps (sumImaginary + k + 8, _mm256_add_ps (ad1, bc1));
    }

    for (; k <= size; ++k)
    {
        float ac = 0.0f, bd = 0.0f, ad = 0.0f, bc = 0.0f;

        for (int p = 0, at = k; p < partitions; ++p, at += stride)
        {
            ac = __builtin_fmaf (hr[at], xr[at], ac);
            bd = __builtin_fmaf (hi[at], xi[at], bd);
            ad = __builtin_fmaf (hr[at], xi[at], ad);
            bc = __builtin_fmaf (hi[at], xr[at], bc);
        }

        sumReal[k] = ac - bd;
        sumImaginary[k] = ad + bc;
    }
}

/** multiplyAddPartitions of two kernels (h, g) against the same input, each sum as that gives it
    (the same fused chain per bin, wherever the bin falls), reading the input once for both. */
SUVEL_AVX2_TARGET inline void multiplyAddPartitionsPair (const float* __restrict hr, const float* __restrict hi,
                                                         const float* __restrict gr, const float* __restrict gi,
                                                         const float* __restrict xr, const float* __restrict xi, int stride,
                                                         int partitions, float* const* sums, int size) noexcept
{
    int k = 0;

    // Eight bins at a time: the eight chains of both kernels fill the registers.
    for (; k + 8 <= size; k += 8)
    {
        __m256 hac = _mm256_setzero_ps(), hbd = hac, had = hac, hbc = hac, gac = hac, gbd = hac, gad = hac, gbc = hac;

        for (int p = 0, at = k; p < partitions; ++p, at += stride)
        {
            const __m256 c = held (_mm256_loadu_ps (xr + at)), d = held (_mm256_loadu_ps (xi + at));
            const __m256 ha = held (_mm256_loadu_ps (hr + at)), hb = held (_mm256_loadu_ps (hi + at));
            const __m256 ga = held (_mm256_loadu_ps (gr + at)), gb = held (_mm256_loadu_ps (gi + at));
            hac = _mm256_fmadd_ps (ha, c, hac);
            hbd = _mm256_fmadd_ps (hb, d, hbd);
            had = _mm256_fmadd_ps (ha, d, had);
            hbc = _mm256_fmadd_ps (hb, c, hbc);
            gac = _mm256_fmadd_ps (ga, c, gac);
            gbd = _mm256_fmadd_ps (gb, d, gbd);
            gad = _mm256_fmadd_ps (ga, d, gad);
            gbc = _mm256_fmadd_ps (gb, c, gbc);
        }

        _mm256_storeu_ps (sums[0] + k, _mm256_sub_ps (hac, hbd));
        _mm256_storeu_ps (sums[1] + k, _mm256_add_ps (had, hbc));
        _mm256_storeu_ps (sums[2] + k, _mm256_sub_ps (gac, gbd));
        _mm256_storeu_ps (sums[3] + k, _mm256_add_ps (gad, gbc));
    }

    float* rest[] = { sums[0] + k, sums[1] + k, sums[2] + k, sums[3] + k };
    multiplyAddPartitions (hr + k, hi + k, xr + k, xi + k, stride, partitions, rest[0], rest[1], size - k);
    multiplyAddPartitions (gr + k, gi + k, xr + k, xi + k, stride, partitions, rest[2], rest[3], size - k);
}

/** out[i] = the taps against recent[i ..], fused in tap order, one output a lane. */
SUVEL_AVX2_TARGET inline void directConvolution (const float* taps, int numTaps, const float* recent, float* out, int count) noexcept
{
    int i = 0;

    for (; i + 32 <= count; i += 32)
    {
        const float* x = recent + i;
        __m256 s0 = _mm256_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;

        for (int j = 0; j < numTaps; ++j)
        {
            const __m256 h = _mm256_set1_ps (taps[j]);
            s0 = _mm256_fmadd_ps (h, _mm256_loadu_ps (x + j), s0);
            s1 = _mm256_fmadd_ps (h, _mm256_loadu_ps (x + j + 8), s1);
            s2 = _mm256_fmadd_ps (h, _mm256_loadu_ps (x + j + 16), s2);
            s3 = _mm256_fmadd_ps (h, _mm256_loadu_ps (x + j + 24), s3);
        }

        _mm256_storeu_ps (out + i, s0);
        _mm256_storeu_ps (out + i + 8, s1);
        _mm256_storeu_ps (out + i + 16, s2);
        _mm256_storeu_ps (out + i + 24, s3);
    }

    for (; i + 8 <= count; i += 8)
    {
        const float* x = recent + i;
        __m256 s = _mm256_setzero_ps();

        for (int j = 0; j < numTaps; ++j)
            s = _mm256_fmadd_ps (_mm256_set1_ps (taps[j]), _mm256_loadu_ps (x + j), s);

        _mm256_storeu_ps (out + i, s);
    }

    for (; i < count; ++i)
    {
        const float* x = recent + i;
        float s = 0.0f;

        for (int j = 0; j < numTaps; ++j)
            s = __builtin_fmaf (taps[j], x[j], s);

        out[i] = s;
    }
}

/** directConvolution of two tap sets (h, g) against the same recent samples, each output as that
    gives it, each sample loaded once for both. */
SUVEL_AVX2_TARGET inline void directConvolutionPair (const float* h, const float* g, int numTaps, const float* recent, float* outH,
                                                     float* outG, int count) noexcept
{
    int i = 0;

    for (; i + 32 <= count; i += 32)
    {
        const float* x = recent + i;
        __m256 h0 = _mm256_setzero_ps(), h1 = h0, h2 = h0, h3 = h0, g0 = h0, g1 = h0, g2 = h0, g3 = h0;

        for (int j = 0; j < numTaps; ++j)
        {
            const __m256 a = _mm256_set1_ps (h[j]), b = _mm256_set1_ps (g[j]);
            const __m256 x0 = held (_mm256_loadu_ps (x + j)), x1 = held (_mm256_loadu_ps (x + j + 8));
            const __m256 x2 = held (_mm256_loadu_ps (x + j + 16)), x3 = held (_mm256_loadu_ps (x + j + 24));
            h0 = _mm256_fmadd_ps (a, x0, h0);
            h1 = _mm256_fmadd_ps (a, x1, h1);
            h2 = _mm256_fmadd_ps (a, x2, h2);
            h3 = _mm256_fmadd_ps (a, x3, h3);
            g0 = _mm256_fmadd_ps (b, x0, g0);
            g1 = _mm256_fmadd_ps (b, x1, g1);
            g2 = _mm256_fmadd_ps (b, x2, g2);
            g3 = _mm256_fmadd_ps (b, x3, g3);
        }

        _mm256_storeu_ps (outH + i, h0);
        _mm256_storeu_ps (outH + i + 8, h1);
        _mm256_storeu_ps (outH + i + 16, h2);
        _mm256_storeu_ps (outH + i + 24, h3);
        _mm256_storeu_ps (outG + i, g0);
        _mm256_storeu_ps (outG + i + 8, g1);
        _mm256_storeu_ps (outG + i + 16, g2);
        _mm256_storeu_ps (outG + i + 24, g3);
    }

    directConvolution (h, numTaps, recent + i, outH + i, count - i);
    directConvolution (g, numTaps, recent + i, outG + i, count - i);
}

/** Four complex values times four twiddles from a wide table block (real parts, then imaginary
    parts signed as the plain table's); the conjugates when `flip` is -0. */
SUVEL_AVX2_EXACT_TARGET inline __m256 multiplyByTwiddles (__m256 x, const float* block, __m256 flip) noexcept
{
    const __m256 swapped = _mm256_permute_ps (x, _MM_SHUFFLE (2, 3, 0, 1));
    return _mm256_add_ps (_mm256_mul_ps (x, _mm256_loadu_ps (block)),
                          _mm256_mul_ps (swapped, _mm256_xor_ps (_mm256_loadu_ps (block + 8), flip)));
}

/** The plain radix4Pass four butterflies at a time, for `quarter` a multiple of 4, reading a wide
    table: for each four butterflies and each of their three twiddles, the plain table's two pair
    blocks' real parts, then their imaginary parts (wideTwiddleFloatsPerQuad floats). The same
    operations lane by lane, unfused, so the values are the plain pass's exactly. */
constexpr int wideTwiddleFloatsPerQuad = 48;

SUVEL_AVX2_EXACT_TARGET inline void radix4Pass (float* values, int size, int quarter, const float* twiddles, bool inverse) noexcept
{
    const __m256 turn = inverse ? _mm256_setr_ps (-0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f)
                                : _mm256_setr_ps (0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f);
    const __m256 flip = inverse ? _mm256_set1_ps (-0.0f) : _mm256_setzero_ps();

    for (int s = 0; s < size; s += 4 * quarter)
    {
        float* x = values + 2 * s;
        const float* block = twiddles;

        for (int k = 0; k < quarter; k += 4, block += wideTwiddleFloatsPerQuad)
        {
            float* x0 = x + 2 * k;
            float* x1 = x0 + 2 * quarter;
            float* x2 = x1 + 2 * quarter;
            float* x3 = x2 + 2 * quarter;
            const __m256 a = _mm256_loadu_ps (x0);
            const __m256 t1 = multiplyByTwiddles (_mm256_loadu_ps (x1), block, flip);
            const __m256 t2 = multiplyByTwiddles (_mm256_loadu_ps (x2), block + 16, flip);
            const __m256 t3 = multiplyByTwiddles (_mm256_loadu_ps (x3), block + 32, flip);
            const __m256 y0 = _mm256_add_ps (a, t1), y1 = _mm256_sub_ps (a, t1);
            const __m256 p = _mm256_add_ps (t2, t3), q = _mm256_sub_ps (t2, t3);
            const __m256 m = _mm256_xor_ps (_mm256_permute_ps (q, _MM_SHUFFLE (2, 3, 0, 1)), turn);
            _mm256_storeu_ps (x0, _mm256_add_ps (y0, p));
            _mm256_storeu_ps (x2, _mm256_sub_ps (y0, p));
            _mm256_storeu_ps (x1, _mm256_add_ps (y1, m));
            _mm256_storeu_ps (x3, _mm256_sub_ps (y1, m));
        }
    }
}

/** The plain radix4PassTransposed four butterflies at a time, reading a wide table as radix4Pass
    does: the same operations lane by lane, so the values are the plain pass's exactly. */
SUVEL_AVX2_EXACT_TARGET inline void radix4PassTransposed (float* values, int size, int quarter, const float* twiddles) noexcept
{
    const __m256 turn = _mm256_setr_ps (0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f);
    const __m256 flip = _mm256_setzero_ps();

    for (int s = 0; s < size; s += 4 * quarter)
    {
        float* x = values + 2 * s;
        const float* block = twiddles;

        for (int k = 0; k < quarter; k += 4, block += wideTwiddleFloatsPerQuad)
        {
            float* x0 = x + 2 * k;
            float* x1 = x0 + 2 * quarter;
            float* x2 = x1 + 2 * quarter;
            float* x3 = x2 + 2 * quarter;
            const __m256 v0 = _mm256_loadu_ps (x0), v1 = _mm256_loadu_ps (x1);
            const __m256 v2 = _mm256_loadu_ps (x2), v3 = _mm256_loadu_ps (x3);
            const __m256 a = _mm256_add_ps (v0, v2), b = _mm256_sub_ps (v0, v2);
            const __m256 c = _mm256_add_ps (v1, v3), d = _mm256_sub_ps (v1, v3);
            const __m256 m = _mm256_xor_ps (_mm256_permute_ps (d, _MM_SHUFFLE (2, 3, 0, 1)), turn); // -i d
            _mm256_storeu_ps (x0, _mm256_add_ps (a, c));
            _mm256_storeu_ps (x1, multiplyByTwiddles (_mm256_sub_ps (a, c), block, flip));
            _mm256_storeu_ps (x2, multiplyByTwiddles (_mm256_add_ps (b, m), block + 16, flip));
            _mm256_storeu_ps (x3, multiplyByTwiddles (_mm256_sub_ps (b, m), block + 32, flip));
        }
    }
}

/** The 4 x 4 transpose of complex values: four butterflies' values, one butterfly a register, to
    one value of each butterfly a register, and back. */
SUVEL_AVX2_EXACT_TARGET inline void transposeComplex (__m256& r0, __m256& r1, __m256& r2, __m256& r3) noexcept
{
    const __m256d t0 = _mm256_castps_pd (_mm256_permute2f128_ps (r0, r2, 0x20));
    const __m256d t1 = _mm256_castps_pd (_mm256_permute2f128_ps (r0, r2, 0x31));
    const __m256d t2 = _mm256_castps_pd (_mm256_permute2f128_ps (r1, r3, 0x20));
    const __m256d t3 = _mm256_castps_pd (_mm256_permute2f128_ps (r1, r3, 0x31));
    r0 = _mm256_castpd_ps (_mm256_unpacklo_pd (t0, t2));
    r1 = _mm256_castpd_ps (_mm256_unpackhi_pd (t0, t2));
    r2 = _mm256_castpd_ps (_mm256_unpacklo_pd (t1, t3));
    r3 = _mm256_castpd_ps (_mm256_unpackhi_pd (t1, t3));
}

/** The plain radix4FirstPass four butterflies at a time, the same operations lane by lane. */
SUVEL_AVX2_EXACT_TARGET inline void radix4FirstPass (float* values, int size, bool inverse) noexcept
{
    const __m256 turn = inverse ? _mm256_setr_ps (-0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f)
                                : _mm256_setr_ps (0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f);
    int s = 0;

    for (; s + 16 <= size; s += 16)
    {
        float* x = values + 2 * s;
        __m256 x0 = _mm256_loadu_ps (x), x1 = _mm256_loadu_ps (x + 8), x2 = _mm256_loadu_ps (x + 16), x3 = _mm256_loadu_ps (x + 24);
        transposeComplex (x0, x1, x2, x3);
        const __m256 y0 = _mm256_add_ps (x0, x1), y1 = _mm256_sub_ps (x0, x1);
        const __m256 p = _mm256_add_ps (x2, x3), q = _mm256_sub_ps (x2, x3);
        const __m256 m = _mm256_xor_ps (_mm256_permute_ps (q, _MM_SHUFFLE (2, 3, 0, 1)), turn);
        __m256 z0 = _mm256_add_ps (y0, p), z1 = _mm256_add_ps (y1, m), z2 = _mm256_sub_ps (y0, p), z3 = _mm256_sub_ps (y1, m);
        transposeComplex (z0, z1, z2, z3);
        _mm256_storeu_ps (x, z0);
        _mm256_storeu_ps (x + 8, z1);
        _mm256_storeu_ps (x + 16, z2);
        _mm256_storeu_ps (x + 24, z3);
    }

    if (s < size)
        scalar::radix4FirstPass (values + 2 * s, size - s, inverse);
}

/** The plain radix4LastPass four butterflies at a time, the same operations lane by lane. */
SUVEL_AVX2_EXACT_TARGET inline void radix4LastPass (float* values, int size) noexcept
{
    const __m256 turn = _mm256_setr_ps (0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f);
    int s = 0;

    for (; s + 16 <= size; s += 16)
    {
        float* x = values + 2 * s;
        __m256 x0 = _mm256_loadu_ps (x), x1 = _mm256_loadu_ps (x + 8), x2 = _mm256_loadu_ps (x + 16), x3 = _mm256_loadu_ps (x + 24);
        transposeComplex (x0, x1, x2, x3);
        const __m256 a = _mm256_add_ps (x0, x2), b = _mm256_sub_ps (x0, x2);
        const __m256 c = _mm256_add_ps (x1, x3), d = _mm256_sub_ps (x1, x3);
        const __m256 m = _mm256_xor_ps (_mm256_permute_ps (d, _MM_SHUFFLE (2, 3, 0, 1)), turn); // -i d
        __m256 z0 = _mm256_add_ps (a, c), z1 = _mm256_sub_ps (a, c), z2 = _mm256_add_ps (b, m), z3 = _mm256_sub_ps (b, m);
        transposeComplex (z0, z1, z2, z3);
        _mm256_storeu_ps (x, z0);
        _mm256_storeu_ps (x + 8, z1);
        _mm256_storeu_ps (x + 16, z2);
        _mm256_storeu_ps (x + 24, z3);
    }

    if (s < size)
        scalar::radix4LastPass (values + 2 * s, size - s);
}

} // namespace suvel::convolutionkernels::avx2

#endif
