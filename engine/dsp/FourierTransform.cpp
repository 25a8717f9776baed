#include "engine/dsp/FourierTransform.h"

#include "engine/dsp/Simd.h"

#include <cmath>
#include <utility>

namespace suvel
{

FourierTransform::FourierTransform (int order)
    : size (1 << order)
{
    for (int i = 0; i < size; ++i)
    {
        int reversed = 0;

        for (int bit = 0; bit < order; ++bit)
            if ((i >> bit) & 1)
                reversed |= 1 << (order - 1 - bit);

        // Only the pairs that move, each once: the swaps then take no test per element.
        if (reversed > i)
            swaps.insert (swaps.end(), { i, reversed });
    }

    // Computed in double so that the tables add no error of their own; contiguous per stage so
    // that each stage reads its twiddles in order.
    stageReal.reserve ((size_t) (2 * size));
    stageImaginary.reserve ((size_t) (2 * size));

    for (int half = 1; half < size; half *= 2)
    {
        for (int k = 0; k < half; ++k)
        {
            const double angle = -2.0 * 3.141592653589793238 * (k * (size / (2 * half))) / size;
            const auto re = (float) std::cos (angle), im = (float) std::sin (angle);
            stageReal.insert (stageReal.end(), { re, re });
            stageImaginary.insert (stageImaginary.end(), { -im, im });
        }
    }
}

void FourierTransform::perform (std::complex<float>* data, bool inverse) const noexcept
{
    for (size_t s = 0; s < swaps.size(); s += 2)
        std::swap (data[swaps[s]], data[swaps[s + 1]]);

    auto* values = reinterpret_cast<float*> (data); // std::complex<float> is two floats, real first
    int first = 0; // the stage's twiddles, in pairs of floats

#if SUVEL_SSE2
    // The first stage's twiddle is 1; later stages take two butterflies per instruction. The
    // products are the scalar ones lane by lane, so the results are those of the plain loops.
    if (size >= 2)
    {
        const __m128 sign = _mm_setr_ps (1.0f, 1.0f, -1.0f, -1.0f);

        for (int start = 0; start < size; start += 2)
        {
            const __m128 x = _mm_loadu_ps (values + 2 * start);
            const __m128 a = _mm_movelh_ps (x, x), b = _mm_movehl_ps (x, x);
            _mm_storeu_ps (values + 2 * start, _mm_add_ps (a, _mm_mul_ps (b, sign)));
        }

        first = 1;
    }

    const __m128 flip = inverse ? _mm_set1_ps (-0.0f) : _mm_setzero_ps();

    for (int half = 2; half < size; half *= 2)
    {
        const float* wr = stageReal.data() + 2 * first;
        const float* wi = stageImaginary.data() + 2 * first;

        for (int start = 0; start < size; start += 2 * half)
        {
            float* a = values + 2 * start;
            float* b = values + 2 * (start + half);

            for (int k = 0; k < half; k += 2)
            {
                const __m128 x = _mm_loadu_ps (b + 2 * k);
                const __m128 swapped = _mm_shuffle_ps (x, x, _MM_SHUFFLE (2, 3, 0, 1));
                const __m128 product = _mm_add_ps (_mm_mul_ps (x, _mm_loadu_ps (wr + 2 * k)),
                                                   _mm_mul_ps (swapped, _mm_xor_ps (_mm_loadu_ps (wi + 2 * k), flip)));
                const __m128 y = _mm_loadu_ps (a + 2 * k);
                _mm_storeu_ps (b + 2 * k, _mm_sub_ps (y, product));
                _mm_storeu_ps (a + 2 * k, _mm_add_ps (y, product));
            }
        }

        first += half;
    }
#else
    for (int half = 1; half < size; half *= 2)
    {
        const float* wr = stageReal.data() + 2 * first;
        const float* wi = stageImaginary.data() + 2 * first;

        for (int start = 0; start < size; start += 2 * half)
        {
            float* a = values + 2 * start;
            float* b = values + 2 * (start + half);

            for (int k = 0; k < half; ++k)
            {
                // Products written out: std::complex's operator* guards against infinities at a high cost.
                const float cr = wr[2 * k], ci = inverse ? -wi[2 * k + 1] : wi[2 * k + 1];
                const float br = b[2 * k] * cr + b[2 * k + 1] * -ci;
                const float bi = b[2 * k + 1] * cr + b[2 * k] * ci;
                const float ar = a[2 * k], ai = a[2 * k + 1];
                b[2 * k] = ar - br;
                b[2 * k + 1] = ai - bi;
                a[2 * k] = ar + br;
                a[2 * k + 1] = ai + bi;
            }
        }

        first += half;
    }
#endif

    if (inverse)
    {
        const float scale = 1.0f / (float) size;
        int i = 0;

#if SUVEL_SSE2
        for (; i + 4 <= 2 * size; i += 4)
            _mm_storeu_ps (values + i, _mm_mul_ps (_mm_loadu_ps (values + i), _mm_set1_ps (scale)));
#endif

        for (; i < 2 * size; ++i)
            values[i] *= scale;
    }
}

} // namespace suvel
