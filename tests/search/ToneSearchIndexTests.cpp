/*
 * Checks the bundled tone lexicon, the idiom phrase table and the alias index that ToneSearch
 * builds from them. The lexicon tests pin exact counts, so any edit to the lexicon text must
 * update them. The fixture tests cover alias order, findAlias matching and the key sets that
 * indexText produces. In those key sets, a key with a leading "@" names a matched concept id and a
 * bare key is a content word left over from the text. The preset tests check that key sets come
 * from a preset's name, description and tags, and that an index keeps the list it was built from.
 */
#include "search/IdiomPhrases.h"
#include "search/ToneLexicon.h"
#include "search/ToneSearch.h"

#include "TonePresetFixtures.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using suvel::ToneSearch;
using namespace suvel::testing;

// Key sets are std::set, so comparisons ignore order and collapse duplicates; the literals are
// listed in sorted order only for reading.
std::set<juce::String> keys (std::initializer_list<const char*> list)
{
    std::set<juce::String> s;
    for (auto* k : list)
        s.insert (k);
    return s;
}

// Turns a null result into the text "null", so a missing match and a wrong match both fail as
// plain string comparisons.
juce::String toneSearchIndexDescribe (const suvel::AliasEntry* entry)
{
    if (entry == nullptr)
        return "null";
    // For example, a built-in phrase for the reverb concept prints as "room reflections -> reverb
    // (built-in)".
    return entry->tokens.joinIntoString (" ") + " -> " + entry->concept["id"].toString() + (entry->builtIn ? " (built-in)" : "");
}

// Splits on single spaces only and treats no character as a quote, so each case string maps
// one-to-one onto the tokens that findAlias walks.
juce::StringArray tokens (const char* text)
{
    return juce::StringArray::fromTokens (text, " ", "");
}

// The empty preset list leaves only the lexicon and the built-in phrases to build the alias table
// from.
class ToneSearchIndex : public ::testing::Test
{
protected:
    ToneSearch search { makePresetList ({}) };
};

//==============================================================================
TEST (ToneLexicon, HoldsThirtyConceptsAndTheirAliases)
{
    // The version string, the artist-reference count and the byte count together pin the exact
    // lexicon text.
    const auto lexicon = juce::JSON::parse (suvel::loadToneLexiconText());
    ASSERT_TRUE (lexicon.isObject());
    EXPECT_EQ (lexicon["version"].toString(), "quor-local-intent-1.0");
    EXPECT_EQ (lexicon["unsupportedArtistReferences"].size(), 3);
    EXPECT_EQ (suvel::loadToneLexiconText().getNumBytesAsUTF8(), 10071u);

    const auto& concepts = lexicon["concepts"];
    ASSERT_EQ (concepts.size(), 30);

    int aliases = 0;
    int idioms = 0;
    for (int i = 0; i < concepts.size(); ++i)
    {
        aliases += concepts[i]["aliases"].size();
        // A concept that has no "idiom" property reads as false and adds nothing.
        idioms += (bool) concepts[i]["idiom"] ? 1 : 0;
        EXPECT_TRUE (concepts[i]["targets"].isObject()) << i;
    }
    EXPECT_EQ (aliases, 128);
    EXPECT_EQ (idioms, 1);
    EXPECT_EQ (concepts[0]["id"].toString(), "clean");
    EXPECT_EQ (concepts[29]["id"].toString(), "gentle_saturation");
}

TEST (IdiomPhrases, PointToConceptsOfTheLexicon)
{
    const auto lexicon = juce::JSON::parse (suvel::loadToneLexiconText());
    std::set<juce::String> ids;
    for (const auto& c : *lexicon["concepts"].getArray())
        ids.insert (c["id"].toString());

    std::set<juce::String> used;
    // Each conceptId in the table must name exactly one concept id from the lexicon; 23 distinct
    // concepts are used between all the rows.
    for (const auto& row : suvel::idiomPhrases)
    {
        EXPECT_EQ (ids.count (row.conceptId), 1u) << row.conceptId;
        used.insert (row.conceptId);
    }
    EXPECT_EQ (used.size(), 23u);
}

