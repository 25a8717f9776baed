#pragma once

#include "engine/dsp/CpuFeatures.h"
#include "engine/dsp/MathConstants.h"
#include "engine/dsp/StereoBiquad.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// The amplifier's and the oversampler's AVX2 code, taken while wideVectorsInUse() (VectorPath.h).
#if SUVEL_WIDE_VECTOR_CODE
 #define SUVEL_AVX2 1
#else
 #define SUVEL_AVX2 0
#endif

namespace suvel::simd
{

/*  The kernels of the amplifier and its oversampler on the wide vector unit. Call them only while
    wideVectorsInUse() (VectorPath.h). Each gives, value for value, what its twin of the same name in
    `fused` gives, whatever the length and alignment (the maths functions to within a few ulps). */
namespace avx2
{
    /** out[j] = sum over q of (older[j + q] + newer[j - q]) * taps[q] for j < count, each sum a
        chain of fused multiply-adds in the order of q from 0. */
    void symmetricSums (const float* older, const float* newer, const float* taps, int numTaps, float* out, int count) noexcept;

    /** numFilters (1 to 4) filters in series over count stereo samples stored interleaved, in place,
        each with fused multiply-adds; the states are read from and written back to the filters.
        Each filter hands on its double to the next, rounded to a float only at the chain's end: the
        two conversions a float between them costs are a third of a filter's instructions, and the
        rounding they remove lies 140 dB below the signal. */
    void runBiquads (StereoBiquad* const* chain, int numFilters, float* interleaved, int count) noexcept;

    /** Two unrelated filters, each over its own count interleaved stereo samples, in place, side
        by side in one register: each recursion waits on its own latency, so the second is nearly free. */
    void runBiquadsSideBySide (StereoBiquad& first, float* firstInterleaved, StereoBiquad& second, float* secondInterleaved, int count) noexcept;

    /** Two unrelated chains of filters in series (numSecond <= numFirst, both 1 to 4), each over its
        own count interleaved stereo samples, in place, side by side in one register: the two
        chains' filters share each instruction. With entry each output of the first chain goes
        through it. */
    void runChainsSideBySide (StereoBiquad* const* first, int numFirst, float* firstInterleaved,
                              StereoBiquad* const* second, int numSecond, float* secondInterleaved, int count,
                              const PowerEntry* entry = nullptr) noexcept;

    /** The antialiased tanh: for k < count, with d = u[k] - u[k - lanes] (u[-lanes .. -1] and
        f[-lanes .. -1] hold the previous inputs and antiderivatives), the value
        (f[k] - f[k - lanes]) / d where |d| > 1e-5, else tanh of the two inputs' mean; the value
        as a float less offset goes to out[k * outStride], and with outStride 2 to the next one too. */
    void antialiasedTanh (const double* u, const double* f, int lanes, int count, float offset, float* out, int outStride) noexcept;

    /** The power stage's drive for each supply level: 1.2 / (1 + 0.15 min (2, sqrt level)), the
        product fused with its sum. */
    void powerDrive (const float* level, float* drive, int count) noexcept;

    /** out[k] = log cosh u[k] as |u| + log1p (exp (-2|u|)) - log 2 (|u| - log 2 from 20 on); out may be u. */
    void logCosh (const double* u, double* out, int count) noexcept;

    /** x[k] = tanh (x[k]). */
    void tanh (float* x, int count) noexcept;

    /** x[2k] = x[2k + 1] = tanh (x[2k]) for k < count. */
    void tanhOfFirstInPairs (float* x, int count) noexcept;
}

// The fused twins run only where the processor has FMA (inside the avx2 kernels, or beside them in
// their tests), so they take its instruction: MinGW's C library does not round fma correctly.
#if SUVEL_AVX2
 #define SUVEL_FUSED_TARGET __attribute__ ((target ("fma")))
#else
 #define SUVEL_FUSED_TARGET
#endif

/** The plain twins of the avx2 kernels, one value at a time. */
namespace fused
{
    /** a b + c with one rounding. */
    template <typename Value>
    SUVEL_FUSED_TARGET inline Value multiplyAdd (Value a, Value b, Value c) noexcept
    {
#if SUVEL_AVX2
        if constexpr (std::is_same_v<Value, float>)
            return __builtin_fmaf (a, b, c);
        else
            return __builtin_fma (a, b, c);
#else
        return std::fma (a, b, c);
#endif
    }

