#pragma once

#include "engine/stages/AmpStage.h"

namespace suvel
{

/** The amplifier section: four oversampled AmpStages (1x, 2x, 4x, 8x) of which the selected one runs,
    a 100 ms crossfade when the selection changes, alignment of every stage to one common latency,
    and the blend with the equally delayed gated input, the level and the enable switch. */
class Amplifier
{
public:
    static constexpr int numStages = 4;

    /** One slice's values in the registry's units; "start" and "end" are the slice-start and
        slice-end values of the parameters that are ramped. */
    struct Settings
    {
        float gainStart = 4.8f, gainEnd = 4.8f;             // amp.gain 0..10
        float masterDbStart = -6.0f, masterDbEnd = -6.0f;   // amp.master
        float channelStart = 0.0f, channelEnd = 0.0f;       // smoothed amp.channel, 0 Clean .. 1 Drive
        float bass = 5.0f, middle = 5.0f, treble = 5.0f, presence = 5.0f;
        int oversampling = 1;                               // stage index 0..3
        float blendStart = 100.0f, blendEnd = 100.0f;       // percent
        float enabledStart = 1.0f, enabledEnd = 1.0f;
        float levelGainStart = 1.0f, levelGainEnd = 1.0f;   // linear
    };

    /** Builds one stage's oversampler for the base rate and returns the stage's latency in
        base-rate samples; allocates. */
    double prepareStage (int index, double sampleRate);

    /** Aligns every stage to the common latency, which must cover the slowest stage by at least
        one sample; allocates, then resets. */
    void setLatency (int latencySamples);

    /** Both steps at once: every stage, then the smallest common latency (latency + 1, rounded up). */
    void prepare (double sampleRate);

    /** The common latency of every path through the amplifier, in base-rate samples; it does not
        depend on the oversampling factor. */
    int getLatency() const noexcept { return maxLatency; }

    /** Clears every stage; the next slice selects its stage without a crossfade. */
    void reset() noexcept;

    /** Gives the selected stage the whole weight at once (the first slice after a reset). */
    void startAt (int selectedStage) noexcept;

    /** n <= 512 samples of gated input in, amplifier output out, getLatency() samples late. dry is
        the gated input already delayed by getLatency(): the blend's dry side and the output when
        the amplifier is off. Outputs may alias inputs. */
    void process (const float* inLeft, const float* inRight, const float* dryLeft, const float* dryRight,
                  float* outLeft, float* outRight, int n, const Settings& settings) noexcept;

    float getStageGain (int stage) const noexcept { return stageGain[stage]; }
    bool didStageRun (int stage) const noexcept { return stageRan[stage]; }
    const AmpStage& getStage (int stage) const noexcept { return stages[stage]; }

    /** The stages' slice values for the given settings: drive and master gains at both ends of
        the slice, the voicing weight and the tone controls in dB. */
    static AmpStage::SliceSettings makeSliceSettings (const Settings& settings) noexcept;

private:
    AmpStage stages[numStages];
    float stageGain[numStages] = { 0.0f, 1.0f, 0.0f, 0.0f };
    bool stageActive[numStages] {};
    bool stageRan[numStages] {};
    bool weightsPending = true;
    double sampleRate = 48000.0;
    int maxLatency = 0;
};

} // namespace suvel
