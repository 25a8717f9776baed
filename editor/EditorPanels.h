#pragma once

#include "core/SuvelProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace suvel
{

/** The floating panels that the editor opens over its canvas. The editor holds them as plain
    components and reaches them only through these functions, so the panels stay separate units.
    A factory that returns null leaves the editor without that panel; the editor copes. */
std::unique_ptr<juce::Component> createTunerPanel (SuvelProcessor&);
std::unique_ptr<juce::Component> createUpdatePanel (SuvelProcessor&);

/** Shows or hides the tuner panel (which switches the pitch tracker with it). */
void showTunerPanel (juce::Component& tunerPanel, bool shouldShow);

} // namespace suvel
