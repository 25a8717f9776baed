#pragma once

#include <juce_core/juce_core.h>

namespace suvel::searchKeys
{
// Property names of the tone lexicon and of preset records that the tone
// search reads. Made once: each Identifier goes through the global string pool.

// Tone lexicon
inline const juce::Identifier concepts { "concepts" };
inline const juce::Identifier aliases { "aliases" };
inline const juce::Identifier id { "id" };
inline const juce::Identifier idiom { "idiom" };
inline const juce::Identifier targets { "targets" };
inline const juce::Identifier banks { "banks" };
inline const juce::Identifier requires { "requires" };
inline const juce::Identifier forbids { "forbids" };
inline const juce::Identifier artists { "unsupportedArtistReferences" };

// Preset records
inline const juce::Identifier name { "name" };
inline const juce::Identifier description { "description" };
inline const juce::Identifier tags { "tags" };
inline const juce::Identifier searchAvailable { "searchAvailable" };
inline const juce::Identifier source { "source" };
inline const juce::Identifier category { "category" };
inline const juce::Identifier bankCode { "bankCode" };
inline const juce::Identifier featureFlags { "featureFlags" };
inline const juce::Identifier presetRevision { "presetRevision" };
inline const juce::Identifier searchProfile { "searchProfile" };
} // namespace suvel::searchKeys
