/*
 * Builds ToneSearch over small hand-made preset lists and checks the ranked results. The checks
 * cover scores, reasons and differences, tie order, exact names, tiers and statuses, scopes and
 * filters, the cap of 20 matches, and whether a match still names its preset. A fixture holds a
 * five-preset library, and tests that need other data build their own const ToneSearch. The run
 * helper fills in the Installed scope and empty filters, so each call names only what it varies.
 * The last test runs one search from four threads at once on one shared instance.
 */
#include "search/ToneSearch.h"

#include "TonePresetFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using suvel::SearchResult;
using suvel::ToneSearch;
using namespace suvel::testing;

juce::String presetRankingUtf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Joins match ids with spaces so a whole ranking compares as one string, in rank order.
juce::String idsOf (const SearchResult& r)
{
    juce::StringArray ids;
    for (const auto& m : r.matches)
        ids.add (m.id);
    return ids.joinIntoString (" ");
}

SearchResult run (const ToneSearch& s,
                  const juce::String& prompt,
                  const juce::String& scope = "Installed",
                  const juce::StringArray& categories = {},
                  const juce::StringArray& favourites = {},
                  const juce::StringArray& tags = {})
{
    return s.search (prompt, scope, categories, favourites, tags);
}

// A small library: two clean presets, a crunch, a lead with delay and an ambient pad.
juce::var smallLibrary()
{
    // The last list in each preset names its enabled features, and those features decide the
    // feature-only tests below.
    return makePresetList ({
        makePreset ("QS2-CF-01", "Suvel Bloom Clean", "Topao cist ton sa korusom", { "clean/fingerstyle", "chorus", "reverb", "clean" }, "CF", "Clean",
                      { { "gain", 0.112 }, { "warmth", 0.58 }, { "brightness", 0.68 }, { "dynamics", 0.85 }, { "space", 0.2855 } },
                      { "chorus", "reverb", "room", "wide" }),
        makePreset ("QS2-CF-05", "Suvel Dry Paper", "Suv i blizak", { "clean/fingerstyle", "dry", "mono" }, "CF", "Clean",
                      { { "gain", 0.2 }, { "warmth", 0.5 }, { "brightness", 0.55 }, { "dynamics", 0.6 }, { "space", 0.0 } },
                      { "mono" }),
        makePreset ("QS2-CR-01", "Suvel Velvet Crunch", "Topli krunch za akorde", { "crunch", "room", "warm" }, "CR", "Crunch",
                      { { "gain", 0.45 }, { "warmth", 0.8 }, { "brightness", 0.4 }, { "dynamics", 0.65 }, { "space", 0.15 } },
                      { "room" }),
        makePreset ("QS2-LD-02", "Suvel Silk Sustain", "Pevljiv solo sa delayem", { "lead", "delay", "reverb" }, "LD", "Lead",
                      { { "gain", 0.7 }, { "sustain", 0.9 }, { "body", 0.7 }, { "space", 0.4 } },
                      { "delay", "reverb" }),
        makePreset ("QS2-AM-01", "Suvel Glass Horizon", "Prostoran shimmer", { "ambient", "shimmer", "reverb", "delay", "wide" }, "AM", "Ambient",
                      { { "gain", 0.15 }, { "space", 0.9 }, { "shimmer", 0.8 }, { "width", 0.9 } },
                      { "delay", "reverb", "shimmer", "wide" }),
    });
}

class PresetRanking : public ::testing::Test
{
protected:
    ToneSearch search { smallLibrary() };
};

//==============================================================================
TEST_F (PresetRanking, CleanRequestScoresProfileBankAndText)
{
    // Of the two clean presets, CF-01's profile is nearer the clean targets, so it leads.
    const auto r = run (search, "clean");
    ASSERT_FALSE (r.matches.empty());

    const auto& best = r.matches.front();
    EXPECT_EQ (best.id, "QS2-CF-01");
    EXPECT_EQ (best.presetIndex, 0);
    EXPECT_EQ (best.name, "Suvel Bloom Clean");
    EXPECT_EQ (best.presetRevision, 1);
    EXPECT_FALSE (best.exactName);
    // S = 2 * 0.032 + 0.05, W = 3: 0.7 * (1 - 0.038) + 0.2 + 0.1.
    EXPECT_DOUBLE_EQ (best.score, 0.9734);
    // Reasons name the profile dimensions that agree, in alphabetical order; the winner has no
    // differences.
    EXPECT_EQ (best.reasons.joinIntoString ("|"), "dynamics profile|gain profile");
    EXPECT_TRUE (best.differences.isEmpty());

    EXPECT_EQ (r.tier, "Related") << "one concept is never Strong";
    EXPECT_EQ (r.status, "Results");
}

