#include "engine/dsp/NoiseGate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace suvel
{

void NoiseGate::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    configured = false;
    reset();
}

void NoiseGate::reset() noexcept
{
    envelope = 0.0f;
    gainDb = 0.0f;
    gain = 1.0f;
    holdCounter = 0;
    open = false;
}

void NoiseGate::setup (const Settings& newSettings) noexcept
{
    // The exponentials cost more than gating a short slice, so they are only redone when a control moved.
    if (configured && newSettings.thresholdDb == settings.thresholdDb && newSettings.attackMs == settings.attackMs
        && newSettings.holdMs == settings.holdMs && newSettings.releaseMs == settings.releaseMs
        && newSettings.rangeDb == settings.rangeDb)
        return;

    configured = true;
    settings = newSettings;
    detectorAttack = (float) std::exp (-1.0 / (sampleRate * 0.0001));
    detectorRelease = (float) std::exp (-1.0 / (sampleRate * 0.01));
    gainAttack = (float) std::exp (-1.0 / ((double) settings.attackMs * 0.001 * sampleRate));
    gainRelease = (float) std::exp (-1.0 / ((double) settings.releaseMs * 0.001 * sampleRate));
    openLevel = settings.thresholdDb + 3.0f;
    certainlyOpen = (float) std::pow (10.0, ((double) openLevel + 0.01) / 20.0);
    certainlyClosed = (float) std::pow (10.0, ((double) settings.thresholdDb - 6.01) / 20.0);
    holdSamples = (int) (sampleRate * 0.001 * (double) settings.holdMs);
}

float NoiseGate::levelDb (float envelopeValue) noexcept
{
    return 20.0f * std::log10 (std::max (1.0e-9f, envelopeValue));
}

float NoiseGate::applyLevel (float level) noexcept
{
    // Hysteresis: opening needs 3 dB above the threshold; between the two nothing changes.
    if (level > openLevel)
    {
        open = true;
        holdCounter = holdSamples;
    }
    else if (level < settings.thresholdDb)
    {
        if (holdCounter > 0)
            --holdCounter;
        else
            open = false;
    }

    return glide (open ? 0.0f : -settings.rangeDb * std::clamp ((settings.thresholdDb - level) / 6.0f, 0.0f, 1.0f));
}

float NoiseGate::glide (float target) noexcept
{
    const float c = target > gainDb ? gainAttack : gainRelease;
    const float next = c * gainDb + (1.0f - c) * target;

    if (next != gainDb) // an open, settled gate skips the power
    {
        // Settling on 0 dB would end in subnormal values, which are slow wherever flush-to-zero is
        // not set; their gain is exactly 1 all the same.
        gainDb = std::abs (next - target) < std::numeric_limits<float>::min() ? target : next;
        gain = std::pow (10.0f, gainDb * 0.05f);
    }

    return gain;
}

} // namespace suvel
