#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace suvel
{

/** The host parameters: every scope "P" registry entry, in registry order, named for hosts and
    grouped by section. */
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

} // namespace suvel
