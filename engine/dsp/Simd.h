#pragma once

#include <algorithm>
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

/** A level follower over count values of e, in place: level = c level + (1 - c) e with c = attack
    where e[j] is above the level, else release; each e[j] becomes the level after it. Returns the
    last level. */
inline float followLevelScalar (float* e, int count, float level, float attack, float release) noexcept
{
    for (int j = 0; j < count; ++j)
    {
        const float c = e[j] > level ? attack : release;
        level = c * level + (1.0f - c) * e[j];
        e[j] = level;
    }

    return level;
}

/** followLevel's follower one value at a time, for loops that feed it as their samples come out:
    its recursion then runs beside their arithmetic instead of after it. */
class LevelFollower
{
public:
    LevelFollower (float level, float attack, float release) noexcept
#if SUVEL_SSE2
        : attackKeep (_mm_set_ss (attack)), attackTake (_mm_set_ss (1.0f - attack)),
          releaseKeep (_mm_set_ss (release)), releaseTake (_mm_set_ss (1.0f - release)), now (_mm_set_ss (level))
#else
        : attackKeep (attack), releaseKeep (release), now (level)
#endif
    {
    }

    /** Takes e and gives the level after it. */
    float step (float e) noexcept
    {
#if SUVEL_SSE2
        // Both candidates are computed beside the comparison that picks one: a branch on it would be
        // mispredicted whenever the signal crosses the level, and each sample waits on the one before.
        const __m128 x = _mm_set_ss (e);
        const __m128 rising = _mm_add_ss (_mm_mul_ss (attackKeep, now), _mm_mul_ss (attackTake, x));
        const __m128 falling = _mm_add_ss (_mm_mul_ss (releaseKeep, now), _mm_mul_ss (releaseTake, x));
        const __m128 above = _mm_cmpgt_ss (x, now);
        now = _mm_or_ps (_mm_and_ps (above, rising), _mm_andnot_ps (above, falling));
        return _mm_cvtss_f32 (now);
#else
        followLevelScalar (&e, 1, now, attackKeep, releaseKeep);
        now = e;
        return e;
#endif
    }

    float level() const noexcept
    {
#if SUVEL_SSE2
        return _mm_cvtss_f32 (now);
#else
        return now;
#endif
    }

private:
#if SUVEL_SSE2
    __m128 attackKeep, attackTake, releaseKeep, releaseTake, now;
#else
    float attackKeep, releaseKeep, now;
#endif
};

inline float followLevel (float* e, int count, float level, float attack, float release) noexcept
{
    LevelFollower follower (level, attack, release);

    for (int j = 0; j < count; ++j)
        e[j] = follower.step (e[j]);

    return follower.level();
}

/** The amplifier's power stage as each stereo sample leaves the tone stack: both channels scaled by
    master[j], the larger of their squares fed to the supply's level follower, whose level goes to
    levels[j]. The loops that run the tone stack take it sample by sample and call finish() after
    their last one. The follower runs `lag` samples behind them: so its recursion waits on nothing
    but itself and runs beside their arithmetic, instead of on each sample's way through the whole
    tone stack. Only products and comparisons, so no build can fuse any of it into a multiply-add. */
struct PowerEntry
{
    static constexpr int lag = 8;

    const float* master = nullptr;
    float* levels = nullptr;
    LevelFollower* follower = nullptr;

    void take (int j, float& left, float& right) const noexcept
    {
        left *= master[j];
        right *= master[j];
        const float leftSquare = left * left, rightSquare = right * right;
        levels[j] = leftSquare < rightSquare ? rightSquare : leftSquare; // as std::max
        followBehind (j);
    }

    /** The follower's step on the level lag samples before sample j, once j has been taken. */
    void followBehind (int j) const noexcept
    {
        if (j >= lag)
            levels[j - lag] = follower->step (levels[j - lag]);
    }

    /** The follower's steps still owed after the last of count samples. */
    void finish (int count) const noexcept
    {
        for (int k = std::max (0, count - lag); k < count; ++k)
            levels[k] = follower->step (levels[k]);
    }
};

/*  Vector forms of the delay lines' third-order reads and of the vector maths' loops. Each has a
    scalar twin that gives exactly the same values; the twins are what builds without SSE2 use. */

/** out[j] = w[0] s[j] + w[1] s[j + 1] + w[2] s[j + 2] + w[3] s[j + 3] for j < count, summed in
    that order in double precision: a run of third-order reads through one tap. */
inline void thirdOrderRunScalar (const float* s, const double* w, float* out, int count) noexcept
{
    for (int j = 0; j < count; ++j)
        out[j] = (float) (w[0] * s[j] + w[1] * s[j + 1] + w[2] * s[j + 2] + w[3] * s[j + 3]);
}

