#pragma once

#include "engine/ParameterSnapshot.h"
#include "engine/SliceValues.h"
#include "engine/dsp/BlockDelay.h"
#include "engine/dsp/ChannelLink.h"
#include "engine/stages/AmplifierStage.h"
#include "engine/stages/CabinetStage.h"
#include "engine/stages/ChorusStage.h"
#include "engine/stages/DelayStage.h"
#include "engine/stages/InputStage.h"
#include "engine/stages/ModulationStage.h"
#include "engine/stages/OutputStage.h"
#include "engine/stages/ReverbStage.h"

#include <array>
#include <cstdint>

namespace suvel
{

/** The whole signal chain of one stereo stream.

    The frame smooths the parameters and slices the calls, keeps the latency-aligned dry paths and
    the bypass, and runs the stages (StageContract.h) in chain order. Its output is always exactly
    maxLatency + lookahead samples late, whatever the settings and the bypass.

    No virtual functions, no locks; allocates only in the constructor and prepare. */
class SoundEngine
{
public:
    static constexpr int maxSliceSize = suvel::maxSliceSize;
    static constexpr int numOversampledAmps = AmplifierStage::numAmps;

    SoundEngine();

    /** Fixes the rate (clamped to 44100..192000), builds the stages and sizes every delay
        line, then resets. The only call that allocates after construction. */
    void prepare (double newSampleRate);

    /** Clears all processing state; the next slice adopts the parameter values directly. */
    void reset() noexcept;

    /** Processes both channels in place, in slices of at most 512 samples. `parameters`
        points at the 84 values of a ParameterSnapshot. Does nothing before prepare. */
    void process (float* left, float* right, int numSamples, const float* parameters, bool bypassed) noexcept;

    /** Current smoothed parameter values (84, registry order). */
    const float* getSmoothedParameters() const noexcept { return smoothedParameters.data(); }

    /** The values the last slice ran with. */
    const SliceValues& getLastSliceValues() const noexcept { return slice; }

    /** Latency of one of the amplifier's oversampled amps in base-rate samples, as measured by prepare. */
    double getOversampledAmpLatency (int amp) const noexcept { return amplifier.getAmp (amp).getLatency(); }

    bool isPrepared() const noexcept { return prepared; }

    /** The cabinet's impulse response slots, for the loading thread to hand kernels to. */
    CabinetImpulses& getCabinetImpulses() noexcept { return cabinet.getImpulses(); }

    /** Whether a signal that is the same on both channels may be computed once where the chain
        keeps the channels apart by construction (the dry paths and the amplifier; on by default).
        The output is the same either way, bit for bit; turning it off gives the plain two-channel
        computation to compare with. */
    void setMonoShortcut (bool allowed) noexcept;

    /** Whether the last slice's dry paths, and its amplifier, were computed once for both channels. */
    bool didDryPathsRunMono() const noexcept { return dryLink.isLinked(); }
    bool didAmplifierRunMono() const noexcept { return amplifier.didRunMono(); }

    /** The capture the amplifier section plays in place of the modeled amps (null: the modeled
        amps); prepared for this engine's rate and maxLatency, kept alive by the caller while set. */
    void setCapturePlayer (CapturePlayer* player) noexcept { amplifier.setCapturePlayer (player); }
    const CapturePlayer* getCapturePlayer() const noexcept { return amplifier.getCapturePlayer(); }

    double sampleRate = 48000.0;
    int32_t maxLatency = 0;  // common alignment delay of the oversampled amps, in samples
    int32_t lookahead = 48;  // limiter lookahead, in samples

private:
    void processSlice (float* left, float* right, int numSamples, const float* parameters, bool bypassed) noexcept;
    void updateSliceValues (int numSamples, const float* parameters, bool bypassed) noexcept;
    void guardInput (StereoSlice io) noexcept;
    void runDryPaths (int numSamples) noexcept;
    void copyDryPathsLeftToRight() noexcept;
    void applyBypassAndGuard (StereoSlice io) noexcept;

    // The chain, in order.
    InputStage inputStage;
    AmplifierStage amplifier;
    CabinetStage cabinet;
    ChorusStage chorus;
    ModulationStage modulation;
    DelayStage delay;
    ReverbStage reverb;
    OutputStage output;

    BlockDelay mixDryDelay[2];    // raw input, maxLatency late (dry side of the output mix)
    BlockDelay bypassDryDelay[2]; // raw input, maxLatency + lookahead late (bypass output)

    std::array<float, numParameters> smoothedParameters {};
    bool smoothedValid = false;
    bool tailsCleared = false;
    bool prepared = false;
    ChannelLink dryLink;          // whether the dry paths run once for input the same on both sides

    SliceValues slice;

    // Per-slice sample buffers, valid for the slice's samples.
    float rawInput[2][maxSliceSize] {};     // the input after the non-finite guard
    float mixDry[2][maxSliceSize] {};       // mixDryDelay reads of the slice
    float bypassDry[2][maxSliceSize] {};    // bypassDryDelay reads of the slice
};

} // namespace suvel
