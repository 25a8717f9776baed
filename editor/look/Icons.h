#pragma once

#include "editor/look/ButtonStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace suvel::Icons
{

/** The outline of a button's icon, ready to stroke (the heart also to fill), about the centre of
    the 20-unit box it is drawn in: the arrows, the gear, the heart, the footer's and the library
    views' pictures. Empty for the icons that are not one outline (none, advanced, tap tempo,
    playlist dot), whose parts follow. */
juce::Path outline (ButtonIcon, juce::Point<float> centre);

/** The drop-down chevron at the right end of a button of this size. */
juce::Path dropDown (float width, float height);

/** The advanced settings' picture: three upright slider tracks, each with a knob (k = 0 to 2). */
juce::Line<float> sliderTrack (juce::Point<float> centre, int k);
juce::Rectangle<float> sliderKnob (juce::Point<float> centre, int k);

/** The tap tempo's picture: a ring and the pad inside it. */
juce::Rectangle<float> tapRing (juce::Point<float> centre);
juce::Rectangle<float> tapPad (juce::Point<float> centre);

/** A playlist's dot. */
juce::Rectangle<float> dot (juce::Point<float> centre);

} // namespace suvel::Icons
