#pragma once

#include <juce_core/juce_core.h>

namespace suvel
{

/** The library keeps copies of impulse responses and captures named by the SHA-256 of their content:
    true when text (as read from a state block or a preset) is such a name, 64 lower-case hex digits,
    and so can never step out of the folder it names a file in. */
inline bool isContentHash (const juce::String& text)
{
    return text.length() == 64 && text.containsOnly ("0123456789abcdef");
}

} // namespace suvel