inline void thirdOrderRun (const float* s, const double* w, float* out, int count) noexcept
{
    int j = 0;

#if SUVEL_SSE2
    // Two reads side by side, each summed in the scalar order.
    const __m128d w0 = _mm_set1_pd (w[0]), w1 = _mm_set1_pd (w[1]), w2 = _mm_set1_pd (w[2]), w3 = _mm_set1_pd (w[3]);
    const auto pairAt = [s] (int k) { return _mm_cvtps_pd (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (s + k))); };

    for (; j + 2 <= count; j += 2)
    {
        const __m128d y = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (w0, pairAt (j)), _mm_mul_pd (w1, pairAt (j + 1))),
                                                  _mm_mul_pd (w2, pairAt (j + 2))),
                                      _mm_mul_pd (w3, pairAt (j + 3)));
        _mm_storel_pi (reinterpret_cast<__m64*> (out + j), _mm_cvtpd_ps (y));
    }
#endif

    thirdOrderRunScalar (s + j, w, out + j, count - j);
}

/** The third-order read of two interleaved channels: s holds (left, right) of x-1, x0, x1 and x2. */
inline FloatPair thirdOrderFramesScalar (const float* s, const double* w) noexcept
{
    return makeFloats ((float) (w[0] * s[0] + w[1] * s[2] + w[2] * s[4] + w[3] * s[6]),
                       (float) (w[0] * s[1] + w[1] * s[3] + w[2] * s[5] + w[3] * s[7]));
}

inline FloatPair thirdOrderFrames (const float* s, const double* w) noexcept
{
#if SUVEL_SSE2
    const __m128 older = _mm_loadu_ps (s), newer = _mm_loadu_ps (s + 4);
    const __m128d y = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (w[0]), _mm_cvtps_pd (older)),
                                                          _mm_mul_pd (_mm_set1_pd (w[1]), _mm_cvtps_pd (_mm_movehl_ps (older, older)))),
                                              _mm_mul_pd (_mm_set1_pd (w[2]), _mm_cvtps_pd (newer))),
                                  _mm_mul_pd (_mm_set1_pd (w[3]), _mm_cvtps_pd (_mm_movehl_ps (newer, newer))));
    return { _mm_cvtpd_ps (y) };
#else
    return thirdOrderFramesScalar (s, w);
#endif
}

/** Each value limited to low .. high, a NaN becoming low: x > low ? x : low, then that < high ? that : high. */
inline DoublePair clampScalar (DoublePair x, double low, double high) noexcept
{
    const auto limit = [low, high] (double v) { v = v > low ? v : low; return v < high ? v : high; };
    return makeDoubles (limit (left (x)), limit (right (x)));
}

inline DoublePair clamp (DoublePair x, double low, double high) noexcept
{
#if SUVEL_SSE2
    // max and min give their second operand for a NaN or a tie, as the scalar comparisons do.
    return { _mm_min_pd (_mm_max_pd (x.v, _mm_set1_pd (low)), _mm_set1_pd (high)) };
#else
    return clampScalar (x, low, high);
#endif
}

/** x + period where x < 0, x + 0 elsewhere. */
inline DoublePair wrapNegativeScalar (DoublePair x, double period) noexcept
{
    return makeDoubles (left (x) + (left (x) < 0.0 ? period : 0.0), right (x) + (right (x) < 0.0 ? period : 0.0));
}

inline DoublePair wrapNegative (DoublePair x, double period) noexcept
{
#if SUVEL_SSE2
    return { _mm_add_pd (x.v, _mm_and_pd (_mm_cmplt_pd (x.v, _mm_setzero_pd()), _mm_set1_pd (period))) };
#else
    return wrapNegativeScalar (x, period);
#endif
}

/** The whole parts (truncated towards zero) of two values within int's range, and their
    fractional parts, x - whole, as the result. */
inline DoublePair splitWholeScalar (DoublePair x, int& wholeLeft, int& wholeRight) noexcept
{
    wholeLeft = (int) left (x);
    wholeRight = (int) right (x);
    return makeDoubles (left (x) - (double) wholeLeft, right (x) - (double) wholeRight);
}

inline DoublePair splitWhole (DoublePair x, int& wholeLeft, int& wholeRight) noexcept
{
#if SUVEL_SSE2
    const __m128i whole = _mm_cvttpd_epi32 (x.v);
    wholeLeft = _mm_cvtsi128_si32 (whole);
    wholeRight = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1));
    return { _mm_sub_pd (x.v, _mm_cvtepi32_pd (whole)) };
#else
    return splitWholeScalar (x, wholeLeft, wholeRight);
#endif
}

/** The third-order Lagrange value at fraction t past x0 of the points x-1, x0, x1, x2, each lane
    as DelayLine's scalar read sums it; x0 itself where t is 0. */
