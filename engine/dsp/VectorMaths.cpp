#include "engine/dsp/VectorMaths.h"

#include <algorithm>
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
namespace
{
    /** Applies a two-lane function to every element; an odd last element fills both lanes. */
    template <typename Function>
    void pairwise (Function&& function, double* x, int count) noexcept
    {
        int k = 0;
        for (; k + 2 <= count; k += 2)
            _mm_storeu_pd (x + k, function (_mm_loadu_pd (x + k)));

        if (k < count)
            x[k] = _mm_cvtsd_f64 (function (_mm_set1_pd (x[k])));
    }
}

void exp (double* x, int count) noexcept { pairwise (_ZGVbN2v_exp, x, count); }

void log1p (double* x, int count) noexcept { pairwise (_ZGVbN2v_log1p, x, count); }

void tanh (float* x, int count) noexcept
{
    int k = 0;
    for (; k + 4 <= count; k += 4)
        _mm_storeu_ps (x + k, _ZGVbN4v_tanhf (_mm_loadu_ps (x + k)));

    if (k < count)
    {
        alignas (16) float rest[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        std::copy (x + k, x + count, rest);
        _mm_store_ps (rest, _ZGVbN4v_tanhf (_mm_load_ps (rest)));
        std::copy (rest, rest + (count - k), x + k);
    }
}
#else
void exp (double* x, int count) noexcept
{
    for (int k = 0; k < count; ++k)
        x[k] = std::exp (x[k]);
}

void log1p (double* x, int count) noexcept
{
    for (int k = 0; k < count; ++k)
        x[k] = std::log1p (x[k]);
}

void tanh (float* x, int count) noexcept
{
    for (int k = 0; k < count; ++k)
        x[k] = std::tanh (x[k]);
}
#endif

} // namespace suvel::VectorMaths
