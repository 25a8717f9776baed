/*
 * Decodes UTF-16 bytes into UTF-8 strictly: unitAt assembles each 16-bit unit in the chosen byte
 * order, surrogate pairs are joined into one code point, and appendUtf8 writes each code point in
 * one to four bytes. The result is built in a local string and moved into utf8 only when the whole
 * input passed.
 */
#include "base/text/Utf16Text.h"

#include <cstdint>

namespace suvel
{

namespace
{
    void appendUtf8 (std::string& out, uint32_t c)
    {
        if (c < 0x80)
        {
            out += (char) c;
        }
        else if (c < 0x800)
        {
            out += (char) (0xc0 | (c >> 6));
            out += (char) (0x80 | (c & 0x3f));
        }
        else if (c < 0x10000)
        {
            out += (char) (0xe0 | (c >> 12));
            out += (char) (0x80 | ((c >> 6) & 0x3f));
            out += (char) (0x80 | (c & 0x3f));
        }
        else
        {
            out += (char) (0xf0 | (c >> 18));
            out += (char) (0x80 | ((c >> 12) & 0x3f));
            out += (char) (0x80 | ((c >> 6) & 0x3f));
            out += (char) (0x80 | (c & 0x3f));
        }
    }

    bool isHighSurrogate (uint32_t unit) { return unit >= 0xd800 && unit <= 0xdbff; }
    bool isLowSurrogate (uint32_t unit)  { return unit >= 0xdc00 && unit <= 0xdfff; }
} // namespace

bool decodeUtf16 (const char* bytes, size_t size, bool bigEndian, std::string& utf8)
{
    // Cleared first so that every early false leaves it empty.
    utf8.clear();

    if (size % 2 != 0)
        return false;

    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    const auto units = size / 2;

    auto unitAt = [p, bigEndian] (size_t i) -> uint32_t
    {
        const uint32_t first = p[2 * i], second = p[2 * i + 1];
        // Bytes 12 34 give 0x1234 big-endian and 0x3412 little-endian.
        return bigEndian ? (first << 8) | second : (second << 8) | first;
    };

    std::string out;
    out.reserve (size + size / 2); // no unit takes more than three bytes of UTF-8 per two

    for (size_t i = 0; i < units; ++i)
    {
        const auto unit = unitAt (i);

        // A low surrogate reached here has no high one before it.
        if (isLowSurrogate (unit))
            return false;

        if (isHighSurrogate (unit))
        {
            if (i + 1 >= units || ! isLowSurrogate (unitAt (i + 1)))
                return false;

            // Pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; ++i consumes the low
            // unit.
            appendUtf8 (out, 0x10000 + ((unit - 0xd800) << 10) + (unitAt (++i) - 0xdc00));
        }
        else
        {
            appendUtf8 (out, unit);
        }
    }

    utf8 = std::move (out);
    return true;
}

} // namespace suvel
