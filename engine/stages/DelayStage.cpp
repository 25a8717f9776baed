#include "engine/stages/DelayStage.h"

#include "engine/dsp/FiniteSample.h"
#include "engine/dsp/NoteDivisions.h"

#include <algorithm>
#include <limits>

namespace suvel
{

namespace
{
    // What the delay may leave out while idle: an input scaled below -140 dB (the smoothed
    // enable value creeps towards 0 without reaching it) and a tail below -200 dB.
    constexpr float idleInputGain = 1.0e-7f;
    constexpr float idleTailLevel = 1.0e-10f;

    // The repeats are left alone below -36 dBFS and ducked fully from -12 dBFS up.
    constexpr float duckFloor = 0.015848932f;   // -36 dBFS
    constexpr float duckCeiling = 0.25118864f;  // -12 dBFS
}

void DelayStage::prepare (double rate)
{
    sampleRate = rate;

    for (auto& line : lines)
        line.setSize ((int) (12.0 * rate) + 16);

    attack = (float) std::exp (-1.0 / (rate * 0.005));
    release = (float) std::exp (-1.0 / (rate * 0.15));
    fadeStep = (float) (1.0 / (0.05 * rate));
    reset();
}

void DelayStage::reset() noexcept
{
    clearTails();
    delayDuckEnvelope = 0.0f;
    delayTimePrevious = -1.0;
    delayTimeCurrent = 0.0;
    delayTimeFade = 1.0f;
}

void DelayStage::clearTails() noexcept
{
    for (auto& line : lines)
        line.reset();

    highPass.reset();
    lowPass.reset();

    silentWrites = std::numeric_limits<int>::max(); // an empty line holds only silence
}

double DelayStage::delayTimeInSamples (const Settings& s, double rate) noexcept
{
    if (s.sync > 0.5f)
        return rate * 60.0 / std::max ((double) s.bpm, 20.0) * noteDivisionBeats ((int) s.division);

    return rate * 0.001 * (double) s.time;
}

void DelayStage::setup (const Settings& s) noexcept
{
    mix = s.mix;
    enabled = s.enabled;
    const double t = delayTimeInSamples (s, sampleRate);

    if (std::isfinite (t))
    {
        if (delayTimePrevious < 0.0)
        {
            delayTimePrevious = t;
            delayTimeCurrent = t;
        }

        // A new time arriving during a crossfade waits for it to finish.
        if (std::abs (t - delayTimeCurrent) > 0.01 && delayTimeFade >= 1.0f)
        {
            delayTimePrevious = delayTimeCurrent;
            delayTimeCurrent = t;
            delayTimeFade = 0.0f;
        }
    }

    // Reads come before this sample's write, hence the one sample less: the delay is T.
    currentTap = lines[0].makeTap (delayTimeCurrent - 1.0);
    previousTap = lines[0].makeTap (delayTimePrevious - 1.0);

    highPass.design (biquadHighPass, sampleRate, s.lowCut, butterworthQ, 0.0);
    lowPass.design (biquadLowPass, sampleRate, s.highCut, butterworthQ, 0.0);

    // A non-finite sample that got into the loop would circulate for good: start afresh.
    if (highPass.isBroken() || lowPass.isBroken())
        clearTails();
    if (! std::isfinite (delayDuckEnvelope))
        delayDuckEnvelope = 0.0f;

    feedback = s.feedback * 0.01f;
    inputGain = s.enabled.end * (1.0f - s.bypassAmount);
    pingPong = s.pingPong > 0.5f;

    // Switched off with its tail died away the delay has nothing to play: it rests until the
    // next input, starting again from empty lines.
    idle = inputGain < idleInputGain && delayTimeFade >= 1.0f
        && (double) silentWrites > delayTimeCurrent + 4.0
        && highPass.isQuieterThan (idleTailLevel) && lowPass.isQuieterThan (idleTailLevel);
    if (idle)
        clearTails();

    // Between the two thresholds the duck gain 10^(-duck x (dB + 36) / 24 / 20) is
    // envelope^(-duck / 24) x 10^(-duck x 0.075); precomputed so a sample needs one power.
    duck = s.duck;
    fullDuckGain = std::pow (10.0f, -duck * 0.05f);
    duckExponent = -duck / 24.0f;
    duckScale = std::pow (10.0f, -duck * 0.075f);
}

float DelayStage::duckGain() const noexcept
{
    const float e = delayDuckEnvelope;

    if (duck == 0.0f || ! (e > duckFloor))
        return 1.0f;
    if (e >= duckCeiling)
        return fullDuckGain;

    return std::pow (e, duckExponent) * duckScale;
}

void DelayStage::processSample (float& left, float& right, float mixPercent, float enabledAmount) noexcept
{
    const float inL = finiteOrZero (left), inR = finiteOrZero (right);

    const float level = std::max (std::abs (inL), std::abs (inR));
    const float coeff = level > delayDuckEnvelope ? attack : release;
    delayDuckEnvelope = coeff * delayDuckEnvelope + (1.0f - coeff) * level;

    const float m = mixPercent * 0.01f;
    const float dry = 1.0f - enabledAmount * m;

    if (idle)
    {
        left = dry * inL;
        right = dry * inR;
        return;
    }

    float wet[2];
    for (int c = 0; c < 2; ++c)
    {
        const float b = lines[c].read (currentTap);
        float r = b;

        // Two fixed taps faded into each other: the time changes without a pitch glide.
        if (delayTimeFade < 1.0f)
        {
            const float a = lines[c].read (previousTap);
            r = a + (b - a) * delayTimeFade;
        }

        wet[c] = lowPass.process (c, highPass.process (c, r));
    }

    delayTimeFade = std::min (1.0f, delayTimeFade + fadeStep);

    const float gain = duckGain();

    const float sendLeft = (pingPong ? (inL + inR) * 0.5f : inL) * inputGain;
    const float sendRight = (pingPong ? 0.0f : inR) * inputGain;

    // With ping-pong each line feeds the other, so the repeats alternate sides.
    const float writeLeft = sendLeft + limitFeedback (feedback * wet[pingPong ? 1 : 0]);
    const float writeRight = sendRight + limitFeedback (feedback * wet[pingPong ? 0 : 1]);
    lines[0].write (writeLeft);
    lines[1].write (writeRight);

    if (std::abs (writeLeft) < idleTailLevel && std::abs (writeRight) < idleTailLevel)
        silentWrites = silentWrites < std::numeric_limits<int>::max() ? silentWrites + 1 : silentWrites;
    else
        silentWrites = 0;

    left = dry * inL + m * wet[0] * gain;
    right = dry * inR + m * wet[1] * gain;
}

void DelayStage::process (StereoSlice slice) noexcept
{
    const int n = std::min (slice.numSamples, maxSliceSize);
    float mixAt[maxSliceSize], enabledAt[maxSliceSize];
    mix.fill (mixAt, n);
    enabled.fill (enabledAt, n);

    for (int i = 0; i < n; ++i)
        processSample (slice.left[i], slice.right[i], mixAt[i], enabledAt[i]);
}

} // namespace suvel
