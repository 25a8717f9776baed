/*
 * Applies tremolo, a slow auto-pan and mid/side width to a stereo slice, blended against the
 * input. prepare fixes the rate and the 0.18 Hz pan increment, then loads the default settings and
 * zeroes both phases. setup turns the settings into rates and fractions. process first fills
 * per-sample tremolo gains and pan amounts from two rotors started at the stored phases, then
 * mixes each sample.
 */
#include "engine/stages/ModulationStage.h"

#include "engine/dsp/MathConstants.h"
#include "engine/dsp/NoteDivisions.h"
#include "engine/dsp/PhaseRotor.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

namespace
{
    constexpr double motionRate = 0.18; // Hz, a slow fixed pan
}

void ModulationStage::prepare (double sampleRate)
{
    rate = sampleRate;
    motionIncrement = twoPi * motionRate / rate;
    setup (Settings());
    reset();
}

void ModulationStage::reset() noexcept
{
    tremoloPhase = 0.0;
    motionPhase = 0.0;
}

void ModulationStage::setup (const Settings& s) noexcept
{
    blend = s.blend;
    enabled = s.enabled;
    // When synced, 120 bpm with a division worth one beat gives 2 Hz.
    tremoloRate = s.tremoloSync ? (double) s.bpm / 60.0 / noteDivisionBeats (s.tremoloDivision)
                                : (double) s.tremoloRate;
    tremoloIncrement = twoPi * tremoloRate / rate;
    // At 100% depth the gain is sine × 0.5 + 0.5, so it swings between 0 and 1.
    depth = s.tremoloDepth * 0.005f;
    // At 100% motion, the left gain runs from 0.5 to 1.5 against the right.
    motionDepth = s.motion * 0.01f * 0.5f;
    width = s.width * 0.01f;
}

void ModulationStage::process (StereoSlice slice) noexcept
{
    const int n = slice.numSamples;
    float* left = slice.left;
    float* right = slice.right;
    PhaseRotor tremolo, motion;
    tremolo.start (tremoloPhase, tremoloIncrement);
    motion.start (motionPhase, motionIncrement);

    // The two sweeps first, each a chain of one step per sample; then the samples, which wait on
    // nothing but them, in vectors.
    float tremoloGain[maxSliceSize], motionAmount[maxSliceSize];
    const int count = std::min (n, maxSliceSize);
    for (int i = 0; i < count; ++i)
    {
        tremoloGain[i] = (float) tremolo.sine * depth + (1.0f - depth);
        motionAmount[i] = (float) motion.sine * motionDepth;
        tremolo.advance();
        motion.advance();
        // The stored phases advance alongside the rotors, so the next slice starts where this one
        // ends.
        tremoloPhase = advancePhase (tremoloPhase, tremoloIncrement, twoPi);
        motionPhase = advancePhase (motionPhase, motionIncrement, twoPi);
    }

    for (int i = 0; i < count; ++i)
    {
        const float l = left[i], r = right[i];
        const float t = tremoloGain[i];
        const float mo = motionAmount[i];
        const float lm = (1.0f - mo) * t * l;
        const float rm = (1.0f + mo) * t * r;
        const float mid = (lm + rm) * 0.5f;
        const float side = (lm - rm) * 0.5f * width;
        const float position = slicePosition (i, n);
        // At blend 100% and enabled 1 the output is fully wet; at 50% it lies halfway.
        const float k = blend.at (position) * 0.01f * enabled.at (position);
        left[i] = l + (mid + side - l) * k;
        right[i] = r + (mid - side - r) * k;
    }
}

} // namespace suvel
