/*
 * Checks isWellFormedUtf8 on byte strings labelled by the value or flaw they hold. The boundary
 * values of each sequence length pass, and so does an embedded zero byte. Overlong forms, encoded
 * surrogates, values past U+10FFFF, impossible lead bytes, lone continuations, truncated sequences
 * and broken continuation bytes must all fail. A second test passes juce::String values, so that
 * overload must judge the text through to its end.
 */
#include "base/text/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

TEST (Utf8Text, OnlyShortestFormsOfScalarValuesPass)
{
    // std::string with explicit lengths keeps embedded zero bytes, and the pointer-and-size call
    // sees every byte.
    struct Case { const char* what; std::string bytes; bool wellFormed; };
    const Case cases[] = {
        { "ASCII", "plain text", true },
        { "empty", "", true },
        { "U+0080", "\xc2\x80", true },
        { "U+07FF", "\xdf\xbf", true },
        { "U+0800", "\xe0\xa0\x80", true },
        { "U+D7FF", "\xed\x9f\xbf", true },
        { "U+E000", "\xee\x80\x80", true },
        { "U+FFFF", "\xef\xbf\xbf", true },
        { "U+10000", "\xf0\x90\x80\x80", true },
        { "U+10FFFF", "\xf4\x8f\xbf\xbf", true },
        { "zero byte inside", std::string ("a\0b", 3), true },

        { "overlong 2-byte", "\xc0\xaf", false },
        { "overlong 2-byte, highest", "\xc1\xbf", false },
        { "overlong 3-byte", "\xe0\x81\xa3", false },
        { "overlong 3-byte, highest", "\xe0\x9f\xbf", false },
        { "overlong 4-byte", "\xf0\x80\x81\xa3", false },
        { "overlong 4-byte, highest", "\xf0\x8f\xbf\xbf", false },
        { "first surrogate", "\xed\xa0\x80", false },
        { "last surrogate", "\xed\xbf\xbf", false },
        { "U+110000", "\xf4\x90\x80\x80", false },
        { "lead f5", "\xf5\x80\x80\x80", false },
        { "lead ff", "\xff", false },
        { "lone continuation", "\x80", false },
        { "truncated 2-byte", "a\xc3", false },
        { "truncated 3-byte", "\xe2\x82", false },
        { "truncated 4-byte", "\xf0\x9f\x8e", false },
        { "second byte not a continuation", "\xc3\x41", false },
        { "third byte not a continuation", "\xe2\x82\x41", false },
        { "fourth byte not a continuation", "\xf0\x9f\x8e\x41", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (suvel::isWellFormedUtf8 (c.bytes.data(), c.bytes.size()), c.wellFormed) << c.what;
}

// fromUTF8 with an explicit length keeps the bad sequence after a valid 'a'. The verdict must
// therefore come from bytes past the first character.
TEST (Utf8Text, AStringIsJudgedUpToItsEnd)
{
    EXPECT_TRUE (suvel::isWellFormedUtf8 (juce::String (juce::CharPointer_UTF8 ("Zvu\xc4\x8dno"))));
    EXPECT_FALSE (suvel::isWellFormedUtf8 (juce::String::fromUTF8 ("a\xc0\xaf", 3)));
    EXPECT_FALSE (suvel::isWellFormedUtf8 (juce::String::fromUTF8 ("a\xed\xa0\x80", 4)));
}