inline FloatPair thirdOrderPairScalar (DoublePair t, DoublePair xm1, DoublePair x0, DoublePair x1, DoublePair x2) noexcept
{
    const auto lane = [] (double f, double a, double b, double c, double d)
    {
        if (f == 0.0)
            return (float) b;

        const double tp1 = f + 1.0, tm1 = f - 1.0, tm2 = f - 2.0;
        return (float) (-f * tm1 * tm2 * (1.0 / 6.0) * a + tp1 * tm1 * tm2 * 0.5 * b - tp1 * f * tm2 * 0.5 * c + tp1 * f * tm1 * (1.0 / 6.0) * d);
    };

    return makeFloats (lane (left (t), left (xm1), left (x0), left (x1), left (x2)),
                       lane (right (t), right (xm1), right (x0), right (x1), right (x2)));
}

inline FloatPair thirdOrderPair (DoublePair t, DoublePair xm1, DoublePair x0, DoublePair x1, DoublePair x2) noexcept
{
#if SUVEL_SSE2
    const __m128d tp1 = _mm_add_pd (t.v, _mm_set1_pd (1.0)), tm1 = _mm_sub_pd (t.v, _mm_set1_pd (1.0));
    const __m128d tm2 = _mm_sub_pd (t.v, _mm_set1_pd (2.0)), negT = _mm_xor_pd (t.v, _mm_set1_pd (-0.0));
    const __m128d sixth = _mm_set1_pd (1.0 / 6.0), half = _mm_set1_pd (0.5);
    const __m128d termM1 = _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (negT, tm1), tm2), sixth), xm1.v);
    const __m128d term0 = _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (tp1, tm1), tm2), half), x0.v);
    const __m128d term1 = _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (tp1, t.v), tm2), half), x1.v);
    const __m128d term2 = _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (tp1, t.v), tm1), sixth), x2.v);
    const __m128d y = _mm_add_pd (_mm_sub_pd (_mm_add_pd (termM1, term0), term1), term2);

    const __m128d onSlot = _mm_cmpeq_pd (t.v, _mm_setzero_pd());
    return { _mm_cvtpd_ps (_mm_or_pd (_mm_and_pd (onSlot, x0.v), _mm_andnot_pd (onSlot, y))) };
#else
    return thirdOrderPairScalar (t, xm1, x0, x1, x2);
#endif
}

/** |x| of each value (the sign bit cleared). */
inline DoublePair absoluteScalar (DoublePair x) noexcept { return makeDoubles (std::abs (left (x)), std::abs (right (x))); }

inline DoublePair absolute (DoublePair x) noexcept
{
#if SUVEL_SSE2
    return { _mm_andnot_pd (_mm_set1_pd (-0.0), x.v) };
#else
    return absoluteScalar (x);
#endif
}

/** For each lane, x >= limit ? ifAtLeast : otherwise. */
inline DoublePair selectAtLeastScalar (DoublePair x, double limit, DoublePair ifAtLeast, DoublePair otherwise) noexcept
{
    return makeDoubles (left (x) >= limit ? left (ifAtLeast) : left (otherwise),
                        right (x) >= limit ? right (ifAtLeast) : right (otherwise));
}

inline DoublePair selectAtLeast (DoublePair x, double limit, DoublePair ifAtLeast, DoublePair otherwise) noexcept
{
#if SUVEL_SSE2
    const __m128d atLeast = _mm_cmpge_pd (x.v, _mm_set1_pd (limit));
    return { _mm_or_pd (_mm_and_pd (atLeast, ifAtLeast.v), _mm_andnot_pd (atLeast, otherwise.v)) };
#else
    return selectAtLeastScalar (x, limit, ifAtLeast, otherwise);
#endif
}

/** Four floats side by side. */
#if SUVEL_SSE2
struct FloatQuad
{
    __m128 v;
};
#else
struct FloatQuad
{
    float lanes[4];
};
#endif

/** out[k] = f (u[k]) for k < count, two values to a call of f (DoublePair to DoublePair, each
    lane on its own); an odd last value is given in both lanes. out may be u. */
template <typename PairFunction>
void mapInPairsScalar (const double* u, double* out, int count, PairFunction f) noexcept
{
    for (int k = 0; k < count; ++k)
        out[k] = left (f (bothDoubles (u[k])));
}

template <typename PairFunction>
void mapInPairs (const double* u, double* out, int count, PairFunction f) noexcept
{
    int k = 0;
    for (; k + 2 <= count; k += 2)
        storeDoubles (out + k, f (loadDoubles (u + k)));

    mapInPairsScalar (u + k, out + k, count - k, f);
}