//==============================================================================
TEST_F (ToneSearchIndex, SortsLongerPhrasesFirst)
{
    const auto& entries = search.getAliases();
    // The per-length counts checked below sum to this total: 100 + 29 + 13 + 22 + 28 + 15 + 4 =
    // 211.
    ASSERT_EQ (entries.size(), 211u);

    std::map<int, int> byLength;
    int idiomBuiltIns = 0;
    for (const auto& e : entries)
    {
        ++byLength[e.tokens.size()];
        if (e.builtIn && (bool) e.concept["idiom"])
            ++idiomBuiltIns;
    }
    // Only four entries have seven tokens, and they are entries 0 to 3 below; among these
    // equal-length phrases they appear in text order.
    EXPECT_EQ (byLength, (std::map<int, int> { { 1, 100 }, { 2, 29 }, { 3, 13 }, { 4, 22 }, { 5, 28 }, { 6, 15 }, { 7, 4 } }));
    // The lexicon marks only one concept as an idiom, yet six built-in entries carry the flag, so
    // built-in entries must hold concept objects of their own.
    EXPECT_EQ (idiomBuiltIns, 6);

    EXPECT_EQ (toneSearchIndexDescribe (&entries[0]), "a cloud of sound around the guitar -> ambient (built-in)");
    EXPECT_EQ (toneSearchIndexDescribe (&entries[1]), "a solo that cuts through the band -> lead (built-in)");
    EXPECT_EQ (toneSearchIndexDescribe (&entries[2]), "just a little room around the guitar -> soft_ambience (built-in)");
    EXPECT_EQ (toneSearchIndexDescribe (&entries[3]), "notes keep ringing for a long time -> sustain (built-in)");
    EXPECT_EQ (toneSearchIndexDescribe (&entries.back()), "zategnuto -> tight");

    // aliasOrder acts as a "less than" comparison; no entry may order before the one ahead of it,
    // while equal neighbours are allowed.
    for (size_t i = 1; i < entries.size(); ++i)
        EXPECT_FALSE (suvel::aliasOrder (entries[i], entries[i - 1])) << i;
}

TEST_F (ToneSearchIndex, IdiomCopiesLeaveTheLexiconConceptsAlone)
{
    // The arguments are the tokens, the index of the first token to try and whether built-in
    // phrases may match.
    const auto* noBreakup = search.findAlias (tokens ("no breakup at all"), 0, true);
    ASSERT_NE (noBreakup, nullptr);
    EXPECT_TRUE (noBreakup->builtIn);
    EXPECT_TRUE ((bool) noBreakup->concept["idiom"]);

    const auto* clean = search.findAlias (tokens ("clean"), 0, true);
    ASSERT_NE (clean, nullptr);
    EXPECT_FALSE ((bool) clean->concept["idiom"]);

    const auto* clearGuitar = search.findAlias (tokens ("clear undistorted guitar"), 0, true);
    ASSERT_NE (clearGuitar, nullptr);
    EXPECT_FALSE ((bool) clearGuitar->concept["idiom"]);
    // Comparing the underlying objects proves the built-in phrase got its own copy of the concept,
    // so flagging that copy as an idiom cannot leak into the lexicon's "clean".
    EXPECT_NE (clearGuitar->concept.getDynamicObject(), clean->concept.getDynamicObject());
}

