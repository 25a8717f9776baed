/*
 * Conditions the instrument input before the rest of the chain. prepare fixes the rate and the
 * gate, then clears every filter, and setup must run before each slice so that the filter designs
 * and polarity match its settings. process works in one slice: it zeroes non-finite samples,
 * optionally sums them to mono, and applies the ramped trim with polarity into an interleaved
 * buffer. That buffer then runs through the pickup and low-cut biquads, and finally through the
 * gate, whose gain is faded in by its own ramp.
 */
#include "engine/stages/InputStage.h"

#include "engine/dsp/FiniteSample.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

void InputStage::prepare (double newSampleRate)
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

    gate.setup (settings.gate);

    const float z = settings.impedanceMOhm;
    // The cutoff grows with the square root of the impedance: 1 MOhm gives 18000 Hz and 0.25 MOhm
    // gives 9000 Hz.
    const double lowPassHz = (double) (18000.0f * std::sqrt (z));
    // The resonance stays below 0.45 of the rate, so at 48 kHz it sits at 2800 Hz.
    const double resonanceHz = std::min (2800.0, 0.45 * sampleRate);
    // The peak is 0 dB at 1 MOhm and -2 dB at 0.5 MOhm, clamped to -6 to +2 dB, so 2 MOhm and
    // above give +2 dB.
    const double resonanceDb = (double) std::clamp (2.0f * std::log2 (z), -6.0f, 2.0f);
    pickupLowPass.design (biquadLowPass, sampleRate, lowPassHz, butterworthQ, 0.0);
    pickupResonance.design (biquadPeak, sampleRate, resonanceHz, 0.7, resonanceDb); // alpha = sin w / 1.4
    lowCut.design (biquadHighPass, sampleRate, (double) settings.lowCutHz, butterworthQ, 0.0);
}

void InputStage::process (StereoSlice slice) noexcept
{
    // The scratch buffers hold maxSliceSize frames, so any samples past that are left untouched.
    const int n = std::min (slice.numSamples, maxSliceSize);
    alignas (16) float trimmed[2 * maxSliceSize], loaded[2 * maxSliceSize];
    float position[maxSliceSize];

    for (int i = 0; i < n; ++i)
    {
        float l = finiteOrZero (slice.left[i]), r = finiteOrZero (slice.right[i]);

        if (settings.mono)
            l = r = (l + r) * 0.5f;

        position[i] = slicePosition (i, n);
        const float g = settings.trimGain.at (position[i]) * sign;
        trimmed[2 * i] = l * g;
        trimmed[2 * i + 1] = r * g;
    }

    // The output is always read from trimmed; in Line mode that buffer has had only the low cut.
    float* z = trimmed;

    if (settings.lineMode)
    {
        // The loading filters run in Line mode too, so switching modes needs no restart.
        std::copy (trimmed, trimmed + 2 * n, loaded);
        StereoBiquad* const pickup[] = { &pickupLowPass, &pickupResonance };
        runChain (pickup, loaded, n);
        StereoBiquad* const cut[] = { &lowCut };
        runChain (cut, trimmed, n);
    }
    else
    {
        StereoBiquad* const chain[] = { &pickupLowPass, &pickupResonance, &lowCut };
        runChain (chain, trimmed, n);
    }

    for (int i = 0; i < n; ++i)
    {
        const float gateGain = gate.processSample (z[2 * i], z[2 * i + 1]);
        // The gate gain is faded toward unity by the ramp: enabled 0 gives 1, and enabled 0.5 with
        // a gate gain of 0.2 gives 0.6.
        const float applied = 1.0f + (gateGain - 1.0f) * settings.gateEnabled.at (position[i]);
        slice.left[i] = z[2 * i] * applied;
        slice.right[i] = z[2 * i + 1] * applied;
    }
}

} // namespace suvel