TEST_F (PresetRanking, ScoresAreRoundedToSixDecimals)
{
    const auto r = run (search, "warm crunch");
    for (const auto& m : r.matches)
        EXPECT_DOUBLE_EQ (m.score, suvel::roundScore (m.score)) << m.id;

    // Halves round away from zero on both sides: 0.1234565 becomes 0.123457 and -0.0000005 becomes
    // -0.000001.
    EXPECT_EQ (suvel::roundScore (0.1234565), 0.123457);
    EXPECT_EQ (suvel::roundScore (-0.0000005), -0.000001);
    EXPECT_EQ (suvel::roundScore (2.0 / 3.0), 0.666667);
}

TEST_F (PresetRanking, FeatureOnlyRequestsAreDecidedByTheFilter)
{
    // A feature word alone acts as a hard filter. Only the preset with chorus enabled is returned,
    // at a flat 0.75 with the reason "chorus enabled".
    const auto chorus = run (search, "chorus");
    EXPECT_EQ (idsOf (chorus), "QS2-CF-01");
    EXPECT_DOUBLE_EQ (chorus.matches[0].score, 0.75);
    EXPECT_EQ (chorus.matches[0].reasons.joinIntoString ("|"), "chorus enabled");
    EXPECT_EQ (chorus.tier, "Related");
    EXPECT_EQ (chorus.status, "Results");

    const auto delay = run (search, "delay");
    EXPECT_EQ (idsOf (delay), "QS2-AM-01 QS2-LD-02") << "equal scores come in id order";

    // A negated feature filters the other way: presets with reverb enabled are dropped, and the
    // two left tie at 0.75 and come in id order.
    const auto noReverb = run (search, "no reverb");
    EXPECT_EQ (idsOf (noReverb), "QS2-CF-05 QS2-CR-01");
    for (const auto& m : noReverb.matches)
    {
        EXPECT_DOUBLE_EQ (m.score, 0.75);
        EXPECT_EQ (m.reasons.joinIntoString ("|"), "No reverb");
    }
}

TEST_F (PresetRanking, ProfileDistanceOfAQuarterStillAgrees)
{
    // "indie" asks for gain 0.3 and dynamics 0.7: a gain of 0.55 is 0.25 away.
    const ToneSearch s (makePresetList ({
        makePreset ("X-1", "Mellow", "", {}, "ZZ", "Clean", { { "gain", 0.55 }, { "dynamics", 0.7 } }),
        makePreset ("X-2", "Far", "", {}, "ZZ", "Clean", { { "gain", 0.56 }, { "dynamics", 0.7 } }),
    }));

    // X-1's gain of 0.55 is exactly 0.25 from the target and still counts as agreeing. X-2's 0.56
    // is 0.26 away, so it is listed as a difference instead and ranks below X-1.
    const auto r = run (s, "indie");
    ASSERT_EQ (r.matches.size(), 2u);
    EXPECT_EQ (r.matches[0].reasons.joinIntoString ("|"), "dynamics profile|gain profile");
    EXPECT_EQ (r.matches[1].reasons.joinIntoString ("|"), "dynamics profile");
    EXPECT_EQ (r.matches[1].differences.joinIntoString ("|"), "gain differs from preference");
}

TEST_F (PresetRanking, ContentWordsAloneRankByTextAgreement)
{
    const ToneSearch s (makePresetList ({
        makePreset ("W-1", "Chord Garden", "lots of chords", {}),
        makePreset ("W-2", "Chords Only", "", {}),
        makePreset ("W-3", "Nothing Shared", "", {}),
    }));

    // The prompt has two content words. W-1 shares both and scores 1.0, W-2 shares only "chords"
    // through its name and scores 0.5, and W-3 shares none and is dropped. No concept is
    // understood, so coverage is 0 and the status is LowConfidence.
    const auto r = run (s, "lots of chords");
    EXPECT_EQ (idsOf (r), "W-1 W-2");
    EXPECT_DOUBLE_EQ (r.matches[0].score, 1.0);
    EXPECT_DOUBLE_EQ (r.matches[1].score, 0.5);
    EXPECT_EQ (r.intent.coverage, 0.0);
    EXPECT_EQ (r.status, "LowConfidence");
    EXPECT_EQ (r.tier, "Related");

    // A prompt with no understood word and no text agreement asks for clarification and leaves the
    // tier empty.
    const auto nothing = run (s, "xyzzy");
    EXPECT_EQ (nothing.status, "Clarification");
    EXPECT_TRUE (nothing.matches.empty());
    EXPECT_EQ (nothing.tier, "");
}

