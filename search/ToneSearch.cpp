/*
 * Builds the match index and looks phrases up in it. The constructor turns each lexicon alias, and
 * each built-in idiom phrase whose concept exists, into a tokenized entry and sorts them longest
 * first. It then indexes each preset's name, description and tags into a key set. findAlias walks
 * the sorted list and returns the first entry matching at a position, so the longest phrase wins;
 * indexText applies it greedily from left to right.
 */
#include "search/ToneSearch.h"

#include "search/IdiomPhrases.h"
#include "search/SearchKeys.h"
#include "search/TextFolding.h"
#include "search/ToneLexicon.h"

#include <algorithm>
#include <cmath>

namespace suvel
{
namespace
{
// Missing values and values of another type count as an empty array.
const juce::Array<juce::var>& arrayOf (const juce::var& value)
{
    // The static empty array lets a reference be returned for any input without a temporary.
    static const juce::Array<juce::var> none;
    if (const auto* array = value.getArray())
        return *array;
    return none;
}

// Example: "crunchy" and "crunchier" share "crun" and both have at least five letters, so they
// match when tolerant; "rock" and "rocks" do not.
bool tokensMatch (const juce::String& entryToken, const juce::String& token, bool tolerant)
{
    if (entryToken == token)
        return true;

    // Long words of long built-in phrases may differ in their endings.
    return tolerant
        && entryToken.length() >= 5
        && token.length() >= 5
        && entryToken.substring (0, 4) == token.substring (0, 4);
}
} // namespace

bool aliasOrder (const AliasEntry& a, const AliasEntry& b)
{
    if (a.tokens.size() != b.tokens.size())
        return a.tokens.size() > b.tokens.size();

    const auto joinedA = a.tokens.joinIntoString (" ");
    const auto joinedB = b.tokens.joinIntoString (" ");
    if (joinedA != joinedB)
        return joinedA < joinedB;

    return a.concept[searchKeys::id].toString() < b.concept[searchKeys::id].toString();
}

double roundScore (double x)
{
    // Example: 2/3 becomes 0.666667.
    return std::round (x * 1000000.0) / 1000000.0;
}

double dimensionWeight (const juce::String& dimension)
{
    if (dimension == "gain")
        return 2.0;
    if (dimension == "space")
        return 1.5;
    if (dimension == "width" || dimension == "attack" || dimension == "tightness")
        return 1.25;
    // Unlisted dimensions weigh 1, so gain counts twice as much as they do in the weighted
    // distance.
    return 1.0;
}

ToneSearch::ToneSearch (const juce::var& presets)
    : ToneSearch (presets, loadToneLexiconText())
{
}

ToneSearch::ToneSearch (const juce::var& presets, const juce::String& lexiconText)
{
    // An unparsable document yields an empty var, which arrayOf treats as no concepts, leaving no
    // lexicon aliases.
    lexicon = juce::JSON::parse (lexiconText);

    const auto& concepts = arrayOf (lexicon[searchKeys::concepts]);

    for (const auto& concept : concepts)
    {
        for (const auto& alias : arrayOf (concept[searchKeys::aliases]))
        {
            AliasEntry entry;
            entry.tokens = tokenize (alias.toString());
            entry.concept = concept;
            entry.builtIn = false;

            // A phrase without tokens could only ever match nothing.
            if (! entry.tokens.isEmpty())
                aliases.push_back (std::move (entry));
        }
    }

    for (const auto& idiom : idiomPhrases)
    {
        const auto found = std::find_if (concepts.begin(), concepts.end(), [&idiom] (const juce::var& c) {
            return c[searchKeys::id].toString() == juce::String (idiom.conceptId);
        });

        if (found == concepts.end())
            continue;

        AliasEntry entry;
        entry.tokens = tokenize (idiom.phrase);
        // A clone, so setting idiom does not alter the shared lexicon concept that that concept's
        // own aliases point to.
        entry.concept = found->clone();
        entry.builtIn = true;

        const bool startsWithNegation = ! entry.tokens.isEmpty() && negationWords.contains (entry.tokens[0]);
        if (auto* object = entry.concept.getDynamicObject())
            object->setProperty (searchKeys::idiom, startsWithNegation);

        if (! entry.tokens.isEmpty())
            aliases.push_back (std::move (entry));
    }

    // Longest first makes findAlias pick "hot plate" over "hot" at the same word; the later keys
    // only make the order deterministic.
    std::sort (aliases.begin(), aliases.end(), aliasOrder);

    // Stored so that presetKeys[h] and the h-th preset record stay paired for search.
    presetSnapshot = presets;

    for (const auto& preset : arrayOf (presetSnapshot))
    {
        auto text = preset[searchKeys::name].toString() + " " + preset[searchKeys::description].toString();
        for (const auto& tag : arrayOf (preset[searchKeys::tags]))
            text << " " << tag.toString();

        presetKeys.push_back (indexText (text));
    }
}

ToneSearch::~ToneSearch() = default;

bool ToneSearch::entryMatchesAt (const AliasEntry& entry, const juce::StringArray& tokens, int index) const
{
    const auto count = entry.tokens.size();
    if (count == 0 || index < 0 || index + count > tokens.size())
        return false;

    // Ending tolerance applies only to built-in phrases of three or more words.
    const bool tolerant = entry.builtIn && count >= 3;
    for (int i = 0; i < count; ++i)
        if (! tokensMatch (entry.tokens[i], tokens[index + i], tolerant))
            return false;

    return true;
}

const AliasEntry* ToneSearch::findAlias (const juce::StringArray& tokens, int index, bool allowBuiltIns) const
{
    // Only an entry whose idiom flag is set may start at a negation word; with built-ins off, as
    // in indexText, no restriction applies.
    const bool negated = allowBuiltIns && index >= 0 && index < tokens.size() && negationWords.contains (tokens[index]);

    for (const auto& entry : aliases)
    {
        if (entry.builtIn && ! allowBuiltIns)
            continue;

        // A negation word may only start a phrase that is itself phrased with a negation.
        if (negated && ! (bool) entry.concept[searchKeys::idiom])
            continue;

        if (entryMatchesAt (entry, tokens, index))
            return &entry;
    }

    return nullptr;
}

std::set<juce::String> ToneSearch::indexText (const juce::String& text) const
{
    const auto tokens = tokenize (text);
    std::set<juce::String> keys;

    for (int p = 0; p < tokens.size();)
    {
        const auto* match = findAlias (tokens, p, false);

        if (match != nullptr)
        {
            keys.insert ("@" + match->concept[searchKeys::id].toString());
            // Skips the whole phrase so its words are not indexed again as plain words.
            p += match->tokens.size();
        }
        else
        {
            // Stop, negation and contrast words are left out of the keys.
            if (isContentWord (tokens[p]))
                keys.insert (tokens[p]);
            ++p;
        }
    }

    return keys;
}
} // namespace suvel
