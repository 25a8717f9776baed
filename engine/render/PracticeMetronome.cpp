/*
 * Produces the click one sample at a time: a beat phase advances by metronomeIncrement per sample,
 * and each time it passes 1.0 a new click starts. startBlock() must run before a block's
 * nextSample() calls so the increment matches the tempo.
 */
#include "engine/render/PracticeMetronome.h"

#include "engine/dsp/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

void PracticeMetronome::reset() noexcept
{
    metronomePhase = 1.0;
    clickSample = -1;
    metronomeBeat = 0;
    metronomeRunning = false;
}

void PracticeMetronome::startBlock (bool wanted, double sampleRate, float bpm) noexcept
{
    clickRate = sampleRate;
    // At 120 BPM and 48 kHz: 120 / 2,880,000 gives one beat per 24000 samples.
    metronomeIncrement = std::clamp ((double) bpm, 20.0, 300.0) / (sampleRate * 60.0);

    if (wanted && ! metronomeRunning)
    {
        metronomePhase = 1.0;
        metronomeBeat = 0;
    }

    metronomeRunning = wanted;
}

float PracticeMetronome::nextSample() noexcept
{
    if (metronomeRunning)
    {
        if (metronomePhase >= 1.0)
        {
            clickSample = 0;
            clickAccent = metronomeBeat == 0;
            metronomeBeat = (metronomeBeat + 1) % 4;
            // Subtracting keeps the fractional overshoot, so beats don't drift.
            metronomePhase -= 1.0;
        }

        metronomePhase += metronomeIncrement;
    }

    if (clickSample < 0)
        return 0.0f;

    const double t = (double) clickSample / clickRate;
    ++clickSample;

    // 25 ms is 1200 samples at 48 kHz.
    if (t >= 0.025)
    {
        clickSample = -1;
        return 0.0f;
    }

    const double frequency = clickAccent ? 1760.0 : 1320.0;
    const double window = std::sin (pi * t / 0.025);
    return (float) (std::sin (twoPi * frequency * t) * std::exp (-120.0 * t) * 0.045 * window * window);
}

} // namespace suvel
