#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace suvel
{

/** The element-wise activations a capture's layers may name. */
struct CaptureActivation
{
    enum class Kind
    {
        tanh,
        hardTanh,
        relu,
        leakyRelu,
        sigmoid,
        silu,
        hardSwish,
        softSign,
        fastTanh,      // the rational approximation some players use in place of tanh
        prelu,         // a leaky ReLU with a slope per channel
        leakyHardTanh  // hard tanh with slopes outside its limits
    };

    Kind kind = Kind::tanh;
    float slope = 0.01f;              // negative slope of the leaky ReLU, and of a PReLU without slopes
    std::vector<float> slopes;        // a PReLU's, one a channel
    float minValue = -1.0f, maxValue = 1.0f, minSlope = 0.01f, maxSlope = 0.01f; // the leaky hard tanh's

    /** The activation of channel `channel`'s value. */
    float operator() (float x, int channel) const noexcept
    {
        switch (kind)
        {
            case Kind::prelu:
            {
                const float s = slopes.empty() ? slope : slopes[(size_t) channel % slopes.size()];
                return x > 0.0f ? x : s * x;
            }
            case Kind::leakyHardTanh:
                return x < minValue ? minValue + (x - minValue) * minSlope
                                    : x > maxValue ? maxValue + (x - maxValue) * maxSlope : x;
            case Kind::fastTanh:
            {
                const float a = std::abs (x), x2 = x * x;
                return x * (2.45550750702956f + 2.45550750702956f * a + (0.893229853513558f + 0.821226666969744f * a) * x2)
                       / (2.44506634652299f + (2.44506634652299f + x2) * std::abs (x + 0.814642734961073f * x * a));
            }
            case Kind::tanh:
            case Kind::hardTanh:
            case Kind::relu:
            case Kind::leakyRelu:
            case Kind::sigmoid:
            case Kind::silu:
            case Kind::hardSwish:
            case Kind::softSign:
                break;
        }
        return (*this) (x);
    }

    float operator() (float x) const noexcept
    {
        switch (kind)
        {
            case Kind::tanh:      return std::tanh (x);
            case Kind::hardTanh:  return std::clamp (x, -1.0f, 1.0f);
            case Kind::relu:      return x > 0.0f ? x : 0.0f;
            case Kind::leakyRelu: return x > 0.0f ? x : slope * x;
            case Kind::sigmoid:   return sigmoid (x);
            case Kind::silu:      return x * sigmoid (x);
            case Kind::hardSwish: return x * std::clamp (x + 3.0f, 0.0f, 6.0f) / 6.0f;
            case Kind::softSign:  return x / (1.0f + std::abs (x));
            case Kind::fastTanh:
            case Kind::prelu:
            case Kind::leakyHardTanh: return (*this) (x, 0);
        }
        return x;
    }

    /** The activation of each value; the choice is made once for the whole run. */
    void apply (float* values, int count) const noexcept
    {
        switch (kind)
        {
            case Kind::tanh:
                for (int i = 0; i < count; ++i)
                    values[i] = std::tanh (values[i]);
                return;
            case Kind::leakyRelu:
                for (int i = 0; i < count; ++i)
                    values[i] = values[i] > 0.0f ? values[i] : slope * values[i];
                return;
            case Kind::hardTanh:
            case Kind::relu:
            case Kind::sigmoid:
            case Kind::silu:
            case Kind::hardSwish:
            case Kind::softSign:
            case Kind::fastTanh:
            case Kind::prelu:
            case Kind::leakyHardTanh:
                break;
        }

        for (int i = 0; i < count; ++i)
            values[i] = (*this) (values[i], i);
    }

    static float sigmoid (float x) noexcept { return 1.0f / (1.0f + std::exp (-x)); }
};

} // namespace suvel
