#pragma once

#include "engine/dsp/StereoBiquad.h"
#include "engine/dsp/StereoDelayLine.h"

namespace suvel
{

/** The shimmer: an octave-up pitch shifter whose band-limited output the reverb adds to its input.
    Two taps on a short line whose delays fall by one sample per sample, half a window apart, each
    faded out around its wrap point. */
class ShimmerShifter
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;

    /** Forgets the held signal (entering the full bypass); filters and ramp phase keep running. */
    void clearTails() noexcept;

    /** Writes n stereo samples and returns the band-limited octave-up signal of each channel. */
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept;

    double getPhase() const noexcept { return phase; }

private:
    double rate = 48000.0;
    double window = 3840.0;
    double phaseIncrement = 1.0 / 3840.0;
    double phase = 0.0;
    StereoDelayLine line;
    StereoBiquad highPass, lowPass;
};

} // namespace suvel