TEST_F (PresetRanking, ExactNameComesFirst)
{
    // Three presets score 1; the one the prompt names leads.
    const ToneSearch s (makePresetList ({
        makePreset ("A-1", "Warm Ash", "", {}),
        makePreset ("A-2", presetRankingUtf8 ("Đorđe Šuma"), "", {}),
        makePreset ("A-3", "Suma Djordje", "", {}),
    }));

    // Surrounding spaces, case and diacritics are folded away before names are compared. A-3 holds
    // the same words in another order and ties at 1.0, but it is not an exact name.
    const auto r = run (s, presetRankingUtf8 ("  ĐORĐE šuma "));
    ASSERT_GE (r.matches.size(), 2u);
    EXPECT_EQ (r.matches[0].id, "A-2");
    EXPECT_TRUE (r.matches[0].exactName);
    EXPECT_DOUBLE_EQ (r.matches[0].score, 1.0);
    EXPECT_FALSE (r.matches[1].exactName);

    EXPECT_EQ (r.matches[1].id, "A-3");
    EXPECT_DOUBLE_EQ (r.matches[1].score, 1.0);

    // Cyrillic folds to the same Latin form, so the Cyrillic spelling also names A-2 exactly.
    const auto cyrillic = run (s, presetRankingUtf8 ("Ђорђе Шума"));
    EXPECT_EQ (cyrillic.matches[0].id, "A-2");
    EXPECT_TRUE (cyrillic.matches[0].exactName);
}

TEST_F (PresetRanking, BlankPromptNamesNoPreset)
{
    // N-1 has its name key removed, so a blank prompt must not count as naming it. Its gain and
    // dynamics lie far from what the clean tag asks, which puts N-2 first.
    const ToneSearch s (makePresetList ({
        withKey (makePreset ("N-1", "", "", {}, "CF", "Clean", { { "gain", 0.9 }, { "dynamics", 0.1 } }), "name", {}),
        makePreset ("N-2", "Clean Two", "", {}, "CF", "Clean", { { "gain", 0.08 }, { "dynamics", 0.8 } }),
    }));

    // The prompt is blank, so only the clean tag supplies the intent.
    const auto r = run (s, "  ", "Installed", {}, {}, { "clean" });
    ASSERT_FALSE (r.matches.empty());
    EXPECT_EQ (r.matches[0].id, "N-2");
    for (const auto& m : r.matches)
        EXPECT_FALSE (m.exactName) << m.id;
}

TEST_F (PresetRanking, MatchOrderPutsExactNamesFirst)
{
    suvel::SearchMatch exact, high, tieA, tieB;
    exact.exactName = true;
    exact.score = 1.0;
    exact.id = "z";
    high.score = 1.0;
    high.id = "a";
    tieA.score = tieB.score = 0.5;
    tieA.id = "b";
    tieB.id = "c";

    // matchOrder is a strict less-than for sorting. An exact name precedes any plain match even
    // when its id sorts later; after that, higher score comes first, then lower id. An element
    // never precedes itself.
    EXPECT_TRUE (suvel::matchOrder (exact, high));
    EXPECT_FALSE (suvel::matchOrder (high, exact));
    EXPECT_TRUE (suvel::matchOrder (high, tieA));
    EXPECT_TRUE (suvel::matchOrder (tieA, tieB));
    EXPECT_FALSE (suvel::matchOrder (tieA, tieA));
}

