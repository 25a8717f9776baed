/*
 * Checks the JSON text writer and reader. The writer must produce an exact multi-line and
 * single-line layout, print numbers with at most fifteen decimals that read back as the same kind,
 * write null for values with no JSON form, and keep text as raw UTF-8 with only the needed
 * escapes. The reader must return void for nesting past maxJsonDepth, for malformed text and for
 * text that is not well-formed UTF-8. Copying through text must give an independent object. Round
 * trips go through the local parse helper, which calls JUCE's own parser.
 */
#include "base/text/JsonText.h"

#include <gtest/gtest.h>

namespace
{
// Converts from UTF-8 using the explicit byte count, so the whole std::string is handed over even
// without a terminator.
juce::var parse (const std::string& text)
{
    return juce::JSON::parse (juce::String::fromUTF8 (text.data(), (int) text.size()));
}

// Covers each layout case: a string, a nested object whose array holds a boolean and a void, and
// an empty array. The expected texts below depend on properties keeping this insertion order.
juce::var sampleObject()
{
    auto* inner = new juce::DynamicObject();
    inner->setProperty ("a", 1);
    inner->setProperty ("b", juce::Array<juce::var> { juce::var (true), juce::var() });

    auto* object = new juce::DynamicObject();
    object->setProperty ("name", "x");
    // The var holds the DynamicObject by reference count, so the raw new needs no matching delete.
    object->setProperty ("inner", juce::var (inner));
    object->setProperty ("empty", juce::Array<juce::var>());
    return juce::var (object);
}
} // namespace

// The void inside the array is written as null. The empty array stays as [] rather than opening a
// block. Each nested level indents two more spaces.
TEST (JsonText, MultiLineUsesNewlinesAndTwoSpaceIndent)
{
    EXPECT_EQ (suvel::toJsonText (sampleObject(), false),
               "{\n"
               "  \"name\": \"x\",\n"
               "  \"inner\": {\n"
               "    \"a\": 1,\n"
               "    \"b\": [\n"
               "      true,\n"
               "      null\n"
               "    ]\n"
               "  },\n"
               "  \"empty\": []\n"
               "}");
}

TEST (JsonText, SingleLineSeparatesWithCommaAndBlank)
{
    // No line breaks at all: items are separated by a comma and a blank, and each key by a colon
    // and a blank.
    EXPECT_EQ (suvel::toJsonText (sampleObject(), true),
               "{\"name\": \"x\", \"inner\": {\"a\": 1, \"b\": [true, null]}, \"empty\": []}");
}

TEST (JsonText, NumbersKeepAtMostFifteenDecimals)
{
    struct Case { double value; const char* text; };
    // (double) 3.2f widens a float, so its binary value shows past 3.2. The 16-decimal value is
    // rounded to 15. Whole numbers keep .0. Very large and very small magnitudes switch to
    // exponent form.
    const Case cases[] = {
        { (double) 3.2f, "3.200000047683716" },
        { 0.112, "0.112" },
        { 120.0, "120.0" },
        { -24.0, "-24.0" },
        { 0.0, "0.0" },
        { 0.1234567890123456, "0.123456789012346" },
        { 1.0e20, "1e+20" },
        { 2.5e-7, "2.5e-07" },
    };

    for (const auto& c : cases)
    {
        const auto text = suvel::toJsonText (juce::var (c.value), true);
        EXPECT_EQ (text, c.text) << c.value;

        // Outside exponent form, the digits after the point are counted. For 0.123456789012346
        // that is 15, the limit.
        const auto point = text.find ('.');
        if (point != std::string::npos && text.find ('e') == std::string::npos)
        {
            EXPECT_LE (text.size() - point - 1, 15u);
        }
    }
}

// 440.0 must come back as a double because of its written .0, while 7 stays an int. 2^40 is past
// int range and must survive as a 64-bit value. Rounding at the fifteenth decimal keeps the
// widened float within the 1e-15 tolerance.
TEST (JsonText, NumbersReadBackAsTheSameKindAndValue)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("d", 440.0);
    object->setProperty ("i", 7);
    object->setProperty ("l", (juce::int64) 1 << 40);
    object->setProperty ("f", (double) 3.2f);
    const auto back = parse (suvel::toJsonText (juce::var (object), false));

    EXPECT_TRUE (back["d"].isDouble());
    EXPECT_TRUE (back["i"].isInt());
    EXPECT_EQ ((juce::int64) back["l"], (juce::int64) 1 << 40);
    EXPECT_NEAR ((double) back["f"], (double) 3.2f, 1e-15);
}

