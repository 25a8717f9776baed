#pragma once

#include "engine/dsp/StereoBiquad.h"
#include "engine/dsp/DelayLine.h"
#include "engine/dsp/Ducking.h"
#include "engine/stages/StageContract.h"

#include <cmath>

namespace suvel
{

/** Keeps a feedback sample within bounds without touching it while it is within +-1:
    beyond that it bends smoothly (continuous in value and slope, rising all the way) towards
    +-2, so hot repeats are squeezed instead of jumping to a lower level. */
inline float limitFeedback (float x) noexcept
{
    if (x > 1.0f)
        return 1.0f + std::tanh (x - 1.0f);
    if (x < -1.0f)
        return -1.0f - std::tanh (-1.0f - x);
    return x;
}

/** The echo: free or tempo-synchronised time with a 50 ms two-tap crossfade when the time
    changes (no pitch glide), high- and low-pass filters inside the feedback loop, optional
    ping-pong between the two lines, and ducking of the repeats while the guitar plays.
    Switched off with its tail died away it rests (passes the dry signal) until it is needed. */
class DelayStage
{
public:
    /** Slice values of the delay, in the registry's units. The time and the tempo are the values
        asked for, not smoothed ones: a change is one crossfade between two fixed taps. */
    struct Settings
    {
        float time = 375.0f;      // ms, when not synced
        bool sync = true;         // the time follows the tempo and the division
        float division = 7.0f;    // note division index ("1/8D")
        float bpm = 120.0f;
        float feedback = 30.0f;   // %
        float lowCut = 150.0f;    // Hz, inside the feedback loop
        float highCut = 6500.0f;  // Hz, inside the feedback loop
        bool pingPong = true;     // repeats alternate left and right
        float duck = 6.0f;        // dB of attenuation of the repeats while the guitar plays
        SliceRamp mix { 20.0f, 20.0f }; // %
        SliceRamp enabled { 0.0f, 0.0f }; // ramped for the output; its slice value (the end) scales what enters the lines
        float bypassAmount = 0.0f;  // the engine's bypass: what enters the lines is scaled by 1 - amount
    };

    /** Fixes the rate and sizes the two 12 s lines (a whole note at 20 BPM). Allocates. */
    void prepare (double sampleRate);

    /** Clears the lines, filters and ducking; the next setup takes its time without a fade. */
    void reset() noexcept;

    /** Silences the repeats (lines and loop filters) without touching the time; used once when
        the full bypass is entered so no old tail returns when it is released. */
    void clearTails() noexcept;

    /** Takes the slice values: delay time (starting a crossfade when it moved), filters,
        ducking and ping-pong. */
    void setup (const Settings& settings) noexcept;

    void process (StereoSlice slice) noexcept;

    /** The delay time in samples that a slice's settings ask for. */
    static double delayTimeInSamples (const Settings& settings, double sampleRate) noexcept;

    double getTimeCurrent() const noexcept { return delayTimeCurrent; }
    double getTimePrevious() const noexcept { return delayTimePrevious; }
    float getTimeFade() const noexcept { return delayTimeFade; }
    /** Resting this slice: switched off and nothing left to repeat. */
    bool isIdle() const noexcept { return idle; }

private:
    DelayLine lines[2];
    StereoBiquad highPass, lowPass;
    double sampleRate = 48000.0;
    double delayTimePrevious = -1.0, delayTimeCurrent = 0.0;
    DelayLine::Tap currentTap, previousTap; // the two times, prepared for reading (both lines alike)
    float delayTimeFade = 1.0f, fadeStep = 0.0f;
    float feedback = 0.0f, inputGain = 0.0f;
    Ducking ducking;
    SliceRamp mix, enabled;
    bool pingPong = false;
    bool idle = false;
    int silentWrites = 0; // consecutive (near) silent samples written into both lines
};

static_assert (isChainStage<DelayStage>);

} // namespace suvel