TEST_F (PresetRanking, TiersAndConfidence)
{
    struct Case
    {
        const char* prompt;
        const char* name;
        double warmth, brightness;
        double bestScore;
        const char* tier;
        const char* status;
    };

    const Case cases[] = {
        // Two concepts and a best score of at least 0.7.
        { "warm dark", "Dark Warm", 0.8, 0.25, 0.978125, "Strong", "Results" },
        // The same, but only 2 of 7 content words understood (coverage below 0.35).
        { "warm dark blorp fizz wob quux zot", "Dark Warm", 0.8, 0.25, 0.888839, "Related", "LowConfidence" },
        { "warm", "Far", 0.3, 0.85, 0.4375, "Exploratory", "LowConfidence" },
        // Below the floor of 0.35.
        { "warm", "Cold", 0.0, 1.0, -1.0, "", "NoMatch" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.prompt);
        // Each case builds its own one-preset library, so the best score is that preset's own
        // score.
        const ToneSearch s (makePresetList ({
            makePreset ("T-1", c.name, "", {}, "ZZ", "Clean", { { "warmth", c.warmth }, { "brightness", c.brightness } }),
        }));

        const auto r = run (s, c.prompt);
        EXPECT_EQ (r.tier, c.tier);
        EXPECT_EQ (r.status, c.status);

        // A negative bestScore marks the case where the single preset falls below the floor and
        // nothing is returned.
        if (c.bestScore < 0.0)
        {
            EXPECT_EQ (r.totalMatches, 0);
            EXPECT_TRUE (r.matches.empty());
        }
        else
        {
            ASSERT_EQ (r.matches.size(), 1u);
            EXPECT_DOUBLE_EQ (r.matches[0].score, c.bestScore);
        }
    }
}

TEST_F (PresetRanking, KeepsTwentyOfTwentyOneMatches)
{
    juce::Array<juce::var> list;
    // Presets are added from C-21 down to C-01, so C-01 sits at list index 20. Equal scores sort
    // by id, which puts C-01 first and leaves C-21 as the one match cut beyond the first 20;
    // totalMatches still counts all 21.
    for (int i = 21; i >= 1; --i)
        list.add (makePreset (juce::String::formatted ("C-%02d", i), "Chorus " + juce::String (i), "", {}, "ZZ", "Clean", {}, { "chorus" }));

    const ToneSearch s (list);
    // "korus" is understood as chorus, so the feature filter alone decides the matches.
    const auto r = run (s, "korus");
    EXPECT_EQ (r.totalMatches, 21);
    ASSERT_EQ (r.matches.size(), 20u);
    EXPECT_EQ (r.matches.front().id, "C-01");
    EXPECT_EQ (r.matches.back().id, "C-20");
    EXPECT_EQ (r.matches.front().presetIndex, 20);
}

TEST_F (PresetRanking, ScopesAndFilters)
{
    // Each preset is a copy with one key changed: a User source, a missing source, searchAvailable
    // false, a missing searchAvailable, and a revision of 4.
    auto user = withKey (makePreset ("u1", "My Chorus", "", {}, "", "Clean", {}, { "chorus" }), "source", "User");
    auto sourceless = withKey (makePreset ("f9", "Old Chorus", "", {}, "", "Clean", {}, { "chorus" }), "source", {});
    auto hidden = withKey (makePreset ("h1", "Hidden Chorus", "", {}, "", "Clean", {}, { "chorus" }), "searchAvailable", false);
    auto noFlag = withKey (makePreset ("n1", "Unflagged Chorus", "", {}, "", "Clean", {}, { "chorus" }), "searchAvailable", {});
    auto lead = withKey (makePreset ("l1", "Lead Chorus", "", {}, "LD", "Lead", {}, { "chorus" }), "presetRevision", 4);

    const ToneSearch s (makePresetList ({ user, sourceless, hidden, noFlag, lead }));

    // A missing searchAvailable counts as available, and only false hides a preset. Installed
    // takes presets from both sources.
    EXPECT_EQ (idsOf (run (s, "chorus", "Installed")), "f9 l1 n1 u1");
    // Factory keeps every preset that is not User, including the one with no source at all.
    EXPECT_EQ (idsOf (run (s, "chorus", "Factory")), "f9 l1 n1");
    EXPECT_EQ (idsOf (run (s, "chorus", "My Presets")), "u1");
    // Favorites keeps only listed ids that pass the other checks: the hidden h1 stays out and the
    // unknown "zz" is ignored. An empty favourites list gives NoMatch.
    EXPECT_EQ (idsOf (run (s, "chorus", "Favorites", {}, { "l1", "h1", "zz" })), "l1");
    // The category filter compares against each preset's category, here Lead.
    EXPECT_EQ (idsOf (run (s, "chorus", "Installed", { "Lead" })), "l1");
    EXPECT_EQ (idsOf (run (s, "chorus, not lead", "Installed")), "f9 n1 u1") << "negated concept excludes its bank";

    // A preset without a revision reports revision 1.
    EXPECT_EQ (run (s, "chorus", "Installed").matches[0].presetRevision, 1);
    EXPECT_EQ (idsOf (run (s, "chorus", "Favorites", {}, {})), "");
    EXPECT_EQ (run (s, "chorus", "Favorites", {}, {}).status, "NoMatch");

    const auto revised = run (s, "chorus", "Installed", { "Lead" });
    EXPECT_EQ (revised.matches[0].presetRevision, 4);

    // Scope names are checked exactly, so "All" and a lowercase "installed" are Invalid with no
    // matches. An Empty prompt is still reported before the scope is looked at.
    const auto all = run (s, "chorus", "All");
    EXPECT_EQ (all.status, "Invalid");
    EXPECT_TRUE (all.matches.empty());
    EXPECT_EQ (run (s, "", "All").status, "Empty") << "the parse comes first";
    EXPECT_EQ (run (s, "chorus", "installed").status, "Invalid");
}

