#pragma once

#include "core/Resources.h"

#include <juce_graphics/juce_graphics.h>

namespace suvel
{

/** The Presets page's message for an empty list, with a hint that names Import Preset in the
    Artist Presets view. */
void paintEmptyLibrary (juce::Graphics&, bool artistPresetsView);

/** The Presets page's details panel of one preset: its artwork, name, designer and bank,
    description and voicing, tags, character bars, type, source and pickup. Missing keys draw as
    empty text, a missing character value as 0. */
void paintPresetDetails (juce::Graphics&, const juce::var& preset, const PageImages&);

} // namespace suvel
