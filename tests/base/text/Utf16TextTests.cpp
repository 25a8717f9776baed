/*
 * Checks decodeUtf16 against a table of little-endian unit sequences. Each sequence is also
 * byte-swapped to big-endian and decoded again, so both orders share one set of expectations. The
 * decoder must turn plain, BMP and paired-surrogate units into UTF-8 and keep zero units. It must
 * refuse odd byte counts and any surrogate that is not a high one directly followed by a low one.
 */
#include "base/text/Utf16Text.h"

#include <gtest/gtest.h>

#include <string>

TEST (Utf16Text, DecodesPairedSurrogatesOnlyInEitherByteOrder)
{
    // Units little-endian; each case is decoded in both byte orders.
    struct Case { const char* what; std::string units; bool decodes; std::string utf8; };
    const Case cases[] = {
        { "ASCII", std::string ("{\0}\0", 4), true, "{}" },
        { "empty", "", true, "" },
        { "U+010D", "\x0d\x01", true, "\xc4\x8d" },
        { "U+266B", "\x6b\x26", true, "\xe2\x99\xab" },
        { "U+FFFF", "\xff\xff", true, "\xef\xbf\xbf" },
        { "U+1F3B8 as a pair", "\x3c\xd8\xb8\xdf", true, "\xf0\x9f\x8e\xb8" },
        { "U+10FFFF as a pair", "\xff\xdb\xff\xdf", true, "\xf4\x8f\xbf\xbf" },
        { "zero unit inside", std::string ("a\0\0\0b\0", 6), true, std::string ("a\0b", 3) },

        { "odd number of bytes", std::string ("{\0}", 3), false, "" },
        { "high surrogate at the end", std::string ("a\0\x3c\xd8", 4), false, "" },
        { "high surrogate before a letter", std::string ("\x3c\xd8" "a\0", 4), false, "" },
        { "two high surrogates", "\x3c\xd8\x3c\xd8", false, "" },
        { "low surrogate alone", std::string ("\xb8\xdf" "a\0", 4), false, "" },
        { "pair reversed", "\xb8\xdf\x3c\xd8", false, "" },
    };

    for (const auto& c : cases)
    {
        std::string bigEndian = c.units;
        // Swaps each byte pair. With an odd count the last byte stays put, because i + 1 must stay
        // in range.
        for (size_t i = 0; i + 1 < bigEndian.size(); i += 2)
            std::swap (bigEndian[i], bigEndian[i + 1]);

        for (const auto& [units, isBigEndian] : { std::pair { c.units, false }, std::pair { bigEndian, true } })
        {
            // Starts non-empty, so a decoder that appends, or leaves old text on refusal, fails
            // the check.
            std::string utf8 = "left over";
            EXPECT_EQ (suvel::decodeUtf16 (units.data(), units.size(), isBigEndian, utf8), c.decodes)
                << c.what << (isBigEndian ? " BE" : " LE");
            EXPECT_EQ (utf8, c.utf8) << c.what << (isBigEndian ? " BE" : " LE");
        }
    }
}
