#pragma once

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
#else
 #define SUVEL_AVX2_KERNELS 0
#endif

#if SUVEL_AVX2_KERNELS

namespace suvel::convolutionkernels::avx2
{

/** sum += h * x over `size` bins and the one after them, split complex; each part as
    fma (a, c, -(b d)) or fma (a, d, b c), then added to the sum. */
SUVEL_AVX2_TARGET inline void multiplyAdd (const float* __restrict hr, const float* __restrict hi, const float* __restrict xr,
                                           const float* __restrict xi, float* __restrict sumReal,
                                           float* __restrict sumImaginary, int size) noexcept
{
    int k = 0;

    for (; k + 8 <= size; k += 8)
    {
        const __m256 a = _mm256_loadu_ps (hr + k), b = _mm256_loadu_ps (hi + k);
        const __m256 c = _mm256_loadu_ps (xr + k), d = _mm256_loadu_ps (xi + k);
        const __m256 re = _mm256_fmsub_ps (a, c, _mm256_mul_ps (b, d));
        const __m256 im = _mm256_fmadd_ps (a, d, _mm256_mul_ps (b, c));
        _mm256_storeu_ps (sumReal + k, _mm256_add_ps (_mm256_loadu_ps (sumReal + k), re));
        _mm256_storeu_ps (sumImaginary + k, _mm256_add_ps (_mm256_loadu_ps (sumImaginary + k), im));
    }

    for (; k <= size; ++k)
    {
        sumReal[k] += __builtin_fmaf (hr[k], xr[k], -(hi[k] * xi[k]));
        sumImaginary[k] += __builtin_fmaf (hr[k], xi[k], hi[k] * xr[k]);
    }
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

} // namespace suvel::convolutionkernels::avx2

#endif
