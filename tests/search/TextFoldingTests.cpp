/*
 * Checks the generated folding table and the text folding and tokenizing built on it. The table is
 * a sorted array of code points, each with a UTF-8 replacement. The helpers here search it
 * linearly, so entries are read independently of how foldText looks them up. Spot checks cover
 * case folding, compatibility forms, dropped marks, and the overrides that map Serbian Cyrillic
 * and Latin letters to plain Latin. Later tests pin down foldText, tokenize and the word lists.
 */
#include "search/FoldingTable.h"
#include "search/TextFolding.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{
using suvel::foldingTable;
using suvel::foldingTableSize;

juce::String textFoldingUtf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Builds a string from raw code points, for characters that are awkward to write as literals or
// must be checked by value.
juce::String codePoints (std::initializer_list<juce::juce_wchar> cps)
{
    juce::String s;
    for (auto c : cps)
        s += juce::String::charToString (c);
    return s;
}

// Scans the whole table in order and returns null when the code point has no entry.
const suvel::FoldingEntry* textFoldingEntryFor (std::uint32_t c)
{
    for (int i = 0; i < foldingTableSize; ++i)
        if (foldingTable[i].codePoint == c)
            return &foldingTable[i];
    return nullptr;
}

juce::String replacementOf (std::uint32_t c)
{
    const auto* e = textFoldingEntryFor (c);
    // The "<absent>" marker makes a missing entry fail the equality check with a readable value
    // instead of dereferencing null.
    return e != nullptr ? juce::String::fromUTF8 (e->replacement) : juce::String ("<absent>");
}

juce::String joined (const juce::StringArray& tokens)
{
    return tokens.joinIntoString ("|");
}

