#pragma once

#include <juce_core/juce_core.h>

namespace suvel
{

/** The embedded factory preset document, parsed. */
juce::var loadFactoryPresets();

} // namespace suvel
