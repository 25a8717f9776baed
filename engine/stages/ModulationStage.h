#pragma once

#include "engine/dsp/SliceRamp.h"

namespace suvel
{

/** Slice values of the modulation step. */
struct ModulationSettings
{
    float tremoloRate = 2.4f;     // Hz, when not synced
    float tremoloDepth = 0.0f;    // %
    bool tremoloSync = false;
    int tremoloDivision = 5;      // index into the note division table
    float bpm = 120.0f;
    float motion = 0.0f;          // %
    float width = 100.0f;         // %
};

/** Tremolo, a slow stereo auto-pan (motion) and a mid/side width, blended in as a whole. */
class ModulationStage
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;
    void setup (const ModulationSettings& settings) noexcept;

    /** n stereo samples in place; blendPercent and enabled are the ramped "mod.blend" and
        "mod.enabled". Both LFOs move on by one sample after each sample. */
    void process (float* left, float* right, int n, SliceRamp blendPercent, SliceRamp enabled) noexcept;

    double getTremoloRate() const noexcept { return tremoloRate; }

private:
    double rate = 48000.0;
    double tremoloPhase = 0.0, motionPhase = 0.0;
    double tremoloIncrement = 0.0, motionIncrement = 0.0;
    double tremoloRate = 0.0;
    float depth = 0.0f, motionDepth = 0.0f, width = 1.0f;
};

} // namespace suvel
