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
    for (int j = 0; j < vectors; ++j)
        sum[j] = _mm_loadu_ps (out + 4 * j);

    for (int tap = 0; tap < taps; ++tap)
    {
        const float* source = sources[tap];
        const float* column = matrix + (size_t) tap * (size_t) inputs * outputs;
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

__m128 floorOf (__m128 x) noexcept
{
    const __m128 truncated = _mm_cvtepi32_ps (_mm_cvttps_epi32 (x));
    return _mm_sub_ps (truncated, _mm_and_ps (_mm_cmpgt_ps (truncated, x), _mm_set1_ps (1.0f)));
}

/** e^x for x in [-88, 88]: the exponent's integer part as a power of two, a polynomial for the rest. */
__m128 exponential (__m128 x) noexcept
{
    x = _mm_min_ps (_mm_max_ps (x, _mm_set1_ps (-88.0f)), _mm_set1_ps (88.0f));
    const __m128 n = floorOf (_mm_add_ps (_mm_mul_ps (x, _mm_set1_ps (1.44269504088896341f)), _mm_set1_ps (0.5f)));
    x = _mm_sub_ps (x, _mm_mul_ps (n, _mm_set1_ps (0.693359375f)));
    x = _mm_sub_ps (x, _mm_mul_ps (n, _mm_set1_ps (-2.12194440e-4f)));

    __m128 p = _mm_set1_ps (1.9875691500e-4f);
    p = _mm_add_ps (_mm_mul_ps (p, x), _mm_set1_ps (1.3981999507e-3f));
    p = _mm_add_ps (_mm_mul_ps (p, x), _mm_set1_ps (8.3334519073e-3f));
    p = _mm_add_ps (_mm_mul_ps (p, x), _mm_set1_ps (4.1665795894e-2f));
    p = _mm_add_ps (_mm_mul_ps (p, x), _mm_set1_ps (1.6666665459e-1f));
    p = _mm_add_ps (_mm_mul_ps (p, x), _mm_set1_ps (5.0000001201e-1f));
    p = _mm_add_ps (_mm_add_ps (_mm_mul_ps (p, _mm_mul_ps (x, x)), x), _mm_set1_ps (1.0f));

    const __m128i exponent = _mm_slli_epi32 (_mm_add_epi32 (_mm_cvttps_epi32 (n), _mm_set1_epi32 (127)), 23);
    return _mm_mul_ps (p, _mm_castsi128_ps (exponent));
}

__m128 hyperbolicTangent (__m128 x) noexcept
{
    const __m128 signBit = _mm_set1_ps (-0.0f);
    const __m128 sign = _mm_and_ps (x, signBit);
    const __m128 magnitude = _mm_andnot_ps (signBit, x);

    // Near zero: x + x^3 P(x^2), where 1 - 2 / (e^2x + 1) would lose its leading digits.
    const __m128 square = _mm_mul_ps (x, x);
    __m128 p = _mm_set1_ps (-5.70498872745e-3f);
    p = _mm_add_ps (_mm_mul_ps (p, square), _mm_set1_ps (2.06390887954e-2f));
    p = _mm_add_ps (_mm_mul_ps (p, square), _mm_set1_ps (-5.37397155531e-2f));
    p = _mm_add_ps (_mm_mul_ps (p, square), _mm_set1_ps (1.33314422036e-1f));
    p = _mm_add_ps (_mm_mul_ps (p, square), _mm_set1_ps (-3.33332819422e-1f));
    const __m128 small = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (p, square), x), x);

    const __m128 e = exponential (_mm_add_ps (magnitude, magnitude));
    const __m128 large = _mm_or_ps (sign, _mm_sub_ps (_mm_set1_ps (1.0f), _mm_div_ps (_mm_set1_ps (2.0f), _mm_add_ps (e, _mm_set1_ps (1.0f)))));

    const __m128 useSmall = _mm_cmplt_ps (magnitude, _mm_set1_ps (0.625f));
    return _mm_or_ps (_mm_and_ps (useSmall, small), _mm_andnot_ps (useSmall, large));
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
        default: break;
    }
#endif
    multiplyAdd (matrix, sourcesA, taps, inputs, outA, outputs);
    multiplyAdd (matrix, sourcesB, taps, inputs, outB, outputs);
}

void multiplyAdd (const float* matrix, const float* const* sources, int taps, int inputs, float* out, int outputs) noexcept
{
#if SUVEL_CAPTURE_SSE2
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
