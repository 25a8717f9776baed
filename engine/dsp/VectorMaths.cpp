#include "engine/dsp/VectorMaths.h"

#include "engine/dsp/MathConstants.h"

#include <cmath>

#if (defined(__x86_64__) || defined(_M_X64)) && defined(__GLIBC__)
 #define SUVEL_LIBMVEC 1

// The SSE2-ABI variants of glibc's vector maths library run on every x86-64 and pick a faster
// body where the processor has one.
extern "C"
{
    __m128d _ZGVbN2v_exp (__m128d);
    __m128d _ZGVbN2v_log1p (__m128d);
    __m128 _ZGVbN4v_tanhf (__m128);
}
#else
 #define SUVEL_LIBMVEC 0
#endif

namespace suvel::VectorMaths
{

#if SUVEL_LIBMVEC
void logCosh (const double* u, double* out, int count) noexcept
{
    simd::mapInPairs (u, out, count, [] (simd::DoublePair x) noexcept
    {
        const auto a = simd::absolute (x), log2 = simd::bothDoubles (ln2);
        const auto full = a + simd::DoublePair { _ZGVbN2v_log1p (_ZGVbN2v_exp ((simd::bothDoubles (-2.0) * a).v)) } - log2;
        // From |u| = 20 on, log1p (exp (-2|u|)) is below half an ulp of |u| and cannot change the sum.
        return simd::selectAtLeast (a, 20.0, a - log2, full);
    });
}

void tanh (float* x, int count) noexcept
{
    simd::mapInQuads (x, count, [] (simd::FloatQuad q) noexcept { return simd::FloatQuad { _ZGVbN4v_tanhf (q.v) }; });
}

void tanhOfFirstInPairs (float* x, int count) noexcept
{
    simd::mapFirstsOfPairsInQuads (x, count, [] (simd::FloatQuad q) noexcept { return simd::FloatQuad { _ZGVbN4v_tanhf (q.v) }; });
}
#else
void logCosh (const double* u, double* out, int count) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        const double a = std::abs (u[k]);
        out[k] = a >= 20.0 ? a - ln2 : a + std::log1p (std::exp (-2.0 * a)) - ln2;
    }
}

void tanh (float* x, int count) noexcept
{
    for (int k = 0; k < count; ++k)
        x[k] = std::tanh (x[k]);
}

void tanhOfFirstInPairs (float* x, int count) noexcept
{
    for (int k = 0; k < count; ++k)
        x[2 * k] = x[2 * k + 1] = std::tanh (x[2 * k]);
}
#endif

} // namespace suvel::VectorMaths
