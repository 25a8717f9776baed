#pragma once

#include "search/SearchResult.h"
#include "search/ToneIntent.h"

#include <juce_core/juce_core.h>

#include <set>
#include <vector>

namespace suvel
{
/** One matchable phrase: a lexicon alias or a built-in idiom phrase. */
struct AliasEntry
{
    juce::StringArray tokens;

    /** The lexicon concept object (shared), or for an idiom phrase a private copy
        whose "idiom" says whether the phrase itself starts with a negation. */
    juce::var concept;

    bool builtIn = false;
};

/** Longer phrases first, then by joined tokens, then by concept id. */
bool aliasOrder (const AliasEntry& a, const AliasEntry& b);

/** Rounds half away from zero to 6 decimals. */
double roundScore (double x);

/** Weight of a sound-profile dimension in the ranking. */
double dimensionWeight (const juce::String& dimension);

/** Inserts the text of every element of value into target when value is an array. */
void mergeStrings (std::set<juce::String>& target, const juce::var& value);

/** Exact-name matches first, then higher scores, then smaller ids. */
bool matchOrder (const SearchMatch& a, const SearchMatch& b);

/** The search index over one preset list.

    Built once from a preset list and the tone lexicon; afterwards it never
    changes, so parsePrompt and search may run on several threads at once.
    The preset array must not be modified while this object exists (the
    processor swaps in a new array instead of changing the old one).
*/
class ToneSearch
{
public:
    /** Builds the index with the embedded tone lexicon. */
    explicit ToneSearch (const juce::var& presets);

    /** Builds the index with the given lexicon document (UTF-8 JSON text). */
    ToneSearch (const juce::var& presets, const juce::String& lexiconText);

    ~ToneSearch();

    /** The first entry, in sorted order, that matches the tokens starting at index. */
    const AliasEntry* findAlias (const juce::StringArray& tokens, int index, bool allowBuiltIns) const;

    /** Concept keys ("@" + id) and content words found in the text by lexicon aliases. */
    std::set<juce::String> indexText (const juce::String& text) const;

    /** Turns a description and the chosen concept tags into a tone intent. */
    ToneIntent parsePrompt (const juce::String& prompt, const juce::StringArray& tags) const;

    /** Ranks the searchable presets of a scope ("Installed", "Factory",
        "My Presets", "Favorites") against the description. */
    SearchResult search (const juce::String& prompt,
                         const juce::String& scope,
                         const juce::StringArray& categories,
                         const juce::StringArray& favourites,
                         const juce::StringArray& tags) const;

    /** Number of presets in the snapshot the index was built from. */
    int getNumPresets() const { return (int) presetKeys.size(); }

    /** The key set of the preset at that position of the snapshot. */
    const std::set<juce::String>& getPresetKeys (int index) const { return presetKeys[(size_t) index]; }

    /** All entries in match order. */
    const std::vector<AliasEntry>& getAliases() const { return aliases; }

private:
    bool entryMatchesAt (const AliasEntry& entry, const juce::StringArray& tokens, int index) const;

    std::vector<AliasEntry> aliases;
    juce::var lexicon;
    juce::var presetSnapshot;
    std::vector<std::set<juce::String>> presetKeys;

    JUCE_DECLARE_NON_COPYABLE (ToneSearch)
};
} // namespace suvel
