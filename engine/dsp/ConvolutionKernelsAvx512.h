#pragma once

#include "engine/dsp/ConvolutionKernelsAvx2.h"
#include "engine/dsp/ConvolutionKernelsSse2.h"

// The convolution's loops on AVX-512, used only while widestVectorsInUse() (see ConvolutionKernels.h),
// in glibc builds for x86-64 as the amplifier's AVX-512 code (elsewhere the AVX2 ones stay). Each gives
// its AVX2 twin's values to the bit: the same operations per element, sixteen floats a vector, and the
// rest of a loop handed to the twin.
#if SUVEL_AVX2_KERNELS && SUVEL_SSE2 && defined(__GLIBC__) && defined(__x86_64__)
 #define SUVEL_AVX512_KERNELS 1
 #define SUVEL_AVX512_LOOPS_TARGET __attribute__ ((target ("avx512f,avx512dq,avx2,fma")))
 // AVX-512 brings fused multiply-adds with it: the transforms' products stay rounded on their own,
 // as in the AVX2 passes. GCC fuses across the intrinsics unless told not to; Clang fuses only
 // within one expression, which the intrinsics' bodies are not.
 #if defined(__clang__)
  #define SUVEL_AVX512_EXACT_TARGET __attribute__ ((target ("avx512f,avx512dq,avx2")))
 #else
  #define SUVEL_AVX512_EXACT_TARGET __attribute__ ((target ("avx512f,avx512dq,avx2"), optimize ("fp-contract=off")))
 #endif
#else
 #define SUVEL_AVX512_KERNELS 0
#endif

#if SUVEL_AVX512_KERNELS

