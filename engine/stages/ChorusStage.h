#pragma once

#include "engine/dsp/StereoBiquad.h"
#include "engine/dsp/DelayLine.h"
#include "engine/dsp/PhaseRotor.h"
#include "engine/stages/StageContract.h"

namespace suvel
{

/** A short delay around 12 ms swept by a sine, the right channel a quarter period ahead of
    the left, filtered and mixed with the dry signal. */
class ChorusStage
{
public:
    /** Slice values of the chorus, in the registry's units. */
    struct Settings
    {
        float rate = 0.8f;        // Hz
        float depth = 60.0f;      // %: 100 sweeps the delay by +-6 ms
        float lowCut = 120.0f;    // Hz, on the wet signal
        float highCut = 7500.0f;  // Hz, on the wet signal
        SliceRamp mix { 40.0f, 40.0f }; // %
        SliceRamp enabled { 0.0f, 0.0f };
    };

    /** Fixes the rate and sizes the two 25 ms lines. Allocates. */
    void prepare (double sampleRate);

    /** Clears the lines and filters and puts the sweep back to its start. */
    void reset() noexcept;

    /** Designs the wet filters and the sweep step from the slice values. */
    void setup (const Settings& settings) noexcept;

    /** The cabinet output in, the chorused signal out; the sweep moves on by one step per sample.
        The channels do not interact. */
    void process (StereoSlice slice) noexcept;

    double getPhase() const noexcept { return phase; }

    /** The delay the channel reads at the current sweep position, in samples. */
    double getDelay (int channel) const noexcept;

private:
    void processSample (float& left, float& right, float mix, float enabled) noexcept;
    void advance() noexcept;

    DelayLine lines[2];
    StereoBiquad highPass, lowPass;
    double sampleRate = 48000.0;
    double phase = 0.0, increment = 0.0;
    double depthSeconds = 0.0;
    SliceRamp mix, enabled;

    // sin and cos of the phase, carried by rotation within a slice and taken afresh from the
    // phase at every setup, so the sweep costs no trigonometry per sample.
    PhaseRotor sweep;
};

static_assert (isChainStage<ChorusStage>);

} // namespace suvel
