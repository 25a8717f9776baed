#pragma once

#include <juce_core/juce_core.h>

namespace suvel
{

/** Decodes standard Base64 (RFC 4648 alphabet, "=" padding, whole four-character groups, no white
    space). Anything else fails: returns false and leaves result empty. */
bool decodeStrictBase64 (const juce::String& text, juce::MemoryBlock& result);

} // namespace suvel
