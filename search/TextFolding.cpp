/*
 * Normalizes text for matching and splits it into tokens. foldText maps each code point through a
 * sorted replacement table, lowers ASCII capitals and copies all else as its original UTF-8 bytes.
 * tokenize folds first and keeps only runs of small letters and digits, plus clause marks. The
 * word lists feed the parser's negation handling and the content-word test.
 */
#include "search/TextFolding.h"

#include "search/FoldingTable.h"

#include <algorithm>
#include <string>

namespace suvel
{
const juce::StringArray negationWords { "no", "not", "without", "bez", "nema", "ni", "ne" };

const juce::StringArray contrastWords { "but", "ali", "with", "sa" };

// "with" appears twice on purpose: the list is kept exactly as it was written.
const juce::StringArray stopWords = juce::StringArray::fromTokens (
    "a an the for to of and with in i za sa na u ton tone sound zvuk zelim want guitar gitaru gitara gitare gitari koji that with mi please molim me",
    " ",
    "");

namespace
{
const char* findReplacement (std::uint32_t c)
{
    // Nothing below U+00A0 is listed, so ASCII skips the search.
    if (c < 0xA0)
        return nullptr;

    const auto* end = foldingTable + foldingTableSize;
    // Binary search: the table must stay sorted by ascending codePoint, or entries will be missed.
    const auto* found = std::lower_bound (foldingTable, end, c,
                                          [] (const FoldingEntry& e, std::uint32_t value) { return e.codePoint < value; });

    return (found != end && found->codePoint == c) ? found->replacement : nullptr;
}

bool isWordCharacter (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isClauseMark (char c)
{
    return c == '\n' || c == '!' || c == ',' || c == '.' || c == ';';
}
} // namespace

juce::String foldText (const juce::String& text)
{
    std::string out;
    out.reserve (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        // The start is kept so that an unlisted code point's whole encoded sequence, however many
        // bytes, is copied as is.
        const char* start = p.getAddress();
        const auto c = p.getAndAdvance();

        if (const auto* replacement = findReplacement ((std::uint32_t) c))
            out += replacement;
        else if (c >= 'A' && c <= 'Z')
            out.push_back ((char) (c + 32));
        else
            out.append (start, (size_t) (p.getAddress() - start));
    }

    return juce::String::fromUTF8 (out.data(), (int) out.size());
}

juce::StringArray tokenize (const juce::String& text)
{
    // Folded text is UTF-8; bytes of multi-byte sequences are never ASCII,
    // so a byte-wise scan separates words exactly as a code-point scan would.
    const auto folded = foldText (text);
    const auto* bytes = folded.toRawUTF8();

    juce::StringArray tokens;
    std::string word;

    for (const auto* p = bytes; *p != 0; ++p)
    {
        const auto c = *p;

        if (isWordCharacter (c))
        {
            word.push_back (c);
            continue;
        }

        // Any other byte ends the current word and is dropped: "clean-ish?" gives "clean" and
        // "ish", and a non-ASCII letter with no table entry splits a word in two.
        if (! word.empty())
        {
            tokens.add (juce::String (word.data(), word.size()));
            word.clear();
        }

        if (isClauseMark (c))
            tokens.add (juce::String::charToString ((juce::juce_wchar) c));
    }

    if (! word.empty())
        tokens.add (juce::String (word.data(), word.size()));

    return tokens;
}

bool isWordToken (const juce::String& token)
{
    if (token.isEmpty())
        return false;

    const auto first = token[0];
    // Only the first character is tested; clause-mark tokens fail it.
    return (first >= 'a' && first <= 'z') || (first >= '0' && first <= '9');
}

bool isContentWord (const juce::String& token)
{
    // Negation and contrast words are not content words, so they neither lower coverage nor become
    // query keys.
    return isWordToken (token)
        && ! stopWords.contains (token)
        && ! negationWords.contains (token)
        && ! contrastWords.contains (token);
}
} // namespace suvel