/** x[k] = f (x[k]) for k < count, four values to a call of f (FloatQuad to FloatQuad, each lane
    on its own); the last few are padded with zeros. */
template <typename QuadFunction>
void mapInQuadsScalar (float* x, int count, QuadFunction f) noexcept
{
    for (int k = 0; k < count; ++k)
    {
#if SUVEL_SSE2
        x[k] = _mm_cvtss_f32 (f (FloatQuad { _mm_set_ss (x[k]) }).v);
#else
        x[k] = f (FloatQuad { { x[k], 0.0f, 0.0f, 0.0f } }).lanes[0];
#endif
    }
}

template <typename QuadFunction>
void mapInQuads (float* x, int count, QuadFunction f) noexcept
{
    int k = 0;

#if SUVEL_SSE2
    for (; k + 4 <= count; k += 4)
        _mm_storeu_ps (x + k, f (FloatQuad { _mm_loadu_ps (x + k) }).v);

    if (k < count)
    {
        alignas (16) float rest[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        for (int j = k; j < count; ++j)
            rest[j - k] = x[j];

        _mm_store_ps (rest, f (FloatQuad { _mm_load_ps (rest) }).v);

        for (int j = k; j < count; ++j)
            x[j] = rest[j - k];
    }
#else
    mapInQuadsScalar (x, count, f);
#endif
}

/** For count pairs stored one after the other: x[2k] = x[2k + 1] = f of x[2k], four pairs to a
    call of f (as mapInQuads). */
template <typename QuadFunction>
void mapFirstsOfPairsInQuadsScalar (float* x, int count, QuadFunction f) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        float y = x[2 * k];
        mapInQuadsScalar (&y, 1, f);
        x[2 * k] = x[2 * k + 1] = y;
    }
}

template <typename QuadFunction>
void mapFirstsOfPairsInQuads (float* x, int count, QuadFunction f) noexcept
{
#if SUVEL_SSE2
    int k = 0;
    for (; k + 4 <= count; k += 4)
    {
        float* p = x + 2 * k;
        const __m128 firsts = _mm_shuffle_ps (_mm_loadu_ps (p), _mm_loadu_ps (p + 4), _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 y = f (FloatQuad { firsts }).v;
        _mm_storeu_ps (p, _mm_unpacklo_ps (y, y));
        _mm_storeu_ps (p + 4, _mm_unpackhi_ps (y, y));
    }

    if (k < count)
    {
        alignas (16) float rest[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        for (int j = k; j < count; ++j)
            rest[j - k] = x[2 * j];

        _mm_store_ps (rest, f (FloatQuad { _mm_load_ps (rest) }).v);

        for (int j = k; j < count; ++j)
            x[2 * j] = x[2 * j + 1] = rest[j - k];
    }
#else
    mapFirstsOfPairsInQuadsScalar (x, count, f);
#endif
}

/** out[j] = sum over q of (older[j + q] + newer[j - q]) * taps[q] for j < count, each sum taken in
    the order of q from 0 and starting from 0 (a symmetric FIR's sums, as the half-band filters take
    them). */
inline void symmetricSumsScalar (const float* older, const float* newer, const float* taps, int numTaps, float* out, int count) noexcept
{
    for (int j = 0; j < count; ++j)
    {
        float sum = 0.0f;

        for (int q = 0; q < numTaps; ++q)
            sum += (older[j + q] + newer[j - q]) * taps[q];

        out[j] = sum;
    }
}

inline void symmetricSums (const float* older, const float* newer, const float* taps, int numTaps, float* out, int count) noexcept
{
    int j = 0;

#if SUVEL_SSE2
    for (; j + 8 <= count; j += 8)
    {
        __m128 sum0 = _mm_setzero_ps(), sum1 = _mm_setzero_ps();

        for (int q = 0; q < numTaps; ++q)
        {
            const __m128 tap = _mm_set1_ps (taps[q]);
            sum0 = _mm_add_ps (sum0, _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (older + j + q), _mm_loadu_ps (newer + j - q)), tap));
            sum1 = _mm_add_ps (sum1, _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (older + j + 4 + q), _mm_loadu_ps (newer + j + 4 - q)), tap));
        }

        _mm_storeu_ps (out + j, sum0);
        _mm_storeu_ps (out + j + 4, sum1);
    }

    for (; j + 4 <= count; j += 4)
    {
        __m128 sum = _mm_setzero_ps();

        for (int q = 0; q < numTaps; ++q)
            sum = _mm_add_ps (sum, _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (older + j + q), _mm_loadu_ps (newer + j - q)),
                                               _mm_set1_ps (taps[q])));

        _mm_storeu_ps (out + j, sum);
    }
#endif

    symmetricSumsScalar (older + j, newer + j, taps, numTaps, out + j, count - j);
}

} // namespace suvel::simd