namespace suvel::convolutionkernels::avx512
{

/** avx2::held for 512-bit registers. */
SUVEL_AVX512_LOOPS_TARGET inline __m512 held (__m512 value) noexcept
{
    asm ("" : "+v" (value));
    return value;
}

/** avx2::multiplyAddPartitions, thirty-two bins at a time. */
SUVEL_AVX512_LOOPS_TARGET inline void multiplyAddPartitions (const float* __restrict hr, const float* __restrict hi,
                                                       const float* __restrict xr, const float* __restrict xi, int stride,
                                                       int partitions, float* __restrict sumReal,
                                                       float* __restrict sumImaginary, int size) noexcept
{
    int k = 0;

    for (; k + 32 <= size; k += 32)
    {
        __m512 ac0 = _mm512_setzero_ps(), bd0 = ac0, ad0 = ac0, bc0 = ac0, ac1 = ac0, bd1 = ac0, ad1 = ac0, bc1 = ac0;

        for (int p = 0, at = k; p < partitions; ++p, at += stride)
        {
            const __m512 a0 = held (_mm512_loadu_ps (hr + at)), b0 = held (_mm512_loadu_ps (hi + at));
            const __m512 c0 = held (_mm512_loadu_ps (xr + at)), d0 = held (_mm512_loadu_ps (xi + at));
            const __m512 a1 = held (_mm512_loadu_ps (hr + at + 16)), b1 = held (_mm512_loadu_ps (hi + at + 16));
            const __m512 c1 = held (_mm512_loadu_ps (xr + at + 16)), d1 = held (_mm512_loadu_ps (xi + at + 16));
            ac0 = _mm512_fmadd_ps (a0, c0, ac0);
            bd0 = _mm512_fmadd_ps (b0, d0, bd0);
            ad0 = _mm512_fmadd_ps (a0, d0, ad0);
            bc0 = _mm512_fmadd_ps (b0, c0, bc0);
            ac1 = _mm512_fmadd_ps (a1, c1, ac1);
            bd1 = _mm512_fmadd_ps (b1, d1, bd1);
            ad1 = _mm512_fmadd_ps (a1, d1, ad1);
            bc1 = _mm512_fmadd_ps (b1, c1, bc1);
        }

        _mm512_storeu_ps (sumReal + k, _mm512_sub_ps (ac0, bd0));
        _mm512_storeu_ps (sumImaginary + k, _mm512_add_ps (ad0, bc0));
        _mm512_storeu_ps (sumReal + k + 16, _mm512_sub_ps (ac1, bd1));
        _mm512_storeu_ps (sumImaginary + k + 16, _mm512_add_ps (ad1, bc1));
    }

    avx2::multiplyAddPartitions (hr + k, hi + k, xr + k, xi + k, stride, partitions, sumReal + k, sumImaginary + k, size - k);
}

/** avx2::multiplyAddPartitionsPair, sixteen bins at a time. */
SUVEL_AVX512_LOOPS_TARGET inline void multiplyAddPartitionsPair (const float* __restrict hr, const float* __restrict hi,
                                                           const float* __restrict gr, const float* __restrict gi,
                                                           const float* __restrict xr, const float* __restrict xi, int stride,
                                                           int partitions, float* const* sums, int size) noexcept
{
    int k = 0;

    for (; k + 16 <= size; k += 16)
    {
        __m512 hac = _mm512_setzero_ps(), hbd = hac, had = hac, hbc = hac, gac = hac, gbd = hac, gad = hac, gbc = hac;

        for (int p = 0, at = k; p < partitions; ++p, at += stride)
        {
            const __m512 c = held (_mm512_loadu_ps (xr + at)), d = held (_mm512_loadu_ps (xi + at));
            const __m512 ha = held (_mm512_loadu_ps (hr + at)), hb = held (_mm512_loadu_ps (hi + at));
            const __m512 ga = held (_mm512_loadu_ps (gr + at)), gb = held (_mm512_loadu_ps (gi + at));
            hac = _mm512_fmadd_ps (ha, c, hac);
            hbd = _mm512_fmadd_ps (hb, d, hbd);
            had = _mm512_fmadd_ps (ha, d, had);
            hbc = _mm512_fmadd_ps (hb, c, hbc);
            gac = _mm512_fmadd_ps (ga, c, gac);
            gbd = _mm512_fmadd_ps (gb, d, gbd);
            gad = _mm512_fmadd_ps (ga, d, gad);
            gbc = _mm512_fmadd_ps (gb, c, gbc);
        }

        _mm512_storeu_ps (sums[0] + k, _mm512_sub_ps (hac, hbd));
        _mm512_storeu_ps (sums[1] + k, _mm512_add_ps (had, hbc));
        _mm512_storeu_ps (sums[2] + k, _mm512_sub_ps (gac, gbd));
        _mm512_storeu_ps (sums[3] + k, _mm512_add_ps (gad, gbc));
    }

    float* const rest[] = { sums[0] + k, sums[1] + k, sums[2] + k, sums[3] + k };
    avx2::multiplyAddPartitionsPair (hr + k, hi + k, gr + k, gi + k, xr + k, xi + k, stride, partitions, rest, size - k);
}

/** avx2::directConvolution, sixty-four outputs at a time. */
SUVEL_AVX512_LOOPS_TARGET inline void directConvolution (const float* taps, int numTaps, const float* recent, float* out, int count) noexcept
{
    int i = 0;

    for (; i + 64 <= count; i += 64)
    {
        const float* x = recent + i;
        __m512 s0 = _mm512_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;

        for (int j = 0; j < numTaps; ++j)
        {
            const __m512 h = _mm512_set1_ps (taps[j]);
            s0 = _mm512_fmadd_ps (h, _mm512_loadu_ps (x + j), s0);
            s1 = _mm512_fmadd_ps (h, _mm512_loadu_ps (x + j + 16), s1);
            s2 = _mm512_fmadd_ps (h, _mm512_loadu_ps (x + j + 32), s2);
            s3 = _mm512_fmadd_ps (h, _mm512_loadu_ps (x + j + 48), s3);
        }

        _mm512_storeu_ps (out + i, s0);
        _mm512_storeu_ps (out + i + 16, s1);
        _mm512_storeu_ps (out + i + 32, s2);
        _mm512_storeu_ps (out + i + 48, s3);
    }

    avx2::directConvolution (taps, numTaps, recent + i, out + i, count - i);
}

/** avx2::directConvolutionPair, sixty-four outputs of each at a time. */
SUVEL_AVX512_LOOPS_TARGET inline void directConvolutionPair (const float* h, const float* g, int numTaps, const float* recent, float* outH,
                                                       float* outG, int count) noexcept
{
    int i = 0;

    for (; i + 64 <= count; i += 64)
    {
        const float* x = recent + i;
        __m512 h0 = _mm512_setzero_ps(), h1 = h0, h2 = h0, h3 = h0, g0 = h0, g1 = h0, g2 = h0, g3 = h0;

        for (int j = 0; j < numTaps; ++j)
        {
            const __m512 a = _mm512_set1_ps (h[j]), b = _mm512_set1_ps (g[j]);
            const __m512 x0 = held (_mm512_loadu_ps (x + j)), x1 = held (_mm512_loadu_ps (x + j + 16));
            const __m512 x2 = held (_mm512_loadu_ps (x + j + 32)), x3 = held (_mm512_loadu_ps (x + j + 48));
            h0 = _mm512_fmadd_ps (a, x0, h0);
            h1 = _mm512_fmadd_ps (a, x1, h1);
            h2 = _mm512_fmadd_ps (a, x2, h2);
            h3 = _mm512_fmadd_ps (a, x3, h3);
            g0 = _mm512_fmadd_ps (b, x0, g0);
            g1 = _mm512_fmadd_ps (b, x1, g1);
            g2 = _mm512_fmadd_ps (b, x2, g2);
            g3 = _mm512_fmadd_ps (b, x3, g3);
        }

        _mm512_storeu_ps (outH + i, h0);
        _mm512_storeu_ps (outH + i + 16, h1);
        _mm512_storeu_ps (outH + i + 32, h2);
        _mm512_storeu_ps (outH + i + 48, h3);
        _mm512_storeu_ps (outG + i, g0);
        _mm512_storeu_ps (outG + i + 16, g1);
        _mm512_storeu_ps (outG + i + 32, g2);
        _mm512_storeu_ps (outG + i + 48, g3);
    }

    avx2::directConvolutionPair (h, g, numTaps, recent + i, outH + i, outG + i, count - i);
}

/** The sign bits that make (re, im) into -i or +i times (im, re): `inverse` gives +i. */
SUVEL_AVX512_EXACT_TARGET inline __m512 quarterTurn (bool inverse) noexcept
{
    return _mm512_castsi512_ps (_mm512_set1_epi64 (inverse ? (long long) 0x80000000LL : (long long) 0x8000000000000000ULL));
}

/** (im, re) from each (re, im). A shuffle, not _mm512_permute_ps, whose undefined pass-through
    GCC 12 takes for an uninitialised read. */
SUVEL_AVX512_EXACT_TARGET inline __m512 swapHalves (__m512 x) noexcept
{
    return _mm512_shuffle_ps (x, x, _MM_SHUFFLE (2, 3, 0, 1));
}

/** avx2::multiplyByTwiddles, eight complex values from an octet block (sixteen real parts, then
    sixteen imaginary parts). */
SUVEL_AVX512_EXACT_TARGET inline __m512 multiplyByTwiddles (__m512 x, const float* block, __m512 flip) noexcept
{
    const __m512 swapped = swapHalves (x);
    return _mm512_add_ps (_mm512_mul_ps (x, _mm512_loadu_ps (block)),
                          _mm512_mul_ps (swapped, _mm512_xor_ps (_mm512_loadu_ps (block + 16), flip)));
}

/** sse2::radix2FirstPass eight butterflies at a time (the same product by a sign, then sum), for
    `size` a multiple of 2. */
SUVEL_AVX512_EXACT_TARGET inline void radix2FirstPass (float* values, int size) noexcept
{
    const __m512 signs = _mm512_setr_ps (1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, -1.0f, -1.0f,
                                         1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, -1.0f, -1.0f);
    int s = 0;

    for (; s + 8 <= size; s += 8)
    {
        const __m512 x = _mm512_loadu_ps (values + 2 * s);
        const __m512 a = _mm512_shuffle_ps (x, x, _MM_SHUFFLE (1, 0, 1, 0));
        const __m512 b = _mm512_shuffle_ps (x, x, _MM_SHUFFLE (3, 2, 3, 2));
        _mm512_storeu_ps (values + 2 * s, _mm512_add_ps (a, _mm512_mul_ps (b, signs)));
    }

    if (s < size)
        sse2::radix2FirstPass (values + 2 * s, size - s);
}

/** Floats of the table per eight butterflies: per twiddle, the plain table's four pair blocks' real
    parts, then their imaginary parts. Twelve a butterfly, as in the other tables. */
constexpr int twiddleFloatsPerOctet = 96;

/** avx2::radix4Pass eight butterflies at a time, for `quarter` a multiple of 8. */
SUVEL_AVX512_EXACT_TARGET inline void radix4Pass (float* values, int size, int quarter, const float* twiddles, bool inverse) noexcept
{
    const __m512 turn = quarterTurn (inverse);
    const __m512 flip = inverse ? _mm512_set1_ps (-0.0f) : _mm512_setzero_ps();

    for (int s = 0; s < size; s += 4 * quarter)
    {
        float* x = values + 2 * s;
        const float* block = twiddles;

        for (int k = 0; k < quarter; k += 8, block += twiddleFloatsPerOctet)
        {
            float* x0 = x + 2 * k;
            float* x1 = x0 + 2 * quarter;
            float* x2 = x1 + 2 * quarter;
            float* x3 = x2 + 2 * quarter;
            const __m512 a = _mm512_loadu_ps (x0);
            const __m512 t1 = multiplyByTwiddles (_mm512_loadu_ps (x1), block, flip);
            const __m512 t2 = multiplyByTwiddles (_mm512_loadu_ps (x2), block + 32, flip);
            const __m512 t3 = multiplyByTwiddles (_mm512_loadu_ps (x3), block + 64, flip);
            const __m512 y0 = _mm512_add_ps (a, t1), y1 = _mm512_sub_ps (a, t1);
            const __m512 p = _mm512_add_ps (t2, t3), q = _mm512_sub_ps (t2, t3);
            const __m512 m = _mm512_xor_ps (swapHalves (q), turn);
            _mm512_storeu_ps (x0, _mm512_add_ps (y0, p));
            _mm512_storeu_ps (x2, _mm512_sub_ps (y0, p));
            _mm512_storeu_ps (x1, _mm512_add_ps (y1, m));
            _mm512_storeu_ps (x3, _mm512_sub_ps (y1, m));
        }
    }
}

/** avx2::radix4PassTransposed eight butterflies at a time, for `quarter` a multiple of 8. */
SUVEL_AVX512_EXACT_TARGET inline void radix4PassTransposed (float* values, int size, int quarter, const float* twiddles) noexcept
{
    const __m512 turn = quarterTurn (false);
    const __m512 flip = _mm512_setzero_ps();

    for (int s = 0; s < size; s += 4 * quarter)
    {
        float* x = values + 2 * s;
        const float* block = twiddles;

        for (int k = 0; k < quarter; k += 8, block += twiddleFloatsPerOctet)
        {
            float* x0 = x + 2 * k;
            float* x1 = x0 + 2 * quarter;
            float* x2 = x1 + 2 * quarter;
            float* x3 = x2 + 2 * quarter;
            const __m512 v0 = _mm512_loadu_ps (x0), v1 = _mm512_loadu_ps (x1);
            const __m512 v2 = _mm512_loadu_ps (x2), v3 = _mm512_loadu_ps (x3);
            const __m512 a = _mm512_add_ps (v0, v2), b = _mm512_sub_ps (v0, v2);
            const __m512 c = _mm512_add_ps (v1, v3), d = _mm512_sub_ps (v1, v3);
            const __m512 m = _mm512_xor_ps (swapHalves (d), turn); // -i d
            _mm512_storeu_ps (x0, _mm512_add_ps (a, c));
            _mm512_storeu_ps (x1, multiplyByTwiddles (_mm512_sub_ps (a, c), block, flip));
            _mm512_storeu_ps (x2, multiplyByTwiddles (_mm512_add_ps (b, m), block + 32, flip));
            _mm512_storeu_ps (x3, multiplyByTwiddles (_mm512_sub_ps (b, m), block + 64, flip));
        }
    }
}

} // namespace suvel::convolutionkernels::avx512

#endif
