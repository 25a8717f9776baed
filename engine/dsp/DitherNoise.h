#pragma once

#include "engine/dsp/Simd.h"

#include <cmath>
#include <cstdint>

namespace suvel
{

/** Seeds of the two dither generators (left, right); a reset reseeds them so an engine
    renders the same noise after every reset. */
constexpr uint32_t ditherSeedLeft = 1234567u;
constexpr uint32_t ditherSeedRight = 7654321u;

/** One xorshift32 step on the state; returns a float in [0, 1). */
inline float drawDitherNoise (uint32_t& state) noexcept
{
    uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return (float) (x >> 8) * (1.0f / 16777216.0f);
}

/** y[j] rounded to a multiple of step with triangular (TPDF) dither: round (y / step + b - a) x step
    in double precision (in float, y / step + b - a drops the noise once y / step passes 2^23), with
    a and then b drawn from state for each sample in turn. */
inline void ditherToStepScalar (float* y, int count, uint32_t& state, double step) noexcept
{
    for (int j = 0; j < count; ++j)
    {
        const double a = drawDitherNoise (state);
        const double b = drawDitherNoise (state);
        y[j] = (float) (std::round ((double) y[j] / step + b - a) * step);
    }
}

#if SUVEL_SSE2
/** y[j] = round (y[j] / step + b[j] - a[j]) x step for j < count, two samples at a time, with
    std::round's halves away from zero made of exact steps: the baseline processor has no rounding
    instruction, and a branch on the fraction would be mispredicted half the time. */
inline void roundToStepWithNoise (float* y, const double* a, const double* b, int count, double step) noexcept
{
    const __m128d signBit = _mm_set1_pd (-0.0), one = _mm_set1_pd (1.0), half = _mm_set1_pd (0.5);
    const __m128d twoTo52 = _mm_set1_pd (4503599627370496.0), steps = _mm_set1_pd (step);

    // A step that is a power of two (the 16- and 24-bit ones) has an exact inverse, and dividing by
    // it is multiplying by that, without the division's wait.
    int exponent = 0;
    const bool exactInverse = std::frexp (step, &exponent) == 0.5;
    const __m128d inverse = _mm_set1_pd (1.0 / step);
    const auto scaled = [&] (__m128d x) { return exactInverse ? _mm_mul_pd (x, inverse) : _mm_div_pd (x, steps); };

    int j = 0;
    for (; j + 2 <= count; j += 2)
    {
        const __m128d v = _mm_sub_pd (_mm_add_pd (scaled (_mm_cvtps_pd (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (y + j)))),
                                                  _mm_loadu_pd (b + j)),
                                      _mm_loadu_pd (a + j));
        const __m128d magnitude = _mm_andnot_pd (signBit, v);
        // Below 2^52 adding and taking away 2^52 rounds to a whole number; one less where that
        // went up gives the truncation, and one more where the rest is at least a half.
        __m128d whole = _mm_sub_pd (_mm_add_pd (magnitude, twoTo52), twoTo52);
        whole = _mm_sub_pd (whole, _mm_and_pd (_mm_cmpgt_pd (whole, magnitude), one));
        whole = _mm_add_pd (whole, _mm_and_pd (_mm_cmpge_pd (_mm_sub_pd (magnitude, whole), half), one));
        const __m128d rounded = _mm_or_pd (whole, _mm_and_pd (signBit, v));
        // From 2^52 on every value is whole; a NaN fails the comparison and stays.
        const __m128d small = _mm_cmplt_pd (magnitude, twoTo52);
        const __m128d result = _mm_or_pd (_mm_and_pd (small, rounded), _mm_andnot_pd (small, v));
        _mm_storel_pi (reinterpret_cast<__m64*> (y + j), _mm_cvtpd_ps (_mm_mul_pd (result, steps)));
    }

    for (; j < count; ++j)
        y[j] = (float) (std::round ((double) y[j] / step + b[j] - a[j]) * step);
}
#endif

inline void ditherToStep (float* y, int count, uint32_t& state, double step) noexcept
{
#if SUVEL_SSE2
    // The noise first: each draw waits on the one before.
    constexpr int chunk = 64;
    double a[chunk], b[chunk];

    for (int done = 0; done < count; done += chunk)
    {
        const int n = count - done < chunk ? count - done : chunk;
        for (int j = 0; j < n; ++j)
        {
            a[j] = drawDitherNoise (state);
            b[j] = drawDitherNoise (state);
        }

        roundToStepWithNoise (y + done, a, b, n, step);
    }
#else
    ditherToStepScalar (y, count, state, step);
#endif
}

/** ditherToStep of two channels, each from its own state: the two generators' steps interleave,
    so neither waits on the other. */
inline void ditherPairToStep (float* left, float* right, int count, uint32_t& leftState, uint32_t& rightState, double step) noexcept
{
#if SUVEL_SSE2
    constexpr int chunk = 64;
    double aLeft[chunk], bLeft[chunk], aRight[chunk], bRight[chunk];

    for (int done = 0; done < count; done += chunk)
    {
        const int n = count - done < chunk ? count - done : chunk;
        for (int j = 0; j < n; ++j)
        {
            aLeft[j] = drawDitherNoise (leftState);
            aRight[j] = drawDitherNoise (rightState);
            bLeft[j] = drawDitherNoise (leftState);
            bRight[j] = drawDitherNoise (rightState);
        }

        roundToStepWithNoise (left + done, aLeft, bLeft, n, step);
        roundToStepWithNoise (right + done, aRight, bRight, n, step);
    }
#else
    ditherToStepScalar (left, count, leftState, step);
    ditherToStepScalar (right, count, rightState, step);
#endif
}

} // namespace suvel
