#pragma once

#include "engine/dsp/SimdAvx2.h"

// The amplifier's maths functions and its oversampler's sums on AVX-512, taken while
// widestVectorsInUse() (VectorPath.h), where glibc's vector maths library has the functions' 512-bit
// forms; elsewhere the AVX2 ones stay.
#if SUVEL_AVX2 && defined(__GLIBC__) && defined(__x86_64__)
 #define SUVEL_AVX512 1
#else
 #define SUVEL_AVX512 0
#endif

namespace suvel::simd
{

#if SUVEL_AVX512
/*  Some of the avx2 kernels on eight doubles or sixteen floats at a time. Call them only while
    widestVectorsInUse(). Each gives what its twin of the same name in `fused` gives (the maths
    functions to within a few ulps), whatever the length and alignment, and each value does not
    depend on its neighbours. */
namespace avx512
{
    /** avx2::symmetricSums, sixteen outputs at a time: each sum the same chain of fused multiply-adds,
        so the values are bit for bit the same. */
    void symmetricSums (const float* older, const float* newer, const float* taps, int numTaps, float* out, int count) noexcept;

    /** out[k] = log cosh u[k] as |u| + log1p (exp (-2|u|)) - log 2 (|u| - log 2 from 20 on); out may be u. */
    void logCosh (const double* u, double* out, int count) noexcept;

    /** x[k] = tanh (x[k]). */
    void tanh (float* x, int count) noexcept;

    /** x[2k] = x[2k + 1] = tanh (x[2k]) for k < count. */
    void tanhOfFirstInPairs (float* x, int count) noexcept;
}
#endif

} // namespace suvel::simd
