#include "engine/stages/InputStage.h"

#include "engine/dsp/FiniteSample.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

void InputStage::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    gate.prepare (sampleRate);
    reset();
}

void InputStage::reset() noexcept
{
    pickupLowPass.reset();
    pickupResonance.reset();
    lowCut.reset();
    gate.reset();
}

void InputStage::setup (const Settings& newSettings) noexcept
{
    settings = newSettings;
    sign = settings.invertPhase ? -1.0f : 1.0f;

    const float z = settings.impedanceMOhm;
    const double lowPassHz = (double) (18000.0f * std::sqrt (z));
    const double resonanceHz = std::min (2800.0, 0.45 * sampleRate);
    const double resonanceDb = (double) std::clamp (2.0f * std::log2 (z), -6.0f, 2.0f);
    pickupLowPass.design (biquadLowPass, sampleRate, lowPassHz, butterworthQ, 0.0);
    pickupResonance.design (biquadPeak, sampleRate, resonanceHz, 0.7, resonanceDb); // alpha = sin w / 1.4
    lowCut.design (biquadHighPass, sampleRate, (double) settings.lowCutHz, butterworthQ, 0.0);

    gate.setup (settings.gate);
}

void InputStage::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept
{
    n = std::min (n, maxBlock);
    const float trimStep = settings.trimGainEnd - settings.trimGainStart;
    const float enabledStep = settings.gateEnabledEnd - settings.gateEnabledStart;
    const float count = (float) n;
    alignas (16) float trimmed[2 * maxBlock], loaded[2 * maxBlock];
    float position[maxBlock];

    for (int i = 0; i < n; ++i)
    {
        float l = finiteOrZero (inLeft[i]), r = finiteOrZero (inRight[i]);

        if (settings.mono)
            l = r = (l + r) * 0.5f;

        position[i] = (float) (i + 1) / count;
        const float g = (settings.trimGainStart + trimStep * position[i]) * sign;
        trimmed[2 * i] = l * g;
        trimmed[2 * i + 1] = r * g;
    }

    // The loading filters run in Line mode too, so switching modes needs no restart.
    std::copy (trimmed, trimmed + 2 * n, loaded);
    StereoBiquad* const pickup[] = { &pickupLowPass, &pickupResonance };
    runChain (pickup, loaded, n);

    float* z = settings.lineMode ? trimmed : loaded;
    StereoBiquad* const cut[] = { &lowCut };
    runChain (cut, z, n);

    for (int i = 0; i < n; ++i)
    {
        const float gateGain = gate.processSample (z[2 * i], z[2 * i + 1]);
        const float enabled = settings.gateEnabledStart + enabledStep * position[i];
        const float applied = 1.0f + (gateGain - 1.0f) * enabled;
        outLeft[i] = z[2 * i] * applied;
        outRight[i] = z[2 * i + 1] * applied;
    }
}

} // namespace suvel
