#pragma once

#include <juce_core/juce_core.h>

namespace suvel
{

/** Whether the string's bytes are well-formed UTF-8. Text built from outside bytes keeps them
    as they came, and the framework's character stepping runs past the end of a malformed
    sequence (a byte such as 0xff claims more continuation bytes than there are), so such text
    is refused before anything walks through it. */
bool isWellFormedUtf8 (const juce::String& text);

} // namespace suvel
