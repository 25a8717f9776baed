#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace suvel
{

/** Reads the plain value of a parameter by its registry index. */
using ParameterLookup = std::function<float (int index)>;

/** Which parts of the chain a sound uses audibly, as the tone search's feature flags see it. */
struct SoundFeatures
{
    bool wet = false, chorus = false, delay = false, reverb = false, room = false;
    bool modulation = false, shimmer = false, tremolo = false, motion = false, mono = false;

    static SoundFeatures fromParameters (const ParameterLookup& value);

    /** Stereo use worth the "wide" flag: not mono, some stereo effect, and enough width. */
    bool wide (double stereoWidth) const;
};

/** The twelve search dimensions estimated from the current parameter values, for a preset
    that a user saves (no designer has judged it). */
struct EstimatedProfile
{
    double gain = 0, warmth = 0, brightness = 0, body = 0, space = 0, width = 0;
    double attack = 0.5, tightness = 0.5, sustain = 0.5, dynamics = 0.5, motion = 0, shimmer = 0;

    static EstimatedProfile fromParameters (const ParameterLookup& value, const SoundFeatures& features);
};

} // namespace suvel
