#pragma once

#include "engine/dsp/CpuFeatures.h"

// AVX2 with fused multiply-adds, compiled beside the baseline wherever the compiler can and used only
// while wideVectorsInUse() (engine/dsp/VectorPath.h).
#if SUVEL_WIDE_VECTOR_CODE
 #include <immintrin.h>
 #define SUVEL_CAPTURE_AVX2 1
 #define SUVEL_CAPTURE_AVX2_TARGET __attribute__ ((target ("avx2,fma")))
#else
 #define SUVEL_CAPTURE_AVX2 0
#endif

#if SUVEL_CAPTURE_AVX2

namespace suvel::capturevectors
{

/** The capture kernels' operations on eight lanes, each lane as Scalar computes it but for mulAdd,
    which adds the exact product (one rounding, as std::fma), and select, which reads a mask's sign bit
    (a comparison's all-ones or all-zeros lane either way). */
struct Avx2
{
    using Reg = __m256;
    static constexpr int width = 8;

    SUVEL_CAPTURE_AVX2_TARGET static Reg load (const float* p) noexcept { return _mm256_loadu_ps (p); }
    SUVEL_CAPTURE_AVX2_TARGET static void store (float* p, Reg a) noexcept { _mm256_storeu_ps (p, a); }
    SUVEL_CAPTURE_AVX2_TARGET static Reg set1 (float v) noexcept { return _mm256_set1_ps (v); }
    SUVEL_CAPTURE_AVX2_TARGET static Reg add (Reg a, Reg b) noexcept { return _mm256_add_ps (a, b); }
    SUVEL_CAPTURE_AVX2_TARGET static Reg mul (Reg a, Reg b) noexcept { return _mm256_mul_ps (a, b); }
    SUVEL_CAPTURE_AVX2_TARGET static Reg div (Reg a, Reg b) noexcept { return _mm256_div_ps (a, b); }
    SUVEL_CAPTURE_AVX2_TARGET static Reg mulAdd (Reg a, Reg b, Reg c) noexcept { return _mm256_fmadd_ps (a, b, c); }
    SUVEL_CAPTURE_AVX2_TARGET static Reg min (Reg a, Reg b) noexcept { return _mm256_min_ps (a, b); }
    SUVEL_CAPTURE_AVX2_TARGET static Reg max (Reg a, Reg b) noexcept { return _mm256_max_ps (a, b); }
    SUVEL_CAPTURE_AVX2_TARGET static Reg greater (Reg a, Reg b) noexcept { return _mm256_cmp_ps (a, b, _CMP_GT_OQ); }
    SUVEL_CAPTURE_AVX2_TARGET static Reg magnitude (Reg a) noexcept { return _mm256_andnot_ps (_mm256_set1_ps (-0.0f), a); }
    SUVEL_CAPTURE_AVX2_TARGET static Reg unitWithSignOf (Reg a) noexcept
    {
        return _mm256_or_ps (_mm256_and_ps (a, _mm256_set1_ps (-0.0f)), _mm256_set1_ps (1.0f));
    }
    SUVEL_CAPTURE_AVX2_TARGET static Reg select (Reg mask, Reg a, Reg b) noexcept { return _mm256_blendv_ps (b, a, mask); }
};

} // namespace suvel::capturevectors

#endif