TEST_F (PresetRanking, MatchNamesItsPresetUntilItsIdOrRevisionChanges)
{
    auto chorus = [] (const char* id, const juce::var& revision)
    {
        return withKey (makePreset (id, "Lead Chorus", "", {}, "LD", "Lead", {}, { "chorus" }), "presetRevision", revision);
    };

    // rankedRevision is what the indexed preset carried, and laterId and laterRevision describe
    // the record the match is checked against afterwards. An empty var means the key is absent,
    // and an absent revision reads as 1 on either side, so a dropped 4 no longer matches.
    struct Case { const char* what; juce::var rankedRevision; const char* laterId; juce::var laterRevision; bool names; };
    const Case cases[] = {
        { "the same record", 4, "l1", 4, true },
        { "a new revision", 4, "l1", 5, false },
        { "another preset", 4, "x1", 4, false },
        { "no revision reads as 1", {}, "l1", 1, true },
        { "a dropped revision reads as 1", 4, "l1", {}, false },
    };

    for (const auto& c : cases)
    {
        const ToneSearch s (makePresetList ({ chorus ("l1", c.rankedRevision) }));
        const auto result = run (s, "chorus");
        ASSERT_EQ (result.matches.size(), 1u) << c.what;
        EXPECT_EQ (result.matches[0].stillNames (chorus (c.laterId, c.laterRevision)), c.names) << c.what;
    }
}

TEST_F (PresetRanking, IntentOutcomesPassThrough)
{
    // Statuses decided by the parser are passed through unchanged, with no ranking done.
    EXPECT_EQ (run (search, "dry with lots of reverb").status, "Clarification");
    EXPECT_EQ (run (search, "warm", "Installed", {}, {}, { "Warm" }).status, "Invalid");
    EXPECT_EQ (run (search, "   ").status, "Empty");

    // A tag alone can drive a full search when the prompt is empty.
    const auto tagged = run (search, "", "Installed", {}, {}, { "ambient" });
    EXPECT_EQ (tagged.status, "Results");
    EXPECT_EQ (tagged.matches[0].id, "QS2-AM-01");
}

TEST_F (PresetRanking, MissingProfileAndFlagsReadAsZeroAndOff)
{
    // Both searchProfile and featureFlags are removed from the only preset.
    auto bare = withKey (withKey (makePreset ("B-1", "Bare", "", {}), "searchProfile", {}), "featureFlags", {});
    const ToneSearch s (makePresetList ({ bare }));

    // With no feature flags the preset has no chorus and is filtered out, yet it passes "no
    // reverb".
    EXPECT_EQ (run (s, "chorus").status, "NoMatch");
    const auto noReverb = run (s, "no reverb");
    EXPECT_EQ (idsOf (noReverb), "B-1");

    const auto dry = run (s, "dry");
    ASSERT_EQ (dry.matches.size(), 1u);
    EXPECT_DOUBLE_EQ (dry.matches[0].score, 0.875) << "space 0 against target 0, no shared words";
}

TEST_F (PresetRanking, ConcurrentSearchesAgree)
{
    // The single-threaded result is the reference. Each of four threads repeats the search 50
    // times on the same const instance and counts any ranking or status that differs.
    const auto expected = run (search, "warm clean chorus, no delay");
    std::vector<std::thread> threads;
    std::atomic<int> mismatches { 0 };

    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&] {
            for (int i = 0; i < 50; ++i)
            {
                const auto r = run (search, "warm clean chorus, no delay");
                // The counter is atomic because all four threads may increment it at the same
                // time.
                if (idsOf (r) != idsOf (expected) || r.status != expected.status)
                    ++mismatches;
            }
        });

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (mismatches.load(), 0);
}
} // namespace
