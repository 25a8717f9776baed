#pragma once

#include <cstddef>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define SUVEL_CAPTURE_SSE2 1
#else
 #define SUVEL_CAPTURE_SSE2 0
#endif

namespace suvel::capturekernels
{

/** Outputs are kept in groups of four lanes, so that the kernels need no remainder. */
constexpr int padded (int count) noexcept { return (count + 3) & ~3; }

/** out[o] += sum over taps and inputs of matrix[tap][i][o] * sources[tap][i]: a dilated
    convolution's taps (or a 1x1 with one tap) for one frame. `outputs` is a multiple of four and
    the matrix has that many rows per column. Each output is summed tap by tap, input by input, a
    multiply then an add, so every path gives the same values. */
void multiplyAdd (const float* matrix, const float* const* sources, int taps, int inputs, float* out, int outputs) noexcept;

/** The same for two frames at once (two sets of sources, two outputs), each frame's values as
    the one-frame form gives them; the weights are loaded once for both. */
void multiplyAddPair (const float* matrix, const float* const* sourcesA, const float* const* sourcesB, int taps, int inputs,
                      float* outA, float* outB, int outputs) noexcept;

/** The same with one source. */
inline void multiplyAdd (const float* matrix, const float* source, float* out, int inputs, int outputs) noexcept
{
    multiplyAdd (matrix, &source, 1, inputs, out, outputs);
}

/** tanh of each value, four at a time where the vector unit exists: within a few float steps
    (3e-7) of the exact value, a rational function in place of the exponential. */
void tanhInPlace (float* values, int count) noexcept;

} // namespace suvel::capturekernels
