#pragma once

// SSE2, which every x86-64 processor has.
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
 #include <emmintrin.h>
 #define SUVEL_CAPTURE_SSE2 1
#else
 #define SUVEL_CAPTURE_SSE2 0
#endif

#if SUVEL_CAPTURE_SSE2

namespace suvel::capturevectors
{

/** The capture kernels' operations on four lanes, each lane as Scalar computes it; a comparison
    gives a lane of all ones or all zeros. */
struct Sse2
{
    using Reg = __m128;
    static constexpr int width = 4;

    static Reg load (const float* p) noexcept { return _mm_loadu_ps (p); }
    static void store (float* p, Reg a) noexcept { _mm_storeu_ps (p, a); }
    static Reg set1 (float v) noexcept { return _mm_set1_ps (v); }
    static Reg add (Reg a, Reg b) noexcept { return _mm_add_ps (a, b); }
    static Reg mul (Reg a, Reg b) noexcept { return _mm_mul_ps (a, b); }
    static Reg div (Reg a, Reg b) noexcept { return _mm_div_ps (a, b); }
    static Reg mulAdd (Reg a, Reg b, Reg c) noexcept { return _mm_add_ps (_mm_mul_ps (a, b), c); }
    static Reg min (Reg a, Reg b) noexcept { return _mm_min_ps (a, b); }
    static Reg max (Reg a, Reg b) noexcept { return _mm_max_ps (a, b); }
    static Reg greater (Reg a, Reg b) noexcept { return _mm_cmpgt_ps (a, b); }
    static Reg magnitude (Reg a) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), a); }
    static Reg unitWithSignOf (Reg a) noexcept { return _mm_or_ps (_mm_and_ps (a, _mm_set1_ps (-0.0f)), _mm_set1_ps (1.0f)); }
    static Reg select (Reg mask, Reg a, Reg b) noexcept { return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b)); }
};

} // namespace suvel::capturevectors

#endif
