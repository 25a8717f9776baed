#pragma once

#include "engine/dsp/Biquad.h"
#include "engine/dsp/DelayLine.h"
#include "engine/dsp/DitherNoise.h"
#include "engine/ParameterSnapshot.h"
#include "engine/SliceValues.h"

// Stage headers, one block per stage in chain order.

// input stage and noise gate
#include "engine/stages/InputStage.h"

// amplifier
#include "engine/stages/Amplifier.h"

// cabinet, microphones and room
#include "engine/stages/CabinetStage.h"

// chorus
#include "engine/stages/ChorusStage.h"

// modulation
#include "engine/stages/ModulationStage.h"

// delay
#include "engine/stages/DelayStage.h"

// shimmer and reverb
#include "engine/stages/ReverbStage.h"
#include "engine/stages/ShimmerStage.h"

// output stage
#include "engine/stages/OutputStage.h"

#include <array>
#include <cstdint>

namespace suvel
{

/** The whole signal chain of one stereo stream.

    The frame owns the parameter smoothing, the slicing, the bypass and the three
    latency-aligned dry paths; the stages plug into the steps of processSlice through the
    stage hooks declared below (defined in SoundEngineStages.cpp). The engine's output is
    always exactly maxLatency + lookahead samples late, whatever the settings and the bypass.

    No virtual functions, no locks; allocates only in the constructor and prepare. */
class SoundEngine
{
public:
    static constexpr int maxSliceSize = 512;
    static constexpr int numAmplifierStages = 4;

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

    bool isPrepared() const noexcept { return prepared; }

    double sampleRate = 48000.0;
    int32_t maxLatency = 0;  // common alignment delay of the amplifier stages, in samples
    int32_t lookahead = 48;  // limiter lookahead, in samples

    /** Latency of each amplifier stage in base-rate samples, as measured by prepare. */
    double amplifierStageLatency[numAmplifierStages] {};

private:
    void processSlice (float* left, float* right, int numSamples, const float* parameters, bool bypassed) noexcept;
    void updateSliceValues (int numSamples, const float* parameters, bool bypassed) noexcept;
    void runDryPaths (int numSamples) noexcept;
    void applyBypassAndGuard (float* left, float* right, int numSamples) noexcept;

    //==============================================================================
    // Frame state

    DelayLine ampDryDelay[2];     // gated input, maxLatency late (dry side of the amp blend)
    DelayLine mixDryDelay[2];     // raw input, maxLatency late (dry side of the output mix)
    DelayLine bypassDryDelay[2];  // raw input, maxLatency + lookahead late (bypass output)

    std::array<float, numParameters> smoothedParameters {};
    bool smoothedValid = false;
    bool tailsCleared = false;
    bool prepared = false;

    SliceValues slice;

    // Per-slice sample buffers, valid for the slice's samples.
    float rawInput[2][maxSliceSize] {};     // the input after the non-finite guard
    float gatedInput[2][maxSliceSize] {};   // after the input stage and gate
    float ampDry[2][maxSliceSize] {};       // ampDryDelay reads of the slice
    float mixDry[2][maxSliceSize] {};       // mixDryDelay reads of the slice
    float bypassDry[2][maxSliceSize] {};    // bypassDryDelay reads of the slice

    //==============================================================================
    // Stage hooks (SoundEngineStages.cpp). Each stage's members and hooks live in its own
    // block; a hook is identity until its stage exists. `run` hooks process the slice's
    // numSamples samples in place, in chain order.

    //--- input stage and noise gate: rawInput -> gatedInput
    InputStage inputStage;
    void prepareInputStage (double rate);
    void resetInputStage() noexcept;
    void runInputStage (const SliceValues& values) noexcept;

    //--- amplifier: gatedInput (and ampDry) -> left/right, exactly maxLatency samples late
    Amplifier amplifier;
    /** Builds oversampled stage `stageIndex` for the rate; returns its latency in base-rate samples. */
    double prepareAmplifierStage (int stageIndex, double rate);
    /** Sizes the stages' alignment lines once maxLatency is known. */
    void sizeAmplifierAlignment (int capacity);
    void resetAmplifier() noexcept;
    /** First slice after a reset: the selected stage takes the whole weight. */
    void startAmplifierAt (int selectedStage) noexcept;
    void runAmplifier (float* left, float* right, const SliceValues& values) noexcept;

    //--- cabinet, microphones and room
    CabinetStage cabinet;
    void prepareCabinet (double rate);
    void resetCabinet() noexcept;
    void runCabinet (float* left, float* right, const SliceValues& values) noexcept;

    //--- chorus
    ChorusStage chorus;
    void prepareChorus (double rate);
    void resetChorus() noexcept;
    void runChorus (float* left, float* right, const SliceValues& values) noexcept;

    //--- modulation
    ModulationStage modulation;
    void prepareModulation (double rate);
    void resetModulation() noexcept;
    void runModulation (float* left, float* right, const SliceValues& values) noexcept;

    //--- delay
    DelayStage delay;
    void prepareDelay (double rate);
    void resetDelay() noexcept;
    void clearDelayTails() noexcept;
    void runDelay (float* left, float* right, const SliceValues& values) noexcept;

    //--- shimmer and reverb
    ShimmerStage shimmer;
    ReverbStage reverb;
    float shimmerSignal[2][maxSliceSize] {};  // octave-up signal of the slice, into the reverb
    void prepareReverb (double rate);
    void resetReverb() noexcept;
    void clearReverbTails() noexcept;
    void runReverb (float* left, float* right, const SliceValues& values) noexcept;

    //--- output stage: mix against mixDry, width, level, lookahead limiter, dither
    OutputStage output;
    void prepareOutputStage (double rate);
    void resetOutputStage() noexcept;
    void runOutputStage (float* left, float* right, const SliceValues& values) noexcept;
};

} // namespace suvel
