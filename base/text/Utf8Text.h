#pragma once

#include <juce_core/juce_core.h>

namespace suvel
{

/** Whether the bytes are UTF-8 as RFC 3629 defines it: every sequence in its shortest form, no
    encoded surrogates (U+D800..U+DFFF), nothing above U+10FFFF, no truncated sequence.
    The framework's own validity test accepts overlong forms and surrogates, and its string
    copies raw bytes into buffers sized by the decoded characters, so such text overruns its
    buffer as soon as the framework copies it: text from outside is refused before that. */
bool isWellFormedUtf8 (const char* bytes, size_t size);

/** The same test on a string's bytes, up to its terminating zero. Text built from outside bytes
    keeps them as they came, so this judges what the framework will walk through. */
bool isWellFormedUtf8 (const juce::String& text);

} // namespace suvel
