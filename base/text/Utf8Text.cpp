/*
 * Checks bytes against RFC 3629 one sequence at a time: the lead byte decides how many
 * continuation bytes follow and the allowed range of the first of them. The string overload runs
 * the same check over a string's stored bytes.
 */
#include "base/text/Utf8Text.h"

#include <cstring>

namespace suvel
{

bool isWellFormedUtf8 (const char* bytes, size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    const auto* end = p + size;

    while (p < end)
    {
        const auto lead = *p++;

        if (lead < 0x80)
            continue;

        // The allowed range of the first continuation byte narrows for the leads whose shortest
        // forms, surrogates or upper limit would otherwise slip through (RFC 3629, section 4).
        int continuations = 0;
        unsigned char low = 0x80, high = 0xbf;

        // E0 80 80 fails because after E0 the first continuation must be at least A0; ED A0 80
        // fails because after ED it must be at most 9F.
        if (lead >= 0xc2 && lead <= 0xdf)       continuations = 1;
        else if (lead == 0xe0)                  { continuations = 2; low = 0xa0; }
        else if (lead == 0xed)                  { continuations = 2; high = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef)  continuations = 2;
        else if (lead == 0xf0)                  { continuations = 3; low = 0x90; }
        else if (lead == 0xf4)                  { continuations = 3; high = 0x8f; }
        else if (lead >= 0xf1 && lead <= 0xf3)  continuations = 3;
        else                                    return false; // 80..c1, f5..ff

        if (end - p < continuations || *p < low || *p > high)
            return false;

        for (int i = 1; i < continuations; ++i)
            if ((p[i] & 0xc0) != 0x80)
                return false;

        p += continuations;
    }

    return true;
}

bool isWellFormedUtf8 (const juce::String& text)
{
    const auto* bytes = text.getCharPointer().getAddress();
    // strlen stops at the first zero byte, so only the text before it is judged.
    return isWellFormedUtf8 (bytes, std::strlen (bytes));
}

} // namespace suvel
