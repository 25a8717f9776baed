/*
 * Checks a string's bytes, read up to the first zero byte, with the framework's UTF-8 validator.
 */
#include "core/text/Utf8Text.h"

#include <cstring>
#include <limits>

namespace suvel
{

bool isWellFormedUtf8 (const juce::String& text)
{
    const auto* bytes = text.getCharPointer().getAddress();
    const auto size = std::strlen (bytes);

    // The validator takes an int length, so longer text is refused.
    if (size > (size_t) std::numeric_limits<int>::max())
        return false;

    return juce::CharPointer_UTF8::isValidString (bytes, (int) size);
}

} // namespace suvel
