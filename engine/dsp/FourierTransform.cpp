#include "engine/dsp/FourierTransform.h"

#include <cmath>
#include <utility>

namespace suvel
{

FourierTransform::FourierTransform (int order)
    : size (1 << order),
      bitReversed ((size_t) size),
      twiddles ((size_t) (size / 2))
{
    for (int i = 0; i < size; ++i)
    {
        int reversed = 0;

        for (int bit = 0; bit < order; ++bit)
            if ((i >> bit) & 1)
                reversed |= 1 << (order - 1 - bit);

        bitReversed[(size_t) i] = reversed;
    }

    // Computed in double so that the tables add no error of their own.
    for (int k = 0; k < size / 2; ++k)
    {
        const double angle = -2.0 * 3.141592653589793238 * k / size;
        twiddles[(size_t) k] = { (float) std::cos (angle), (float) std::sin (angle) };
    }
}

void FourierTransform::perform (std::complex<float>* data, bool inverse) const noexcept
{
    for (int i = 0; i < size; ++i)
        if (const int j = bitReversed[(size_t) i]; j > i)
            std::swap (data[i], data[j]);

    // Products written out: std::complex's operator* guards against infinities at a high cost.
    for (int half = 1, stride = size / 2; half < size; half *= 2, stride /= 2)
    {
        for (int start = 0; start < size; start += 2 * half)
        {
            for (int k = 0; k < half; ++k)
            {
                const auto w = twiddles[(size_t) (k * stride)];
                const float wr = w.real(), wi = inverse ? -w.imag() : w.imag();
                auto& a = data[start + k];
                auto& b = data[start + k + half];
                const float br = b.real() * wr - b.imag() * wi;
                const float bi = b.real() * wi + b.imag() * wr;
                b = { a.real() - br, a.imag() - bi };
                a = { a.real() + br, a.imag() + bi };
            }
        }
    }

    if (inverse)
    {
        const float scale = 1.0f / (float) size;

        for (int i = 0; i < size; ++i)
            data[i] *= scale;
    }
}

} // namespace suvel
