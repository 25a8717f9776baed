#pragma once

namespace suvel::capturekernels
{

/** Frames past the block that a FIR pass reads (their outputs are worked out and dropped). */
constexpr int firTail = 8;

/** output[i] = bias + sum over k of taps[k] * input[i - k], for i from 0 to count - 1, each sum
    taken in the same order whatever the count, so that a stream's output does not depend on how
    it is cut. input[-(tapCount - 1)] to input[count - 1 + firTail] must be readable, and output
    must have room for count + firTail values. */
using FirFunction = void (*) (const float* taps, int tapCount, float bias, const float* input, float* output, int count) noexcept;

/** The FIR pass for this processor (see allowWideVectors). */
FirFunction findFirFunction() noexcept;

} // namespace suvel::capturekernels
