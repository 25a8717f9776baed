#pragma once

// tanh and its antiderivative log cosh for the amplifier's shapers, two values at a time. With
// SSE2 both lanes run in one register through a polynomial exponential and logarithm accurate to a
// few units in the last place of a double; without it the library functions do the same work.

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define SUVEL_TANH_MATH_SSE2 1
#else
 #define SUVEL_TANH_MATH_SSE2 0
#endif

namespace suvel::tanhMath
{

constexpr double ln2 = 0.69314718055994530942;

#if SUVEL_TANH_MATH_SSE2

/** exp (x) for x in [-40, 0]: x = k ln2 + r with |r| <= ln2 / 2, a degree-13 Taylor polynomial for
    exp (r) (truncation below 1e-17) and the exponent k put in directly. */
inline __m128d expNonPositive (__m128d x) noexcept
{
    const __m128i k = _mm_cvtpd_epi32 (_mm_mul_pd (x, _mm_set1_pd (1.4426950408889634)));
    const __m128d kd = _mm_cvtepi32_pd (k);
    __m128d r = _mm_sub_pd (x, _mm_mul_pd (kd, _mm_set1_pd (6.93147180369123816490e-01)));
    r = _mm_sub_pd (r, _mm_mul_pd (kd, _mm_set1_pd (1.90821492927058770002e-10)));

    // 1 + r + r^2/2! + ... + r^13/13!, evaluated in Estrin's scheme: independent pairs of terms
    // combined by powers of r, a short dependency chain instead of thirteen Horner steps.
    auto term = [r] (double low, double high) { return _mm_add_pd (_mm_set1_pd (low), _mm_mul_pd (_mm_set1_pd (high), r)); };
    const __m128d r2 = _mm_mul_pd (r, r), r4 = _mm_mul_pd (r2, r2), r8 = _mm_mul_pd (r4, r4);
    const __m128d p01 = term (1.0, 1.0), p23 = term (1.0 / 2.0, 1.0 / 6.0);
    const __m128d p45 = term (1.0 / 24.0, 1.0 / 120.0), p67 = term (1.0 / 720.0, 1.0 / 5040.0);
    const __m128d p89 = term (1.0 / 40320.0, 1.0 / 362880.0), p1011 = term (1.0 / 3628800.0, 1.0 / 39916800.0);
    const __m128d p1213 = term (1.0 / 479001600.0, 1.0 / 6227020800.0);
    const __m128d low = _mm_add_pd (p01, _mm_mul_pd (r2, p23));
    const __m128d middle = _mm_add_pd (p45, _mm_mul_pd (r2, p67));
    const __m128d high = _mm_add_pd (_mm_add_pd (p89, _mm_mul_pd (r2, p1011)), _mm_mul_pd (r4, p1213));
    const __m128d p = _mm_add_pd (_mm_add_pd (low, _mm_mul_pd (r4, middle)), _mm_mul_pd (r8, high));

    // 2^k from its exponent bits; k lies in -58 .. 0, so 2^k is a normal number.
    const __m128i biased = _mm_add_epi32 (k, _mm_set1_epi32 (1023));
    const __m128i scale = _mm_slli_epi64 (_mm_unpacklo_epi32 (biased, _mm_setzero_si128()), 52);
    return _mm_mul_pd (p, _mm_castsi128_pd (scale));
}

/** log (1 + t) for t in [0, 1]: m = 1 + t, halved above sqrt 2, then 2 atanh ((m - 1) / (m + 1))
    as a series in s^2 <= 0.0295 (twelve terms, truncation below 1e-17). */
inline __m128d log1pUnit (__m128d t) noexcept
{
    const __m128d one = _mm_set1_pd (1.0);
    __m128d m = _mm_add_pd (one, t);
    const __m128d upper = _mm_cmpgt_pd (m, _mm_set1_pd (1.4142135623730951));
    m = _mm_or_pd (_mm_and_pd (upper, _mm_mul_pd (m, _mm_set1_pd (0.5))), _mm_andnot_pd (upper, m));
    const __m128d s = _mm_div_pd (_mm_sub_pd (m, one), _mm_add_pd (m, one));
    // 1 + z/3 + z^2/5 + ... + z^11/23 in Estrin's scheme.
    const __m128d z = _mm_mul_pd (s, s), z2 = _mm_mul_pd (z, z), z4 = _mm_mul_pd (z2, z2), z8 = _mm_mul_pd (z4, z4);
    auto term = [z] (double low, double high) { return _mm_add_pd (_mm_set1_pd (low), _mm_mul_pd (_mm_set1_pd (high), z)); };
    const __m128d q01 = term (1.0, 1.0 / 3.0), q23 = term (1.0 / 5.0, 1.0 / 7.0);
    const __m128d q45 = term (1.0 / 9.0, 1.0 / 11.0), q67 = term (1.0 / 13.0, 1.0 / 15.0);
    const __m128d q89 = term (1.0 / 17.0, 1.0 / 19.0), q1011 = term (1.0 / 21.0, 1.0 / 23.0);
    const __m128d low = _mm_add_pd (q01, _mm_mul_pd (z2, q23));
    const __m128d middle = _mm_add_pd (q45, _mm_mul_pd (z2, q67));
    const __m128d high = _mm_add_pd (q89, _mm_mul_pd (z2, q1011));
    const __m128d p = _mm_add_pd (_mm_add_pd (low, _mm_mul_pd (z4, middle)), _mm_mul_pd (z8, high));

    const __m128d logM = _mm_mul_pd (_mm_add_pd (s, s), p);
    return _mm_add_pd (logM, _mm_and_pd (upper, _mm_set1_pd (ln2)));
}

/** log cosh of both lanes, written as |u| + log1p (exp (-2|u|)) - ln 2 so that it cannot overflow.
    From |u| = 20 on the logarithm is below half an ulp of |u| and the sum is |u| - ln 2. */
inline void logCosh2 (const double* u, double* out) noexcept
{
    const __m128d a = _mm_andnot_pd (_mm_set1_pd (-0.0), _mm_loadu_pd (u));
    const __m128d limit = _mm_set1_pd (20.0);
    const __m128d t = expNonPositive (_mm_mul_pd (_mm_set1_pd (-2.0), _mm_min_pd (a, limit)));
    const __m128d near = _mm_add_pd (a, log1pUnit (t));
    const __m128d far = _mm_cmpge_pd (a, limit);
    const __m128d sum = _mm_or_pd (_mm_and_pd (far, a), _mm_andnot_pd (far, near));
    _mm_storeu_pd (out, _mm_sub_pd (sum, _mm_set1_pd (ln2)));
}

/** tanh of two floats in place, through (1 - t) / (1 + t) with t = exp (-2|x|) in double, which
    rounds to the float nearest tanh; below 1e-4 the cubic term of the series is exact enough, and
    above 20 the result is +-1. */
inline void tanh2 (float* x) noexcept
{
    auto* pair = reinterpret_cast<__m64*> (x); // __m64 may alias the floats
    __m128d d = _mm_cvtps_pd (_mm_loadl_pi (_mm_setzero_ps(), pair));
    const __m128d signBit = _mm_set1_pd (-0.0);
    const __m128d sign = _mm_and_pd (d, signBit);
    const __m128d a = _mm_andnot_pd (signBit, d);
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d t = expNonPositive (_mm_mul_pd (_mm_set1_pd (-2.0), _mm_min_pd (a, _mm_set1_pd (20.0))));
    __m128d r = _mm_div_pd (_mm_sub_pd (one, t), _mm_add_pd (one, t));
    const __m128d small = _mm_cmplt_pd (a, _mm_set1_pd (1.0e-4));
    const __m128d series = _mm_sub_pd (a, _mm_div_pd (_mm_mul_pd (_mm_mul_pd (a, a), a), _mm_set1_pd (3.0)));
    r = _mm_or_pd (_mm_and_pd (small, series), _mm_andnot_pd (small, r));
    const __m128d saturated = _mm_cmpgt_pd (a, _mm_set1_pd (20.0));
    r = _mm_or_pd (_mm_and_pd (saturated, one), _mm_andnot_pd (saturated, r));
    _mm_storel_pi (pair, _mm_cvtpd_ps (_mm_or_pd (r, sign)));
}

#else

inline void logCosh2 (const double* u, double* out) noexcept
{
    for (int i = 0; i < 2; ++i)
    {
        const double a = std::abs (u[i]);
        out[i] = a >= 20.0 ? a - ln2 : a + std::log1p (std::exp (-2.0 * a)) - ln2;
    }
}

inline void tanh2 (float* x) noexcept
{
    for (int i = 0; i < 2; ++i)
        x[i] = std::tanh (x[i]);
}

#endif

} // namespace suvel::tanhMath
