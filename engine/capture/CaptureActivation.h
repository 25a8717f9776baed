#pragma once

#include <algorithm>
#include <cmath>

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
        softSign
    };

    Kind kind = Kind::tanh;
    float slope = 0.01f; // negative slope of the leaky ReLU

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
                break;
        }

        for (int i = 0; i < count; ++i)
            values[i] = (*this) (values[i]);
    }

    static float sigmoid (float x) noexcept { return 1.0f / (1.0f + std::exp (-x)); }
};

} // namespace suvel
