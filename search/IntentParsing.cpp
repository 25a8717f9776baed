/*
 * Turns a typed description and chosen concept tags into a ToneIntent. Tags join the text as their
 * concept's first alias. A left-to-right scan then matches the longest alias at each word, and
 * retries once with a case ending removed. A negation word flips each concept after it until a
 * clause mark or contrast word. Targets are then averaged per dimension, clashes become conflicts,
 * and coverage, query keys and artist mentions are filled last.
 */
#include "search/ToneSearch.h"

#include "search/SearchKeys.h"
#include "search/TextFolding.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace suvel
{
namespace
{
// Limits checked before any parsing: 500 characters as counted by juce::String::length, and 4 line
// feeds, so at most five lines.
constexpr int maxPromptCodePoints = 500;
constexpr int maxPromptLineFeeds = 4;
constexpr double conflictSpread = 0.65;

ToneIntent withStatus (const char* status)
{
    ToneIntent intent;
    intent.status = status;
    return intent;
}

// Serbian/Croatian case endings, longest first: after "sa" (with) a noun takes the
// instrumental, so "sa reverbom" asks for reverb.
const char* const caseEndings[] = { "ima", "ama", "om", "em", "u", "a", "e", "i" };
// Trace: "reverbom" has 8 letters; "ima" and "ama" do not end it, "om" does and leaves 6, so
// "reverb" is returned. A 5-letter word keeps a 4-letter stem only with a one-letter ending.
constexpr int shortestStem = 4;

// The word without its longest case ending that leaves a stem of at least four letters, or
// an empty text when there is none.
juce::String withoutCaseEnding (const juce::String& word)
{
    for (const auto* ending : caseEndings)
    {
        const auto length = (int) std::strlen (ending);
        if (word.length() - length >= shortestStem && word.endsWith (ending))
            return word.dropLastCharacters (length);
    }
    return {};
}

int countLineFeeds (const juce::String& text)
{
    int count = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (p.getAndAdvance() == '\n')
            ++count;
    return count;
}
} // namespace

void mergeStrings (std::set<juce::String>& target, const juce::var& value)
{
    if (const auto* array = value.getArray())
        for (const auto& element : *array)
            target.insert (element.toString());
}

ToneIntent ToneSearch::parsePrompt (const juce::String& prompt, const juce::StringArray& tags) const
{
    if (prompt.length() > maxPromptCodePoints || countLineFeeds (prompt) > maxPromptLineFeeds)
        return withStatus ("Invalid");

    if (prompt.trim().isEmpty() && tags.isEmpty())
        return withStatus ("Empty");

    // A tag counts as if the user had typed its concept's first alias.
    auto text = prompt;
    const auto* concepts = lexicon[searchKeys::concepts].getArray();

    // An unknown tag rejects the whole request as Invalid rather than being skipped; a concept
    // with no aliases adds only a space.
    for (const auto& tag : tags)
    {
        const juce::var* found = nullptr;
        if (concepts != nullptr)
            for (const auto& concept : *concepts)
                if (concept[searchKeys::id].toString() == tag)
                {
                    found = &concept;
                    break;
                }

        if (found == nullptr)
            return withStatus ("Invalid");

        const auto& aliasList = (*found)[searchKeys::aliases];
        const auto firstAlias = (aliasList.isArray() && aliasList.size() > 0) ? aliasList[0].toString() : juce::String();
        text << " " << firstAlias;
    }

    ToneIntent intent;
    const auto tokens = tokenize (text);
    // Kept apart from tokens so a stem can be tried in place and undone, leaving coverage counted
    // on the original words.
    auto lookupTokens = tokens; // the tokens with one word at a time replaced by its stem

    bool negating = false;
    std::vector<bool> covered ((size_t) tokens.size(), false);
    std::set<juce::String> takenKeys;
    std::map<juce::String, std::vector<double>> targetValues;

    for (int d = 0; d < tokens.size();)
    {
        const auto& token = tokens[d];

        if (! isWordToken (token))
        {
            negating = false;
            ++d;
            continue;
        }

        const auto* entry = findAlias (tokens, d, true);

        // A content word that no alias knows may be one in a case form: try its stem once.
        if (entry == nullptr && isContentWord (token))
        {
            const auto stem = withoutCaseEnding (token);
            if (stem.isNotEmpty())
            {
                lookupTokens.set (d, stem);
                entry = findAlias (lookupTokens, d, true);
                lookupTokens.set (d, token);
            }
        }

        if (entry == nullptr)
        {
            // Negation and contrast words are tested only when no alias starts here, so an idiom
            // phrase beginning with a negation word is consumed whole as one alias.
            if (negationWords.contains (token))
                negating = true;
            else if (contrastWords.contains (token))
                negating = false;
            ++d;
            continue;
        }

        const auto& concept = entry->concept;
        const int n = entry->tokens.size();
        // Idiom concepts carry their own polarity and ignore a negation in force. Example: in "no
        // reverb or delay", with reverb and delay as aliases, "or" does not reset negating, so
        // both concepts get the "-" key.
        const bool negated = negating && ! (bool) concept[searchKeys::idiom];
        const auto key = concept[searchKeys::id].toString() + (negated ? "-" : "+");

        for (int i = d; i < d + n; ++i)
            covered[(size_t) i] = true;

        // Words are marked covered even on a repeat, but a concept with the same polarity adds
        // targets, banks and features only once.
        if (takenKeys.insert (key).second)
        {
            intent.concepts.add (key);

            if (auto* targets = concept[searchKeys::targets].getDynamicObject())
                for (const auto& property : targets->getProperties())
                {
                    const auto value = (double) property.value;
                    // A negated concept asks for the opposite end of each dimension: a target of
                    // 0.8 is recorded as 0.2.
                    targetValues[property.name.toString()].push_back (negated ? 1.0 - value : value);
                }

            mergeStrings (negated ? intent.excludedBanks : intent.banks, concept[searchKeys::banks]);
            mergeStrings (negated ? intent.forbiddenFeatures : intent.requiredFeatures, concept[searchKeys::requires]);
            mergeStrings (negated ? intent.requiredFeatures : intent.forbiddenFeatures, concept[searchKeys::forbids]);
        }

        d += n;
    }

    for (const auto& feature : intent.requiredFeatures)
        if (intent.forbiddenFeatures.count (feature) > 0)
            intent.conflicts.add ("feature:" + feature);

    for (const auto& [dimension, values] : targetValues)
    {
        const auto [lowest, highest] = std::minmax_element (values.begin(), values.end());
        if (*highest - *lowest > conflictSpread)
            intent.conflicts.add ("dimension:" + dimension);

        double sum = 0.0;
        for (auto v : values)
            sum += v;
        // The target is the mean of every contribution: 0.9 and 0.3 give 0.6, and their spread of
        // 0.6 raises no conflict.
        intent.targets[dimension] = sum / (double) values.size();
    }

    int contentWords = 0;
    int coveredWords = 0;
    for (int i = 0; i < tokens.size(); ++i)
    {
        if (! isContentWord (tokens[i]))
            continue;

        ++contentWords;
        if (covered[(size_t) i])
            ++coveredWords;
        else
            intent.unknownWords.add (tokens[i]);
    }

    // Example: "warm clean tone" has content words warm and clean (tone is a stop word); if only
    // warm is covered, coverage is 0.5. Tag aliases count too, being part of text.
    intent.coverage = contentWords > 0 ? roundScore ((double) coveredWords / (double) contentWords) : 0.0;
    intent.queryKeys = indexText (text);

    if (const auto* artists = lexicon[searchKeys::artists].getArray())
    {
        // Artists are looked for in the typed prompt only, not in tag aliases, as folded
        // substrings.
        const auto foldedPrompt = foldText (prompt);
        for (const auto& artist : *artists)
        {
            // An empty name would be found in every prompt.
            const auto foldedName = foldText (artist.toString());
            if (foldedName.isNotEmpty() && foldedPrompt.contains (foldedName))
                intent.artistReferences.add (artist.toString());
        }
    }

    if (! intent.conflicts.isEmpty())
        intent.status = "Clarification";

    return intent;
}
} // namespace suvel
