#include "engine/dsp/VectorMaths.h"

#include "engine/dsp/MathConstants.h"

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
void logCosh (const double* u, double* out, int count) noexcept
{
    const __m128d signBit = _mm_set1_pd (-0.0), minusTwo = _mm_set1_pd (-2.0);
    const __m128d limit = _mm_set1_pd (20.0), log2 = _mm_set1_pd (ln2);

    const auto pair = [&] (__m128d x) noexcept
    {
        const __m128d a = _mm_andnot_pd (signBit, x);
        const __m128d full = _mm_sub_pd (_mm_add_pd (a, _ZGVbN2v_log1p (_ZGVbN2v_exp (_mm_mul_pd (minusTwo, a)))), log2);
        // From |u| = 20 on, log1p (exp (-2|u|)) is below half an ulp of |u| and cannot change the sum.
        const __m128d large = _mm_cmpge_pd (a, limit);
        return _mm_or_pd (_mm_and_pd (large, _mm_sub_pd (a, log2)), _mm_andnot_pd (large, full));
    };

    int k = 0;
    for (; k + 2 <= count; k += 2)
        _mm_storeu_pd (out + k, pair (_mm_loadu_pd (u + k)));

    if (k < count)
        out[k] = _mm_cvtsd_f64 (pair (_mm_set1_pd (u[k])));
}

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

void tanhOfFirstInPairs (float* x, int count) noexcept
{
    int k = 0;
    for (; k + 4 <= count; k += 4)
    {
        float* p = x + 2 * k;
        const __m128 firsts = _mm_shuffle_ps (_mm_loadu_ps (p), _mm_loadu_ps (p + 4), _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 t = _ZGVbN4v_tanhf (firsts);
        _mm_storeu_ps (p, _mm_unpacklo_ps (t, t));
        _mm_storeu_ps (p + 4, _mm_unpackhi_ps (t, t));
    }

    if (k < count)
    {
        alignas (16) float rest[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        for (int j = k; j < count; ++j)
            rest[j - k] = x[2 * j];

        _mm_store_ps (rest, _ZGVbN4v_tanhf (_mm_load_ps (rest)));

        for (int j = k; j < count; ++j)
            x[2 * j] = x[2 * j + 1] = rest[j - k];
    }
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
