/*
 * Multiply-accumulate kernels that add a matrix times one or two frames' sources into existing
 * outputs, plus a vectorised tanh. Matrices are laid out by tap, then input, then output, so each
 * input's outputs are contiguous. With SSE2, multiplyAdd and multiplyAddPair dispatch on outputs /
 * 4 to templates that keep every output lane in registers for the whole sum; widths without a
 * template fall back to a scalar loop. Every path adds tap by tap and input by input, as a
 * multiply followed by an add, the same order of operations the scalar loop uses. tanhInPlace
 * evaluates four values at a time with a clamped rational approximation and finishes any remainder
 * with std::tanh.
 */
#include "MatrixKernels.h"

#include <cmath>

namespace suvel::capturekernels
{
namespace
{
void multiplyAddAnyWidth (const float* matrix, const float* const* sources, int taps, int inputs, float* out, int outputs) noexcept
{
    for (int tap = 0; tap < taps; ++tap)
    {
        const float* source = sources[tap];
        for (int i = 0; i < inputs; ++i)
        {
            const float value = source[i];
            // Offset (tap * inputs + i) * outputs; with 3 inputs and 8 outputs, tap 1 and input 2
            // start at 40.
            const float* column = matrix + ((size_t) tap * (size_t) inputs + (size_t) i) * (size_t) outputs;
            for (int o = 0; o < outputs; ++o)
                out[o] += column[o] * value;
        }
    }
}

#if SUVEL_CAPTURE_SSE2
/** The outputs stay in registers across every tap and input. */
template <int vectors>
void multiplyAddFixedWidth (const float* matrix, const float* const* sources, int taps, int inputs, float* out) noexcept
{
    constexpr int outputs = 4 * vectors;
    __m128 sum[vectors];
    // Starts from what is already in out, so the kernel adds to out rather than overwriting it.
    for (int j = 0; j < vectors; ++j)
        sum[j] = _mm_loadu_ps (out + 4 * j);

    for (int tap = 0; tap < taps; ++tap)
    {
        const float* source = sources[tap];
        const float* column = matrix + (size_t) tap * (size_t) inputs * outputs;
        // Each input's column is outputs floats long, so column advances by exactly that.
        for (int i = 0; i < inputs; ++i, column += outputs)
        {
            const __m128 value = _mm_set1_ps (source[i]);
            for (int j = 0; j < vectors; ++j)
                sum[j] = _mm_add_ps (sum[j], _mm_mul_ps (_mm_loadu_ps (column + 4 * j), value));
        }
    }

    for (int j = 0; j < vectors; ++j)
        _mm_storeu_ps (out + 4 * j, sum[j]);
}
#endif
#if SUVEL_CAPTURE_SSE2
// The pair form loads each weight vector once and uses it for both frames.
template <int vectors>
void multiplyAddPairFixedWidth (const float* matrix, const float* const* sourcesA, const float* const* sourcesB, int taps,
                                int inputs, float* outA, float* outB) noexcept
{
    constexpr int outputs = 4 * vectors;
    __m128 sumA[vectors], sumB[vectors];
    for (int j = 0; j < vectors; ++j)
    {
        sumA[j] = _mm_loadu_ps (outA + 4 * j);
        sumB[j] = _mm_loadu_ps (outB + 4 * j);
    }

    for (int tap = 0; tap < taps; ++tap)
    {
        const float* sourceA = sourcesA[tap];
        const float* sourceB = sourcesB[tap];
        const float* column = matrix + (size_t) tap * (size_t) inputs * outputs;
        for (int i = 0; i < inputs; ++i, column += outputs)
        {
            const __m128 valueA = _mm_set1_ps (sourceA[i]);
            const __m128 valueB = _mm_set1_ps (sourceB[i]);
            for (int j = 0; j < vectors; ++j)
            {
                const __m128 weight = _mm_loadu_ps (column + 4 * j);
                sumA[j] = _mm_add_ps (sumA[j], _mm_mul_ps (weight, valueA));
                sumB[j] = _mm_add_ps (sumB[j], _mm_mul_ps (weight, valueB));
            }
        }
    }

    for (int j = 0; j < vectors; ++j)
    {
        _mm_storeu_ps (outA + 4 * j, sumA[j]);
        _mm_storeu_ps (outB + 4 * j, sumB[j]);
    }
}

/** tanh as x P(x^2) / Q(x^2), a minimax rational of degrees 13 and 6 on [-7.9, 7.9], and +-1
    beyond, where tanh is within a few float steps of it; no exponential, no branch. */
__m128 hyperbolicTangent (__m128 input) noexcept
{
    const __m128 limit = _mm_set1_ps (7.90531110763549805f);
    const __m128 signBit = _mm_set1_ps (-0.0f);
    // Clearing the sign bit gives the absolute value; lanes beyond the limit are flagged here.
    const __m128 beyond = _mm_cmpgt_ps (_mm_andnot_ps (signBit, input), limit);
    // Clamping keeps the polynomials inside their fitted range, even for the flagged lanes.
    const __m128 x = _mm_min_ps (_mm_max_ps (input, _mm_sub_ps (_mm_setzero_ps(), limit)), limit);
    const __m128 square = _mm_mul_ps (x, x);

    // Horner's scheme in x squared; the multiply by x afterwards makes the numerator odd.
    __m128 p = _mm_set1_ps (-2.76076847742355e-16f);
    p = _mm_add_ps (_mm_mul_ps (p, square), _mm_set1_ps (2.00018790482477e-13f));
    p = _mm_add_ps (_mm_mul_ps (p, square), _mm_set1_ps (-8.60467152213735e-11f));
    p = _mm_add_ps (_mm_mul_ps (p, square), _mm_set1_ps (5.12229709037114e-08f));
    p = _mm_add_ps (_mm_mul_ps (p, square), _mm_set1_ps (1.48572235717979e-05f));
    p = _mm_add_ps (_mm_mul_ps (p, square), _mm_set1_ps (6.37261928875436e-04f));
    p = _mm_add_ps (_mm_mul_ps (p, square), _mm_set1_ps (4.89352455891786e-03f));
    p = _mm_mul_ps (p, x);

    __m128 q = _mm_set1_ps (1.19825839466702e-06f);
    q = _mm_add_ps (_mm_mul_ps (q, square), _mm_set1_ps (1.18534705686654e-04f));
    q = _mm_add_ps (_mm_mul_ps (q, square), _mm_set1_ps (2.26843463243900e-03f));
    q = _mm_add_ps (_mm_mul_ps (q, square), _mm_set1_ps (4.89352518554385e-03f));

    // A 1 carrying the input's sign, chosen by mask for flagged lanes in place of p / q.
    const __m128 unit = _mm_or_ps (_mm_and_ps (input, signBit), _mm_set1_ps (1.0f));
    return _mm_or_ps (_mm_and_ps (beyond, unit), _mm_andnot_ps (beyond, _mm_div_ps (p, q)));
}
#endif
} // namespace

void tanhInPlace (float* values, int count) noexcept
{
    int i = 0;
#if SUVEL_CAPTURE_SSE2
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps (values + i, hyperbolicTangent (_mm_loadu_ps (values + i)));
#endif
    // Leftover values, or every value without SSE2, use std::tanh.
    for (; i < count; ++i)
        values[i] = std::tanh (values[i]);
}

void multiplyAddPair (const float* matrix, const float* const* sourcesA, const float* const* sourcesB, int taps, int inputs,
                      float* outA, float* outB, int outputs) noexcept
{
#if SUVEL_CAPTURE_SSE2
    // Up to six vectors a frame the sums of both frames stay in the sixteen registers.
    switch (outputs / 4)
    {
        case 1: return multiplyAddPairFixedWidth<1> (matrix, sourcesA, sourcesB, taps, inputs, outA, outB);
        case 2: return multiplyAddPairFixedWidth<2> (matrix, sourcesA, sourcesB, taps, inputs, outA, outB);
        case 3: return multiplyAddPairFixedWidth<3> (matrix, sourcesA, sourcesB, taps, inputs, outA, outB);
        case 4: return multiplyAddPairFixedWidth<4> (matrix, sourcesA, sourcesB, taps, inputs, outA, outB);
        case 5: return multiplyAddPairFixedWidth<5> (matrix, sourcesA, sourcesB, taps, inputs, outA, outB);
        case 6: return multiplyAddPairFixedWidth<6> (matrix, sourcesA, sourcesB, taps, inputs, outA, outB);
        // Above six vectors, two single-frame calls give the same values.
        default: break;
    }
#endif
    multiplyAdd (matrix, sourcesA, taps, inputs, outA, outputs);
    multiplyAdd (matrix, sourcesB, taps, inputs, outB, outputs);
}

void multiplyAdd (const float* matrix, const float* const* sources, int taps, int inputs, float* out, int outputs) noexcept
{
#if SUVEL_CAPTURE_SSE2
    // Up to twelve vectors (48 outputs) use the register-held form; wider outputs use the scalar
    // loop.
    switch (outputs / 4)
    {
        case 1: return multiplyAddFixedWidth<1> (matrix, sources, taps, inputs, out);
        case 2: return multiplyAddFixedWidth<2> (matrix, sources, taps, inputs, out);
        case 3: return multiplyAddFixedWidth<3> (matrix, sources, taps, inputs, out);
        case 4: return multiplyAddFixedWidth<4> (matrix, sources, taps, inputs, out);
        case 5: return multiplyAddFixedWidth<5> (matrix, sources, taps, inputs, out);
        case 6: return multiplyAddFixedWidth<6> (matrix, sources, taps, inputs, out);
        case 7: return multiplyAddFixedWidth<7> (matrix, sources, taps, inputs, out);
        case 8: return multiplyAddFixedWidth<8> (matrix, sources, taps, inputs, out);
        case 9: return multiplyAddFixedWidth<9> (matrix, sources, taps, inputs, out);
        case 10: return multiplyAddFixedWidth<10> (matrix, sources, taps, inputs, out);
        case 11: return multiplyAddFixedWidth<11> (matrix, sources, taps, inputs, out);
        case 12: return multiplyAddFixedWidth<12> (matrix, sources, taps, inputs, out);
        default: break;
    }
#endif
    multiplyAddAnyWidth (matrix, sources, taps, inputs, out, outputs);
}

} // namespace suvel::capturekernels