// JSON has no token for infinity, NaN or undefined, so each must be written as null.
TEST (JsonText, NonFiniteNumbersAndValuesWithoutJsonFormBecomeNull)
{
    EXPECT_EQ (suvel::toJsonText (juce::var (std::numeric_limits<double>::infinity()), true), "null");
    EXPECT_EQ (suvel::toJsonText (juce::var (std::nan ("")), true), "null");
    EXPECT_EQ (suvel::toJsonText (juce::var::undefined(), true), "null");
}

TEST (JsonText, TextIsRawUtf8WithJsonEscapes)
{
    // Mixes multi-byte UTF-8 characters with a quote, a backslash, a newline, a tab and the
    // control byte 0x01.
    const auto text = juce::String (juce::CharPointer_UTF8 ("Svira\xc4\x8d \xe2\x80\x93 \xf0\x9f\x8e\xb8 \"q\" \\ \n\t\x01"));
    const auto written = suvel::toJsonText (juce::var (text), true);

    EXPECT_EQ (written, "\"Svira\xc4\x8d \xe2\x80\x93 \xf0\x9f\x8e\xb8 \\\"q\\\" \\\\ \\n\\t\\u0001\"");

    // Wrapped in an array before parsing, the written string must read back equal to the original.
    EXPECT_EQ (parse ("[" + written + "]")[0].toString(), text);
}

TEST (JsonText, ParseRefusesNestingBeyondTheLimit)
{
    // Gives depth opening brackets then as many closing ones; depth 3 gives [[[]]].
    const auto nested = [] (int depth)
    {
        return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth);
    };

    // Exactly maxJsonDepth levels parse, and one more gives void. 200000 unclosed brackets must
    // also give void.
    EXPECT_TRUE (suvel::parseJsonText (nested (suvel::maxJsonDepth)).isArray());
    EXPECT_TRUE (suvel::parseJsonText (nested (suvel::maxJsonDepth + 1)).isVoid());
    EXPECT_TRUE (suvel::parseJsonText (juce::String::repeatedString ("[", 200000)).isVoid());

    // brackets inside strings do not count
    EXPECT_TRUE (suvel::parseJsonText ("[\"" + juce::String::repeatedString ("[", 1000) + "\\\"\"]").isArray());
}

// The third case has a key with no value. The last four feed raw bytes by explicit length. Invalid
// UTF-8 inside an otherwise valid string is refused, while a well-formed character passes.
TEST (JsonText, ParseGivesVoidForTextThatIsNotJson)
{
    EXPECT_TRUE (suvel::parseJsonText ("").isVoid());
    EXPECT_TRUE (suvel::parseJsonText ("not json").isVoid());
    EXPECT_TRUE (suvel::parseJsonText ("{\"a\": }").isVoid());
    EXPECT_TRUE (suvel::parseJsonText ("{\"a\": 1}").isObject());
    EXPECT_TRUE (suvel::parseJsonText (juce::String::fromUTF8 ("[\"\xff\"]", 5)).isVoid());
    EXPECT_TRUE (suvel::parseJsonText (juce::String::fromUTF8 ("[\"\xc4\x8d\"]", 6)).isArray());

    // overlong forms and encoded surrogates are not UTF-8 either
    EXPECT_TRUE (suvel::parseJsonText (juce::String::fromUTF8 ("[\"\xc0\xaf\"]", 6)).isVoid());
    EXPECT_TRUE (suvel::parseJsonText (juce::String::fromUTF8 ("[\"\xed\xa0\x80\"]", 7)).isVoid());
}

// Changes at both levels of the copy must leave the original untouched, so the nested object must
// be rebuilt rather than shared.
TEST (JsonText, CopyThroughTextIsDeep)
{
    auto original = sampleObject();
    auto copy = suvel::copyThroughJsonText (original);
    copy.getDynamicObject()->setProperty ("name", "changed");
    copy["inner"].getDynamicObject()->setProperty ("a", 2);

    EXPECT_EQ (original["name"].toString(), "x");
    EXPECT_EQ ((int) original["inner"]["a"], 1);
}