    SUVEL_FUSED_TARGET inline void symmetricSums (const float* older, const float* newer, const float* taps, int numTaps, float* out, int count) noexcept
    {
        for (int j = 0; j < count; ++j)
        {
            float sum = 0.0f;

            for (int q = 0; q < numTaps; ++q)
                sum = multiplyAdd (older[j + q] + newer[j - q], taps[q], sum);

            out[j] = sum;
        }
    }

    /** One sample of one channel through one filter: y = b0 x + z1, z1 = (b1 x + z2) - a1 y,
        z2 = b2 x - a2 y, each product fused with its sum. */
    SUVEL_FUSED_TARGET inline double biquad (const StereoBiquad& c, StereoBiquad::State& s, double in) noexcept
    {
        const double y = multiplyAdd (c.b0, in, s.z1);
        s.z1 = multiplyAdd (-c.a1, y, multiplyAdd (c.b1, in, s.z2));
        s.z2 = multiplyAdd (-c.a2, y, c.b2 * in);
        return y;
    }

    SUVEL_FUSED_TARGET inline void runBiquads (StereoBiquad* const* chain, int numFilters, float* interleaved, int count) noexcept
    {
        for (int j = 0; j < count; ++j)
            for (int ch = 0; ch < 2; ++ch)
            {
                double x = interleaved[2 * j + ch];

                for (int f = 0; f < numFilters; ++f)
                    x = biquad (*chain[f], chain[f]->state[ch], x);

                interleaved[2 * j + ch] = (float) x;
            }
    }

    SUVEL_FUSED_TARGET inline void runBiquadsSideBySide (StereoBiquad& first, float* firstInterleaved, StereoBiquad& second, float* secondInterleaved, int count) noexcept
    {
        StereoBiquad* const firstChain[] = { &first };
        StereoBiquad* const secondChain[] = { &second };
        runBiquads (firstChain, 1, firstInterleaved, count);
        runBiquads (secondChain, 1, secondInterleaved, count);
    }

    inline void runChainsSideBySide (StereoBiquad* const* first, int numFirst, float* firstInterleaved,
                                     StereoBiquad* const* second, int numSecond, float* secondInterleaved, int count,
                                     const PowerEntry* entry = nullptr) noexcept
    {
        runBiquads (first, numFirst, firstInterleaved, count);
        runBiquads (second, numSecond, secondInterleaved, count);

        if (entry != nullptr)
        {
            for (int j = 0; j < count; ++j)
                entry->take (j, firstInterleaved[2 * j], firstInterleaved[2 * j + 1]);

            entry->finish (count);
        }
    }

    inline void antialiasedTanh (const double* u, const double* f, int lanes, int count, float offset, float* out, int outStride) noexcept
    {
        for (int k = 0; k < count; ++k)
        {
            const double u0 = u[k - lanes], u1 = u[k];
            const double shaped = std::abs (u1 - u0) > 1.0e-5 ? (f[k] - f[k - lanes]) / (u1 - u0) : std::tanh ((u1 + u0) * 0.5);
            const float value = (float) shaped - offset;

            for (int c = 0; c < outStride; ++c)
                out[k * outStride + c] = value;
        }
    }

    SUVEL_FUSED_TARGET inline void powerDrive (const float* level, float* drive, int count) noexcept
    {
        for (int k = 0; k < count; ++k)
            drive[k] = 1.2f / multiplyAdd (0.15f, std::min (2.0f, std::sqrt (level[k])), 1.0f);
    }

    inline void logCosh (const double* u, double* out, int count) noexcept
    {
        for (int k = 0; k < count; ++k)
        {
            const double a = std::abs (u[k]);
            out[k] = a >= 20.0 ? a - ln2 : a + std::log1p (std::exp (-2.0 * a)) - ln2;
        }
    }

    inline void tanh (float* x, int count) noexcept
    {
        for (int k = 0; k < count; ++k)
            x[k] = std::tanh (x[k]);
    }

    inline void tanhOfFirstInPairs (float* x, int count) noexcept
    {
        for (int k = 0; k < count; ++k)
            x[2 * k] = x[2 * k + 1] = std::tanh (x[2 * k]);
    }
}

} // namespace suvel::simd
