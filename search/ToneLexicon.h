#pragma once

#include <juce_core/juce_core.h>

namespace suvel
{
/** The embedded tone lexicon document as text. */
juce::String loadToneLexiconText();
} // namespace suvel
