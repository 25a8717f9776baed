#pragma once

#include "engine/DspPrimitives.h"

namespace suvel
{

/** Octave-up pitch shifter that feeds the reverb input: two taps on a short line whose delays
    fall by one sample per sample, half a window apart, each faded out around its wrap point. */
class ShimmerStage
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;

    /** Forgets the held signal (entering the full bypass); filters and ramp phase keep running. */
    void clearTails() noexcept;

    /** Per-slice filter designs and window length. */
    void setup() noexcept;

    /** Writes one stereo sample and returns the band-limited octave-up signal of each channel. */
    void process (float inLeft, float inRight, float& outLeft, float& outRight) noexcept;

    /** Moves the 12.5 Hz ramp on by one sample; called once after the whole sample. */
    void advance() noexcept;

    double getPhase() const noexcept { return phase; }

private:
    float shiftChannel (int channel, float x, float fadeIn, double tapOld, double tapNew) noexcept;

    double rate = 48000.0;
    double window = 3840.0;
    double phase = 0.0;
    DelayLine lines[2];
    Biquad highPass[2], lowPass[2];
};

} // namespace suvel
