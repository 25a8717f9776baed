#pragma once

#include <juce_core/juce_core.h>

namespace suvel::testing
{
/** The factory preset list ("presets" of the factory library document). */
inline juce::var factoryPresets()
{
    static const juce::var presets = juce::JSON::parse (juce::File ("/tmp/factory_presets.json"))["presets"];
    return presets;
}
} // namespace suvel::testing
