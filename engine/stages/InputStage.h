#pragma once

#include "engine/stages/NoiseGate.h"
#include "engine/dsp/StereoBiquad.h"

namespace suvel
{

/** The instrument input: mono sum, trim with polarity, the pickup loading model, the low cut and the
    noise gate, for one slice of up to 512 stereo samples at the base rate. */
class InputStage
{
public:
    static constexpr int maxBlock = 512;

    struct Settings
    {
        float trimGainStart = 1.0f, trimGainEnd = 1.0f; // linear, ramped over the slice
        bool invertPhase = false;
        bool mono = false;
        bool lineMode = false;       // Line skips the pickup model
        float impedanceMOhm = 1.0f;
        float lowCutHz = 20.0f;
        NoiseGate::Settings gate;
        float gateEnabledStart = 1.0f, gateEnabledEnd = 1.0f; // ramped mix of the gate gain
    };

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    /** Designs the filters and gate coefficients for the next slice. */
    void setup (const Settings& settings) noexcept;

    /** Reads n <= 512 samples per channel and writes the gated signal; the outputs may alias the
        inputs. */
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept;

    const NoiseGate& getGate() const noexcept { return gate; }
    NoiseGate& getGate() noexcept { return gate; }

private:
    double sampleRate = 48000.0;
    Settings settings;
    float sign = 1.0f;
    StereoBiquad pickupLowPass, pickupResonance, lowCut;
    NoiseGate gate;
};

} // namespace suvel
