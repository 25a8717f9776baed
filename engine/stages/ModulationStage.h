#pragma once

#include "engine/stages/StageContract.h"

namespace suvel
{

/** Tremolo, a slow stereo auto-pan (motion) and a mid/side width, blended in as a whole. */
class ModulationStage
{
public:
    /** Slice values of the modulation, in the registry's units. */
    struct Settings
    {
        float tremoloRate = 2.4f;     // Hz, when not synced
        float tremoloDepth = 0.0f;    // %
        bool tremoloSync = false;
        int tremoloDivision = 5;      // index into the note division table
        float bpm = 120.0f;
        float motion = 0.0f;          // %
        float width = 100.0f;         // %
        SliceRamp blend { 100.0f, 100.0f }; // %
        SliceRamp enabled { 1.0f, 1.0f };
    };

    void prepare (double sampleRate);
    void reset() noexcept;
    void setup (const Settings& settings) noexcept;

    /** Both LFOs move on by one step after each sample. */
    void process (StereoSlice slice) noexcept;

    double getTremoloRate() const noexcept { return tremoloRate; }

private:
    double rate = 48000.0;
    double tremoloPhase = 0.0, motionPhase = 0.0;
    double tremoloIncrement = 0.0, motionIncrement = 0.0;
    double tremoloRate = 0.0;
    float depth = 0.0f, motionDepth = 0.0f, width = 1.0f;
    SliceRamp blend, enabled;
};

static_assert (isChainStage<ModulationStage>);

} // namespace suvel
