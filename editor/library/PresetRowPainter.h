#pragma once

#include <juce_graphics/juce_graphics.h>

namespace suvel
{

/** Draws one row of the Presets page's list (the editor's paintListBoxItem on page 6): the selection
    band, heart, name, category, tag chips, designer, the "..." menu mark and the rule below, in
    row coordinates of width by height. favorite comes from isFavorite, selected from the list box. */
void paintPresetRow (juce::Graphics& g, const juce::var& preset, bool favorite, bool selected, int width, int height);

/** The band behind a selected library row; the Tone Prompt page's rows draw it too. */
void paintLibraryRowSelection (juce::Graphics& g, int width, int height);

/** The faint rule at the bottom of a library row; the Tone Prompt page's rows draw it too. */
void paintLibraryRowRule (juce::Graphics& g, int width, int height);

} // namespace suvel
