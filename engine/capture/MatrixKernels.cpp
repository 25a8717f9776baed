#include "MatrixKernels.h"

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
} // namespace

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