TEST_F (ToneSearchIndex, IndexTextFindsConceptsAndContentWords)
{
    struct Case
    {
        const char* text;
        std::set<juce::String> expected;
    };

    // In the cases below, "not too bright" yields only the moderated concept and no bright one.
    // "izra" alone stays a content word, while "izra zajan" becomes a concept. "no" and "of" are
    // dropped, matching is case-insensitive and empty text gives no keys.
    const Case cases[] = {
        { "Warm clean tone with a long sustain", keys ({ "@clean", "@sustain", "@warm" }) },
        { "Distorted rhythm riff, tight!", keys ({ "@drive", "@rhythm", "@tight" }) },
        { "not too bright", keys ({ "@moderate_brightness" }) },
        { "no breakup at all", keys ({ "all", "at", "breakup" }) },
        { "izra zajan", keys ({ "@expressive" }) },
        { "izra", keys ({ "izra" }) },
        { "edge of breakups", keys ({ "breakups", "edge" }) },
        { "TOPAO ZVUK bez reverba", keys ({ "@reverb", "@warm" }) },
        { "", keys ({}) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (search.indexText (c.text), c.expected) << c.text;
}

TEST_F (ToneSearchIndex, FindAliasRules)
{
    struct Case
    {
        const char* text;
        int index;
        bool allowBuiltIns;
        const char* expected;
    };

    // Index 1 on "no reverb" starts at "reverb". "warm" at index 1 starts past the last token and
    // finds nothing. "note" has four letters, so it must match exactly and the sustain phrase
    // fails.
    const Case cases[] = {
        // A negation word only starts a phrase that carries the negation itself.
        { "no reverb", 0, true, "null" },
        { "no reverb", 1, true, "reverb -> reverb" },
        { "not too bright", 0, true, "not too bright -> moderate_brightness" },
        { "without any distortion", 0, true, "without any distortion -> clean (built-in)" },
        { "without any distortion", 0, false, "null" },
        // Long built-in phrases accept other endings of words of five or more letters.
        { "notes keep ringed for a long time", 0, true, "notes keep ringing for a long time -> sustain (built-in)" },
        { "steady backed chords under vocal", 0, true, "steady backing chords under vocals -> rhythm (built-in)" },
        { "note keep ringing for a long time", 0, true, "null" },
        // Lexicon aliases and short built-in phrases match exactly.
        { "edge of breakups", 0, true, "null" },
        { "room reflection", 0, true, "null" },
        { "room reflections", 0, true, "room reflections -> reverb (built-in)" },
        { "izra zajan", 0, true, "izra zajan -> expressive" },
        { "warm", 1, true, "null" },
        { "delay a", 0, true, "delay a -> delay" },
    };

    // The text and start index are streamed with each failure so that the failing row can be told
    // apart.
    for (const auto& c : cases)
        EXPECT_EQ (toneSearchIndexDescribe (search.findAlias (tokens (c.text), c.index, c.allowBuiltIns)), c.expected)
            << c.text << " at " << c.index;
}

//==============================================================================
TEST (ToneSearchPresets, KeySetsComeFromNameDescriptionAndTags)
{
    const auto presets = makePresetList ({
        makePreset ("P-1", "Velvet Crunch", "Topao ton za ritam", { "crunch", "warm", "room" }),
        withKey (withKey (makePreset ("P-2", "Bare", "", {}), "tags", {}), "description", {}),
        withKey (makePreset ("P-3", "Odd tags", "", {}), "tags", "not an array"),
    });

    const ToneSearch a (presets);
    const ToneSearch b (presets);

    ASSERT_EQ (a.getNumPresets(), 3);
    EXPECT_EQ (a.getPresetKeys (0), keys ({ "@crunch", "@rhythm", "@warm", "room", "velvet" }));
    EXPECT_EQ (a.getPresetKeys (1), keys ({ "bare" }));
    EXPECT_EQ (a.getPresetKeys (2), keys ({ "odd", "tags" }));

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (a.getPresetKeys (i), b.getPresetKeys (i));
}

TEST (ToneSearchPresets, LaterListsDoNotReachAnExistingIndex)
{
    auto list = makePresetList ({ makePreset ("P-1", "Velvet Crunch", "", {}) });
    const ToneSearch index (list);

    // The processor swaps in a new array rather than changing the old one.
    auto grown = list.clone();
    grown.append (makePreset ("P-2", "Chorus Pad", "", {}, "", "Clean", {}, { "chorus" }));
    list = grown;

    EXPECT_EQ (index.getNumPresets(), 1);
    const auto result = index.search ("chorus", "Installed", {}, {}, {});
    EXPECT_EQ (result.status, "NoMatch");
}

TEST (ToneSearchPresets, WithoutConceptsOnlyContentWordsCount)
{
    const ToneSearch bare (makePresetList ({ makePreset ("P-1", "Warm Glass", "", {}) }), "{}");
    EXPECT_TRUE (bare.getAliases().empty());
    EXPECT_EQ (bare.getPresetKeys (0), keys ({ "glass", "warm" }));

    const auto intent = bare.parsePrompt ("warm glass", {});
    EXPECT_EQ (intent.status, "Parsed");
    EXPECT_TRUE (intent.concepts.isEmpty());
    EXPECT_EQ (intent.queryKeys, keys ({ "glass", "warm" }));
}
} // namespace
