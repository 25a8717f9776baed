#pragma once

#include "core/Resources.h"
#include "search/SearchResult.h"

#include <juce_graphics/juce_graphics.h>

namespace suvel
{

/** Draws one row of the Tone Prompt page's results, in row coordinates: the selection band, the
    preset's name, a crop of its amplifier artwork, up to three chips (its category, then tags
    without "/"), the first three reasons of its match (none without a match) and the rule below. */
void paintResultRow (juce::Graphics&, const juce::var& preset, const SearchMatch* match, const PageImages&,
                     int width, int height, bool selected);

} // namespace suvel
