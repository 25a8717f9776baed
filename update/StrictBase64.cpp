/*
 * Decodes Base64 strictly. The length must be a positive multiple of four, "=" may stand only in
 * the last one or two places, and any character outside the alphabet fails the whole input. On
 * failure, result stays empty because it is only assigned at the end.
 */
#include "update/StrictBase64.h"

namespace suvel
{

namespace
{
    int valueOfBase64Character (juce::juce_wchar c) noexcept
    {
        if (c >= 'A' && c <= 'Z') return (int) (c - 'A');
        if (c >= 'a' && c <= 'z') return (int) (c - 'a') + 26;
        if (c >= '0' && c <= '9') return (int) (c - '0') + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    }
} // namespace

bool decodeStrictBase64 (const juce::String& text, juce::MemoryBlock& result)
{
    result.reset();
    const auto length = text.length();

    if (length == 0 || length % 4 != 0)
        return false;

    // Padding is counted from the end only; an "=" anywhere earlier is caught in the loop.
    const int padding = text.endsWith ("==") ? 2 : (text.endsWith ("=") ? 1 : 0);
    juce::MemoryOutputStream out ((size_t) (length / 4 * 3));
    auto p = text.getCharPointer();
    juce::uint32 group = 0;

    for (int i = 0; i < length; ++i)
    {
        const auto c = p.getAndAdvance();
        int value = 0;

        if (c == '=')
        {
            if (i < length - padding)
                return false; // "=" anywhere but the last one or two places
        }
        else if ((value = valueOfBase64Character (c)) < 0)
        {
            return false;
        }

        // Each character adds six bits, and "=" adds zeros, so four characters fill exactly 24
        // bits.
        group = (group << 6) | (juce::uint32) value;

        if (i % 4 == 3)
        {
            const juce::uint8 bytes[] = { (juce::uint8) (group >> 16), (juce::uint8) (group >> 8), (juce::uint8) group };
            const bool lastGroup = i == length - 1;
            // Only the final group drops padded bytes. For example, eight characters ending in
            // "==" give 3 + 1 = 4 bytes.
            out.write (bytes, (size_t) (lastGroup ? 3 - padding : 3));
            group = 0;
        }
    }

    result = out.getMemoryBlock();
    return true;
}

} // namespace suvel
