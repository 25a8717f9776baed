/*
 * Supplies the FIR pass that findFirFunction picks: an AVX2 and FMA version where the compiler
 * accepts the target attribute and wideVectorsInUse returns true, an SSE version on other x86
 * builds, and a scalar loop elsewhere. Each version sums bias plus taps[k] * input[i - k] over k
 * from 0 upward. Inside a version the main loop and its remainder loop accumulate in the same
 * order, so an output's value does not depend on which loop produced it.
 */
#include "FirKernels.h"

#include "VectorKernels.h"

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
 #include <immintrin.h>
 #define SUVEL_FIR_VECTORS 1
 #if defined(__GNUC__) || defined(__clang__)
  // The target attribute is GCC and Clang syntax, so the wide version is built only with those
  // compilers.
  #define SUVEL_FIR_WIDE 1
 #endif
#endif

namespace suvel::capturekernels
{
namespace
{
#if SUVEL_FIR_VECTORS
/** Four vectors of outputs at a time share each tap; a lane's sum runs over the taps in order. */
void firBaseline (const float* taps, int tapCount, float bias, const float* input, float* output, int count) noexcept
{
    int i = 0;
    // Sixteen outputs in four accumulators, so each broadcast tap is used four times.
    for (; i + 16 <= count; i += 16)
    {
        __m128 a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
        for (int k = 0; k < tapCount; ++k)
        {
            const __m128 h = _mm_set1_ps (taps[k]);
            // At i = 0 this reads back to input[-(tapCount - 1)].
            const float* x = input + i - k;
            a0 = _mm_add_ps (a0, _mm_mul_ps (h, _mm_loadu_ps (x)));
            a1 = _mm_add_ps (a1, _mm_mul_ps (h, _mm_loadu_ps (x + 4)));
            a2 = _mm_add_ps (a2, _mm_mul_ps (h, _mm_loadu_ps (x + 8)));
            a3 = _mm_add_ps (a3, _mm_mul_ps (h, _mm_loadu_ps (x + 12)));
        }
        const __m128 b = _mm_set1_ps (bias);
        _mm_storeu_ps (output + i, _mm_add_ps (a0, b));
        _mm_storeu_ps (output + i + 4, _mm_add_ps (a1, b));
        _mm_storeu_ps (output + i + 8, _mm_add_ps (a2, b));
        _mm_storeu_ps (output + i + 12, _mm_add_ps (a3, b));
    }
    // Steps of four round count up; for count 21 the main loop covers 0 to 15, then i = 16 and 20
    // write through output[23], within the firTail allowance.
    for (; i < count; i += 4)
    {
        __m128 a = _mm_setzero_ps();
        for (int k = 0; k < tapCount; ++k)
            a = _mm_add_ps (a, _mm_mul_ps (_mm_set1_ps (taps[k]), _mm_loadu_ps (input + i - k)));
        _mm_storeu_ps (output + i, _mm_add_ps (a, _mm_set1_ps (bias)));
    }
}
#endif

#if SUVEL_FIR_WIDE
__attribute__ ((target ("avx2,fma"))) void firWide (const float* taps, int tapCount, float bias, const float* input, float* output,
                                                    int count) noexcept
{
    int i = 0;
    // Thirty-two outputs per pass in four eight-lane accumulators, each tap fused into them with a
    // multiply-add.
    for (; i + 32 <= count; i += 32)
    {
        __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
        for (int k = 0; k < tapCount; ++k)
        {
            const __m256 h = _mm256_broadcast_ss (taps + k);
            const float* x = input + i - k;
            a0 = _mm256_fmadd_ps (h, _mm256_loadu_ps (x), a0);
            a1 = _mm256_fmadd_ps (h, _mm256_loadu_ps (x + 8), a1);
            a2 = _mm256_fmadd_ps (h, _mm256_loadu_ps (x + 16), a2);
            a3 = _mm256_fmadd_ps (h, _mm256_loadu_ps (x + 24), a3);
        }
        const __m256 b = _mm256_set1_ps (bias);
        _mm256_storeu_ps (output + i, _mm256_add_ps (a0, b));
        _mm256_storeu_ps (output + i + 8, _mm256_add_ps (a1, b));
        _mm256_storeu_ps (output + i + 16, _mm256_add_ps (a2, b));
        _mm256_storeu_ps (output + i + 24, _mm256_add_ps (a3, b));
    }
    // Steps of eight write up to seven outputs past count, which firTail covers.
    for (; i < count; i += 8)
    {
        __m256 a = _mm256_setzero_ps();
        for (int k = 0; k < tapCount; ++k)
            a = _mm256_fmadd_ps (_mm256_broadcast_ss (taps + k), _mm256_loadu_ps (input + i - k), a);
        _mm256_storeu_ps (output + i, _mm256_add_ps (a, _mm256_set1_ps (bias)));
    }
}
#endif

// Chosen only when neither vector version is built.
[[maybe_unused]] void firOneByOne (const float* taps, int tapCount, float bias, const float* input, float* output, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        float sum = 0.0f;
        for (int k = 0; k < tapCount; ++k)
            sum += taps[k] * input[i - k];
        output[i] = sum + bias;
    }
}
} // namespace

FirFunction findFirFunction() noexcept
{
#if SUVEL_FIR_WIDE
    // Checked at each call, so the choice follows whatever wideVectorsInUse returns then.
    if (wideVectorsInUse())
        return firWide;
#endif
#if SUVEL_FIR_VECTORS
    return firBaseline;
#else
    return firOneByOne;
#endif
}

} // namespace suvel::capturekernels