//==============================================================================
TEST (FoldingTable, HasTheShapeOfTheRuleAndTheOverrides)
{
    // 18,905 entries from the folding rule and 31 that only the overrides bring in.
    ASSERT_EQ (foldingTableSize, 18936);
    EXPECT_EQ (foldingTable[0].codePoint, 0xA0u);
    EXPECT_EQ (foldingTable[foldingTableSize - 1].codePoint, 0x2FA1Du);

    int empty = 0;
    int withCapitals = 0;
    for (int i = 0; i < foldingTableSize; ++i)
    {
        const auto& e = foldingTable[i];
        if (i > 0)
        {
            // Code points must strictly increase, which also rules out duplicate entries.
            ASSERT_LT (foldingTable[i - 1].codePoint, e.codePoint) << "at index " << i;
        }

        const auto replacement = juce::String::fromUTF8 (e.replacement);
        if (replacement.isEmpty())
            ++empty;
        if (replacement.containsAnyOf ("ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
            ++withCapitals;

        // No entry may map a character to itself, since such an entry would change nothing.
        ASSERT_NE (replacement, juce::String::charToString ((juce::juce_wchar) e.codePoint)) << std::hex << e.codePoint;
    }

    EXPECT_EQ (empty, 926);
    EXPECT_EQ (withCapitals, 492);
}

TEST (FoldingTable, SpotValuesFollowFoldingThenDecompositionWithoutMarks)
{
    struct Case
    {
        std::uint32_t codePoint;
        juce::String replacement;
    };

    // The expected values show case folding applied before decomposition. 0x1D400 and 0x1D2C
    // become a capital A because that capital appears only after folding. ß becomes ss, ½ keeps
    // its fraction slash, and a lone combining mark becomes empty.
    const Case cases[] = {
        { 0x00A0, " " },
        { 0x00E9, "e" },
        { 0x00DF, "ss" },
        { 0x0130, "i" },
        { 0xFB00, "ff" },
        { 0x2460, "1" },
        { 0x00BD, codePoints ({ '1', 0x2044, '2' }) },
        { 0x0301, "" },
        { 0x03A9, codePoints ({ 0x03C9 }) },
        { 0x0419, codePoints ({ 0x0438 }) },
        { 0x0400, codePoints ({ 0x0435 }) },
        { 0x0401, codePoints ({ 0x0435 }) },
        { 0x0403, codePoints ({ 0x0433 }) },
        { 0x0429, codePoints ({ 0x0449 }) },
        { 0x042F, codePoints ({ 0x044F }) },
        { 0x1D400, "A" },
        { 0x1D2C, "A" },
        { 0x3392, "MHz" },
        { 0x010D, "c" },
        { 0x0107, "c" },
        { 0x0161, "s" },
        { 0x017E, "z" },
        { 0xAC00, codePoints ({ 0x1100, 0x1161 }) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (replacementOf (c.codePoint), c.replacement) << "U+" << std::hex << c.codePoint;
}

TEST (FoldingTable, SerbianOverridesGiveLatinLettersWithoutDiacritics)
{
    struct Letter
    {
        std::uint32_t capital, small;
        const char* latin;
    };

    const Letter letters[] = {
        { 0x0410, 0x0430, "a" },  { 0x0411, 0x0431, "b" },  { 0x0412, 0x0432, "v" },  { 0x0413, 0x0433, "g" },
        { 0x0414, 0x0434, "d" },  { 0x0402, 0x0452, "dj" }, { 0x0415, 0x0435, "e" },  { 0x0416, 0x0436, "z" },
        { 0x0417, 0x0437, "z" },  { 0x0418, 0x0438, "i" },  { 0x0408, 0x0458, "j" },  { 0x041A, 0x043A, "k" },
        { 0x041B, 0x043B, "l" },  { 0x0409, 0x0459, "lj" }, { 0x041C, 0x043C, "m" },  { 0x041D, 0x043D, "n" },
        { 0x040A, 0x045A, "nj" }, { 0x041E, 0x043E, "o" },  { 0x041F, 0x043F, "p" },  { 0x0420, 0x0440, "r" },
        { 0x0421, 0x0441, "s" },  { 0x0422, 0x0442, "t" },  { 0x040B, 0x045B, "c" },  { 0x0423, 0x0443, "u" },
        { 0x0424, 0x0444, "f" },  { 0x0425, 0x0445, "h" },  { 0x0426, 0x0446, "c" },  { 0x0427, 0x0447, "c" },
        { 0x040F, 0x045F, "dz" }, { 0x0428, 0x0448, "s" },  { 0x0110, 0x0111, "dj" },
    };

    // The capital and small form of each Cyrillic letter map to the same lowercase Latin text
    // without diacritics, using two letters where the table gives two.
    for (const auto& l : letters)
    {
        EXPECT_EQ (replacementOf (l.capital), l.latin) << "U+" << std::hex << l.capital;
        EXPECT_EQ (replacementOf (l.small), l.latin) << "U+" << std::hex << l.small;
    }

    const std::pair<std::uint32_t, const char*> variants[] = {
        { 0x1C80, "v" }, { 0x1C81, "d" }, { 0x1C82, "o" }, { 0x1C83, "s" }, { 0x1C84, "t" }, { 0x1C85, "t" },
    };
    // Six further code points from the 0x1C80 range also map to single Latin letters.
    for (const auto& [c, latin] : variants)
        EXPECT_EQ (replacementOf (c), latin) << "U+" << std::hex << c;
}

TEST (FoldingTable, CharactersNewerThanTheTablePassThrough)
{
    // U+1C89 (Cyrillic capital TJE) arrived after Unicode 15.1 and has no entry.
    EXPECT_EQ (textFoldingEntryFor (0x1C89), nullptr);
    const auto text = codePoints ({ 0x1C89 });
    // A character without an entry passes through foldText unchanged.
    EXPECT_EQ (suvel::foldText (text), text);
}

//==============================================================================
TEST (FoldText, HandlesScriptsCaseAndCompatibilityForms)
{
    struct Case
    {
        juce::String text, folded, tokens;
    };

    // tokenize folds the text first; only runs of lowercase ASCII letters and digits then form
    // words. Commas, "!", ";", "." and line feeds become tokens of their own. Apostrophes,
    // hyphens, tabs, "?", ":", spaces and carriage returns split words and vanish. Letters left
    // outside that set form no token: the Cyrillic е from Ё, the capital A from 0x1D400, Greek and
    // Hangul.
    const Case cases[] = {
        { textFoldingUtf8 ("Ђорђе ЧАЧАК"), "djordje cacak", "djordje|cacak" },
        { textFoldingUtf8 ("Đorđe"), "djordje", "djordje" },
        { textFoldingUtf8 ("ŽELIM TOPAO ZVUK"), "zelim topao zvuk", "zelim|topao|zvuk" },
        { textFoldingUtf8 ("Straße"), "strasse", "strasse" },
        { textFoldingUtf8 ("Tschüß"), "tschuss", "tschuss" },
        { codePoints ({ 0x0419 }), codePoints ({ 0x0438 }), "" },
        { textFoldingUtf8 ("Ёж"), codePoints ({ 0x0435, 'z' }), "z" },
        { codePoints ({ 0x1D400, 'b', 'c' }), "Abc", "bc" },
        { "Warm, NOT bright!", "warm, not bright!", "warm|,|not|bright|!" },
        { "don't", "don't", "don|t" },
        { "3-way", "3-way", "3|way" },
        { "A\r\nB", "a\r\nb", "a|\n|b" },
        { codePoints ({ 0x00BD }), codePoints ({ '1', 0x2044, '2' }), "1|2" },
        { codePoints ({ 0x2460, 0x2461 }), "12", "12" },
        { "", "", "" },
        { "   ", "   ", "" },
        { "a;b.c\td?e:f", "a;b.c\td?e:f", "a|;|b|.|c|d|e|f" },
        { textFoldingUtf8 ("Ωmega 한"), codePoints ({ 0x03C9, 'm', 'e', 'g', 'a', ' ', 0x1112, 0x1161, 0x11AB }), "mega" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (suvel::foldText (c.text), c.folded) << c.text;
        EXPECT_EQ (joined (suvel::tokenize (c.text)), c.tokens) << c.text;
    }
}

TEST (FoldText, ComparesSerbianScriptsEqual)
{
    // Cyrillic and Latin spellings, in any case and with or without diacritics, fold to the same
    // string.
    EXPECT_EQ (suvel::foldText (textFoldingUtf8 ("Ђорђе ЧАЧАК")), suvel::foldText ("Djordje cacak"));
    EXPECT_EQ (suvel::foldText (textFoldingUtf8 ("ЊЕЖНО ПРЕБИРАЊЕ")), suvel::foldText (textFoldingUtf8 ("Nježno prebiranje")));
    EXPECT_EQ (suvel::foldText (textFoldingUtf8 ("ПРОСТОРАН ЗВУК")), "prostoran zvuk");
}

//==============================================================================
TEST (TokenClasses, WordAndContentTests)
{
    // A word token is a non-empty run of letters or digits; punctuation and line feeds are not
    // words.
    EXPECT_TRUE (suvel::isWordToken ("warm"));
    EXPECT_TRUE (suvel::isWordToken ("2"));
    EXPECT_FALSE (suvel::isWordToken (""));
    for (auto* mark : { "\n", "!", ",", ".", ";" })
        EXPECT_FALSE (suvel::isWordToken (mark)) << mark;

    // The listed negation, contrast and stop words, the empty string and punctuation are not
    // content words.
    for (auto* word : { "with", "sa", "ne", "tone", "", "not", "but", "the", "!" })
        EXPECT_FALSE (suvel::isContentWord (word)) << word;
    for (auto* word : { "warm", "2", "lots" })
        EXPECT_TRUE (suvel::isContentWord (word)) << word;

    // The comparison is exact, so text must be folded before it is tested.
    EXPECT_FALSE (suvel::isContentWord ("Warm")) << "comparisons are exact";
}

TEST (TokenClasses, WordListsAsWritten)
{
    // The lists are pinned as written, order included. The stop-word list holds "with" at both
    // index 7 and index 27, and entries 21 to 24 are the four forms of "gitara".
    EXPECT_EQ (suvel::negationWords.joinIntoString (" "), "no not without bez nema ni ne");
    EXPECT_EQ (suvel::contrastWords.joinIntoString (" "), "but ali with sa");
    ASSERT_EQ (suvel::stopWords.size(), 32);
    EXPECT_EQ (suvel::stopWords[7], "with");
    EXPECT_EQ (suvel::stopWords[27], "with");
    EXPECT_EQ (suvel::stopWords[0], "a");
    EXPECT_EQ (suvel::stopWords[31], "me");
    EXPECT_EQ (suvel::stopWords.joinIntoString (" ", 21, 4), "gitaru gitara gitare gitari");
}
} // namespace
