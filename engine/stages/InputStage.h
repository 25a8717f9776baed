#pragma once

#include "engine/dsp/StereoBiquad.h"
#include "engine/dsp/NoiseGate.h"
#include "engine/stages/StageContract.h"

namespace suvel
{

/** The instrument input: mono sum, trim with polarity, the pickup loading model, the low cut and the
    noise gate. */
class InputStage
{
public:
    struct Settings
    {
        SliceRamp trimGain { 1.0f, 1.0f }; // linear
        bool invertPhase = false;
        bool mono = false;
        bool lineMode = false;             // Line skips the pickup model
        float impedanceMOhm = 1.0f;
        float lowCutHz = 20.0f;
        NoiseGate::Settings gate;
        SliceRamp gateEnabled { 1.0f, 1.0f }; // how much of the gate gain is applied
    };

    void prepare (double sampleRate);
    void reset() noexcept;

    /** Designs the filters and gate coefficients for the next slice. */
    void setup (const Settings& settings) noexcept;

    void process (StereoSlice slice) noexcept;

    const NoiseGate& getGate() const noexcept { return gate; }
    NoiseGate& getGate() noexcept { return gate; }

private:
    double sampleRate = 48000.0;
    Settings settings;
    float sign = 1.0f;
    StereoBiquad pickupLowPass, pickupResonance, lowCut;
    NoiseGate gate;
};

static_assert (isChainStage<InputStage>);

} // namespace suvel
