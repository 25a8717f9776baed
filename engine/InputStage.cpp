/*
 * Conditions the stereo input one sample at a time. It averages to mono if asked and applies a
 * trim gain, ramped across the block and carrying the phase sign. It then runs the pickup-loading
 * filters and a low cut, and scales by a linked gate whose enablement also ramps. prepare stores
 * the rate that setup designs its filters at, so it must come first.
 */
#include "engine/InputStage.h"
#include "engine/SampleGuard.h"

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
    for (int ch = 0; ch < 2; ++ch)
    {
        pickupLowPass[ch].z1 = pickupLowPass[ch].z2 = 0.0;
        pickupResonance[ch].z1 = pickupResonance[ch].z2 = 0.0;
        lowCut[ch].z1 = lowCut[ch].z2 = 0.0;
    }

    gate.reset();
}

void InputStage::setup (const Settings& newSettings) noexcept
{
    settings = newSettings;
    sign = settings.invertPhase ? -1.0f : 1.0f;

    const float z = settings.impedanceMOhm;
    // The corner scales with the square root of the impedance: 1 MΩ gives 18 kHz and 0.25 MΩ gives
    // 9 kHz.
    const double lowPassHz = (double) (18000.0f * std::sqrt (z));
    const double resonanceHz = std::min (2800.0, 0.45 * sampleRate);
    // The gain is 2 · log2 of the impedance in dB, clamped. 1 MΩ gives 0 dB, 2 MΩ gives +2 dB, 0.5
    // MΩ gives -2 dB, and 0.1 MΩ (-6.6 dB) is held at -6 dB.
    const double resonanceDb = (double) std::clamp (2.0f * std::log2 (z), -6.0f, 2.0f);

    for (int ch = 0; ch < 2; ++ch)
    {
        designBiquad (pickupLowPass[ch], 0, sampleRate, lowPassHz, 0.7071, 0.0);
        designBiquad (pickupResonance[ch], 2, sampleRate, resonanceHz, 0.7, resonanceDb); // alpha = sin w / 1.4
        designBiquad (lowCut[ch], 1, sampleRate, (double) settings.lowCutHz, 0.7071, 0.0);
    }

    gate.setup (settings.gate);
}

void InputStage::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept
{
    const float trimStep = settings.trimGainEnd - settings.trimGainStart;
    const float enabledStep = settings.gateEnabledEnd - settings.gateEnabledStart;
    const float count = (float) n;

    for (int i = 0; i < n; ++i)
    {
        float x[2] = { finiteOrZero (inLeft[i]), finiteOrZero (inRight[i]) };

        if (settings.mono)
            x[0] = x[1] = (x[0] + x[1]) * 0.5f;

        // position runs from 1/n up to exactly 1, so the last sample lands on the end values; for
        // n = 4 it is 0.25, 0.5, 0.75, 1.
        const float position = (float) (i + 1) / count;
        const float g = (settings.trimGainStart + trimStep * position) * sign;
        float z[2];

        for (int ch = 0; ch < 2; ++ch)
        {
            const float trimmed = x[ch] * g;
            // The loading filters run in Line mode too, so switching modes needs no restart.
            const float loaded = pickupResonance[ch].process (pickupLowPass[ch].process (trimmed));
            z[ch] = lowCut[ch].process (settings.lineMode ? trimmed : loaded);
        }

        // One gain computed from both channels keeps the gate stereo-linked.
        const float gateGain = gate.processSample (z[0], z[1]);
        const float enabled = settings.gateEnabledStart + enabledStep * position;
        // Crossfades between no gating and the gate's gain. With enabled 0 the result is 1; with
        // gateGain 0.2 and enabled 0.5 it is 0.6.
        const float applied = 1.0f + (gateGain - 1.0f) * enabled;
        outLeft[i] = z[0] * applied;
        outRight[i] = z[1] * applied;
    }
}

} // namespace suvel
