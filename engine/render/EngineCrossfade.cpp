/*
 * Switches between two SoundEngine instances with a linear crossfade. prepare() sets the fade
 * length and makes the first engine run. start() stores both snapshots and resets the standby
 * engine. process() then runs both engines until the fade completes and swaps their roles.
 */
#include "engine/render/EngineCrossfade.h"

#include <algorithm>

namespace suvel
{

void EngineCrossfade::prepare (double sampleRate) noexcept
{
    activeEngine = 0;
    fading = false;
    fadePosition = 0;

    const double fadeSamples = sampleRate * 0.05;
    // At 48 kHz this gives 2400 samples; below 20 Hz it falls back to 1, and the 1e8 cap keeps the
    // int cast in range.
    fadeLength = fadeSamples >= 1.0 ? (int) std::min (fadeSamples, 1.0e8) : 1;
}

void EngineCrossfade::start (const ParameterSnapshot& from, const ParameterSnapshot& to) noexcept
{
    fadeFromSnapshot = from;
    fadeToSnapshot = to;
    engines[1 - activeEngine]->reset();
    fading = true;
    fadePosition = 0;
}

void EngineCrossfade::process (float* left, float* right, float* standbyLeft, float* standbyRight, int numSamples,
                               const float* values, bool bypassed) noexcept
{
    auto& running = *engines[activeEngine];

    if (! fading)
    {
        running.process (left, right, numSamples, values, bypassed);
        return;
    }

    // Copied before the running engine overwrites the input in place.
    std::copy_n (left, numSamples, standbyLeft);
    std::copy_n (right, numSamples, standbyRight);
    running.process (left, right, numSamples, fadeFromSnapshot.data(), bypassed);
    engines[1 - activeEngine]->process (standbyLeft, standbyRight, numSamples, values, bypassed);

    for (int i = 0; i < numSamples; ++i)
    {
        const float w = std::min (1.0f, (float) fadePosition / (float) fadeLength);
        ++fadePosition;
        left[i] += (standbyLeft[i] - left[i]) * w;
        right[i] += (standbyRight[i] - right[i]) * w;
    }

    if (fadePosition >= fadeLength)
    {
        fading = false;
        activeEngine = 1 - activeEngine;
    }
}

} // namespace suvel
