#pragma once

#include <cmath>

// SSE2 is part of every x86-64 processor; elsewhere the vector code falls back to plain loops
// that compute the same values lane by lane.
#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define SUVEL_SSE2 1
#else
 #define SUVEL_SSE2 0
#endif

namespace suvel::simd
{

/*  Two values side by side, the left channel's first: the arithmetic of a stereo pair in one
    instruction where SSE2 exists (every x86-64), and two plain values elsewhere. Every operation
    acts on each value alone and rounds as the scalar operation does, so code written on pairs gives
    each channel exactly what the same code on one channel gives. */

#if SUVEL_SSE2

struct FloatPair
{
    __m128 v; // the pair in the two low lanes
};

struct DoublePair
{
    __m128d v;
};

/** p[0] and p[1]. */
inline FloatPair loadPair (const float* p) noexcept
{
    return { _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p)) }; // __m64 may alias the floats
}

inline void storePair (float* p, FloatPair x) noexcept
{
    _mm_storel_pi (reinterpret_cast<__m64*> (p), x.v);
}

inline FloatPair bothFloats (float x) noexcept { return { _mm_set1_ps (x) }; }
inline FloatPair makeFloats (float left, float right) noexcept { return { _mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right)) }; }
inline DoublePair bothDoubles (double x) noexcept { return { _mm_set1_pd (x) }; }
inline DoublePair makeDoubles (double left, double right) noexcept { return { _mm_set_pd (right, left) }; }

inline DoublePair loadDoubles (const double* p) noexcept { return { _mm_loadu_pd (p) }; }
inline void storeDoubles (double* p, DoublePair x) noexcept { _mm_storeu_pd (p, x.v); }

inline float left (FloatPair x) noexcept { return _mm_cvtss_f32 (x.v); }
inline float right (FloatPair x) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (x.v, x.v, _MM_SHUFFLE (1, 1, 1, 1))); }
inline double left (DoublePair x) noexcept { return _mm_cvtsd_f64 (x.v); }
inline double right (DoublePair x) noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (x.v, x.v)); }

inline DoublePair widen (FloatPair x) noexcept { return { _mm_cvtps_pd (x.v) }; }
inline FloatPair narrow (DoublePair x) noexcept { return { _mm_cvtpd_ps (x.v) }; }

inline FloatPair operator+ (FloatPair a, FloatPair b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
inline FloatPair operator- (FloatPair a, FloatPair b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
inline FloatPair operator* (FloatPair a, FloatPair b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
inline FloatPair operator/ (FloatPair a, FloatPair b) noexcept { return { _mm_div_ps (a.v, b.v) }; }

inline DoublePair operator+ (DoublePair a, DoublePair b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
inline DoublePair operator- (DoublePair a, DoublePair b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
inline DoublePair operator* (DoublePair a, DoublePair b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
inline DoublePair operator/ (DoublePair a, DoublePair b) noexcept { return { _mm_div_pd (a.v, b.v) }; }

/** Whether |x| > limit, for each value. */
inline void magnitudeAbove (DoublePair x, double limit, bool& leftAbove, bool& rightAbove) noexcept
{
    const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), x.v);
    const int mask = _mm_movemask_pd (_mm_cmpgt_pd (magnitude, _mm_set1_pd (limit)));
    leftAbove = (mask & 1) != 0;
    rightAbove = (mask & 2) != 0;
}

#else

struct FloatPair
{
    float l, r;
};

struct DoublePair
{
    double l, r;
};

inline FloatPair loadPair (const float* p) noexcept { return { p[0], p[1] }; }
inline void storePair (float* p, FloatPair x) noexcept { p[0] = x.l; p[1] = x.r; }

inline FloatPair bothFloats (float x) noexcept { return { x, x }; }
inline FloatPair makeFloats (float left, float right) noexcept { return { left, right }; }
inline DoublePair bothDoubles (double x) noexcept { return { x, x }; }
inline DoublePair makeDoubles (double left, double right) noexcept { return { left, right }; }

inline DoublePair loadDoubles (const double* p) noexcept { return { p[0], p[1] }; }
inline void storeDoubles (double* p, DoublePair x) noexcept { p[0] = x.l; p[1] = x.r; }

inline float left (FloatPair x) noexcept { return x.l; }
inline float right (FloatPair x) noexcept { return x.r; }
inline double left (DoublePair x) noexcept { return x.l; }
inline double right (DoublePair x) noexcept { return x.r; }

inline DoublePair widen (FloatPair x) noexcept { return { (double) x.l, (double) x.r }; }
inline FloatPair narrow (DoublePair x) noexcept { return { (float) x.l, (float) x.r }; }

inline FloatPair operator+ (FloatPair a, FloatPair b) noexcept { return { a.l + b.l, a.r + b.r }; }
inline FloatPair operator- (FloatPair a, FloatPair b) noexcept { return { a.l - b.l, a.r - b.r }; }
inline FloatPair operator* (FloatPair a, FloatPair b) noexcept { return { a.l * b.l, a.r * b.r }; }
inline FloatPair operator/ (FloatPair a, FloatPair b) noexcept { return { a.l / b.l, a.r / b.r }; }

inline DoublePair operator+ (DoublePair a, DoublePair b) noexcept { return { a.l + b.l, a.r + b.r }; }
inline DoublePair operator- (DoublePair a, DoublePair b) noexcept { return { a.l - b.l, a.r - b.r }; }
inline DoublePair operator* (DoublePair a, DoublePair b) noexcept { return { a.l * b.l, a.r * b.r }; }
inline DoublePair operator/ (DoublePair a, DoublePair b) noexcept { return { a.l / b.l, a.r / b.r }; }

inline void magnitudeAbove (DoublePair x, double limit, bool& leftAbove, bool& rightAbove) noexcept
{
    leftAbove = std::abs (x.l) > limit;
    rightAbove = std::abs (x.r) > limit;
}

#endif

/** Sample i of two channels kept apart (planar), as a pair, and back. */
inline FloatPair loadSides (const float* left, const float* right, int i) noexcept { return makeFloats (left[i], right[i]); }

inline void storeSides (float* left, float* right, int i, FloatPair x) noexcept
{
    left[i] = simd::left (x);
    right[i] = simd::right (x);
}

/** The largest |x[i]| of n values, or `floor` where that is larger; NaNs are passed over, as
    std::max (peak, std::abs (x)) passes them over. Four values at a time where SSE2 exists. */
inline float largestMagnitude (const float* x, int n, float floor) noexcept
{
    int i = 0;
    float peak = floor;

#if SUVEL_SSE2
    if (n >= 4)
    {
        // max (v, acc) keeps acc where v is a NaN; the largest of a set of numbers does not depend
        // on the order in which they are compared.
        const __m128 magnitudeMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        __m128 acc = _mm_set1_ps (peak);

        for (; i + 4 <= n; i += 4)
            acc = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (x + i), magnitudeMask), acc);

        alignas (16) float lanes[4];
        _mm_store_ps (lanes, acc);

        for (float lane : lanes)
            peak = peak < lane ? lane : peak;
    }
#endif

    for (; i < n; ++i)
    {
        const float magnitude = std::abs (x[i]);
        peak = peak < magnitude ? magnitude : peak;
    }

    return peak;
}

} // namespace suvel::simd
