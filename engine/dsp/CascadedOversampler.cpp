#include "engine/dsp/CascadedOversampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace suvel
{

void CascadedOversampler::prepare (int numChannels, int factorIndex, int maxBlock)
{
    numStages = std::clamp (factorIndex, 0, maxStages);
    maxBlockSize = std::max (1, maxBlock);
    latency = 0.0f;
    float order = 1.0f;

    for (int k = 0; k < numStages; ++k)
    {
        // The framework's designs at maximum quality: the first stage has the narrow transitions.
        HalfBandOversampler::Design design;
        design.transitionWidthUp = 0.10f * (k == 0 ? 0.5f : 1.0f);
        design.transitionWidthDown = 0.12f * (k == 0 ? 0.5f : 1.0f);
        design.stopbandDbUp = -90.0f + 10.0f * (float) k;
        design.stopbandDbDown = -75.0f + 10.0f * (float) k;
        stages[k].prepare (numChannels, maxBlockSize << k, design);

        // Each stage's latency at its own doubled rate, brought to the base rate, summed in float.
        order *= 2.0f;
        latency += (float) (stages[k].getUpOrder() + stages[k].getDownOrder()) * 0.5f / order;
    }

    // A fractional remainder is made up to a whole sample by an allpass delay of 0.618 to 1.618
    // samples; the remainder's whole part is then always zero.
    float fraction = 1.0f - (latency - std::floor (latency));

    if (fraction == 1.0f)
        fraction = 0.0f;
    else if (fraction < 0.618f)
        fraction += 1.0f;

    useAllpass = numStages > 0 && fraction > 0.0f;
    allpassCoefficient = (1.0f - fraction) / (1.0f + fraction);
    latency += useAllpass ? fraction : 0.0f;

    for (auto& buffer : scratch)
        buffer.assign ((size_t) (maxBlockSize * 4), 0.0f);

    allpass.assign ((size_t) std::max (0, numChannels), AllpassState());
    reset();
}

void CascadedOversampler::reset() noexcept
{
    for (int k = 0; k < numStages; ++k)
        stages[k].reset();

    std::fill (allpass.begin(), allpass.end(), AllpassState());
}

void CascadedOversampler::upsample (int channel, const float* input, float* output, int n) noexcept
{
    n = std::min (n, maxBlockSize);

    if (n < 1 || channel < 0 || channel >= (int) allpass.size())
        return;

    if (numStages == 0)
    {
        std::copy_n (input, n, output);
        return;
    }

    // Ping-pong through the scratch buffers; the last stage writes the output.
    const float* from = input;

    for (int k = 0; k < numStages; ++k)
    {
        float* to = k == numStages - 1 ? output : scratch[k & 1].data();
        stages[k].upsample (channel, from, to, n << k);
        from = to;
    }
}

void CascadedOversampler::downsample (int channel, const float* input, float* output, int n) noexcept
{
    n = std::min (n, maxBlockSize);

    if (n < 1 || channel < 0 || channel >= (int) allpass.size())
        return;

    if (numStages == 0)
    {
        std::copy_n (input, n, output);
        return;
    }

    const float* from = input;

    for (int k = numStages - 1; k >= 0; --k)
    {
        float* to = k == 0 ? output : scratch[k & 1].data();
        stages[k].downsample (channel, from, to, n << k);
        from = to;
    }

    if (useAllpass)
    {
        // y = x[i - 1] + a (x[i] - y[i - 1]), in the framework's order of operations.
        auto& state = allpass[(size_t) channel];
        float previousInput = state.input, previousOutput = state.output;

        for (int i = 0; i < n; ++i)
        {
            const float x = output[i];
            previousOutput = previousInput + allpassCoefficient * (x - previousOutput);
            previousInput = x;
            output[i] = previousOutput;
        }

        state = { previousInput, previousOutput };
    }
}

void CascadedOversampler::copyChannel (int from, int to) noexcept
{
    if (from == to || std::min (from, to) < 0 || std::max (from, to) >= (int) allpass.size())
        return;

    for (int k = 0; k < numStages; ++k)
        stages[k].copyChannel (from, to);

    allpass[(size_t) to] = allpass[(size_t) from];
}

bool CascadedOversampler::channelsMatch (int a, int b) const noexcept
{
    if (std::min (a, b) < 0 || std::max (a, b) >= (int) allpass.size())
        return false;

    for (int k = 0; k < numStages; ++k)
        if (! stages[k].channelsMatch (a, b))
            return false;

    const auto& x = allpass[(size_t) a];
    const auto& y = allpass[(size_t) b];
    return std::memcmp (&x, &y, sizeof x) == 0;
}

} // namespace suvel
