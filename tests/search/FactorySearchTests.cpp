/*
 * Runs ToneSearch against the embedded factory preset library and checks three things: real
 * prompts land in the expected banks, exact preset names win, and feature words filter the
 * results. One ToneSearch is built for the whole suite and shared by every test. Each test is
 * skipped when the build carries no factory presets.
 */
#include "search/ToneSearch.h"

#include "core/presets/FactoryPresets.h"

#include <gtest/gtest.h>

namespace
{
// Returns the text between the first and second hyphen of an id, so "QS2-CR-01" gives "CR"; an id
// with no hyphen gives an empty string.
juce::String bankOf (const juce::String& id)
{
    return id.fromFirstOccurrenceOf ("-", false, false).upToFirstOccurrenceOf ("-", false, false);
}

class FactorySearch : public ::testing::Test
{
protected:
    // Built once per suite, so the full library is loaded and indexed a single time rather than
    // before each test; TearDownTestSuite releases it.
    static void SetUpTestSuite()
    {
        search = std::make_unique<suvel::ToneSearch> (suvel::loadFactoryPresets()["presets"]);
    }

    void SetUp() override
    {
        // An empty index means no presets were embedded, and every check below would then fail for
        // that reason alone.
        if (search->getNumPresets() == 0)
            GTEST_SKIP() << "the factory library is not embedded in this build";
    }

    static void TearDownTestSuite() { search.reset(); }

    static std::unique_ptr<suvel::ToneSearch> search;
};

std::unique_ptr<suvel::ToneSearch> FactorySearch::search;

TEST_F (FactorySearch, IndexesTheWholeLibrary)
{
    // The index must hold exactly one entry per preset in the loaded list, with none dropped.
    ASSERT_EQ (search->getNumPresets(), suvel::loadFactoryPresets()["presets"].size());
}

TEST_F (FactorySearch, GuitaristsDescriptionsLandInTheMatchingBank)
{
    struct Case
    {
        const char* prompt;
        const char* bank;
    };

    const Case cases[] = {
        { "warm clean jazz tone", "CF" },
        { "Topao, čist džez ton", "CF" },
        { "Топао чист тон за џез", "CF" },
        { "tight modern rhythm for riffs", "RH" },
        { "zategnut moderan ritam za rifove", "RH" },
        { "singing lead with delay", "LD" },
        { "solo koji peva, sa delayem", "LD" },
        { "ambient shimmer pad", "AM" },
        { "ambijentalni shimmer, dug rep iza svake note", "AM" },
    };

    // Each prompt, in English or in Serbian Latin or Cyrillic, must put a preset of the expected
    // bank first and at least three of that bank in the top five. The ASSERT on five matches keeps
    // the loop below within range.
    for (const auto& c : cases)
    {
        const auto prompt = juce::String::fromUTF8 (c.prompt);
        SCOPED_TRACE (prompt);

        const auto r = search->search (prompt, "Installed", {}, {}, {});
        ASSERT_GE (r.matches.size(), 5u);
        EXPECT_TRUE (r.status == "Results" || r.status == "LowConfidence") << r.status;

        EXPECT_EQ (bankOf (r.matches[0].id), c.bank) << r.matches[0].name;

        int inBank = 0;
        for (size_t i = 0; i < 5; ++i)
            inBank += bankOf (r.matches[i].id) == c.bank ? 1 : 0;
        EXPECT_GE (inBank, 3);
    }
}

TEST_F (FactorySearch, PresetNamesAreFoundExactly)
{
    // Typed in lower case, the name still counts as exact and gets the top score of 1.0.
    const auto r = search->search (juce::String::fromUTF8 ("suvel velvet crunch"), "Installed", {}, {}, {});
    ASSERT_FALSE (r.matches.empty());
    EXPECT_EQ (r.matches[0].id, "QS2-CR-01");
    EXPECT_TRUE (r.matches[0].exactName);
    EXPECT_DOUBLE_EQ (r.matches[0].score, 1.0);
}

TEST_F (FactorySearch, DryRequestsKeepEffectsOut)
{
    const auto r = search->search ("dry lead, no delay", "Factory", {}, {}, {});
    ASSERT_FALSE (r.matches.empty());
    EXPECT_EQ (r.matches[0].id, "QS2-LD-09");
    // Every returned match, not only the first, must carry the "No delay" reason.
    for (const auto& m : r.matches)
        EXPECT_TRUE (m.reasons.contains ("No delay")) << m.id;

    // Under the "My Presets" scope the factory list yields nothing, even for a plain feature word.
    EXPECT_EQ (search->search ("chorus", "My Presets", {}, {}, {}).status, "NoMatch");
}

// "with reverb" in the Serbian/Croatian instrumental keeps presets without reverb out.
TEST_F (FactorySearch, WithReverbInTheInstrumentalAsksForReverb)
{
    const auto presets = suvel::loadFactoryPresets()["presets"];
    for (const char* prompt : { "topao zvuk sa reverbom", "cist ton sa korusom" })
    {
        SCOPED_TRACE (prompt);
        const auto r = search->search (prompt, "Installed", {}, {}, {});
        ASSERT_FALSE (r.matches.empty());
        const juce::String feature = juce::String (prompt).contains ("reverb") ? "reverb" : "chorus";
        // Each match's featureFlags are read from the loaded list through presetIndex, so that
        // index must point into the same list the search was built from.
        for (const auto& m : r.matches)
            EXPECT_TRUE ((bool) presets[m.presetIndex]["featureFlags"][juce::Identifier (feature)]) << m.id;
    }
}
} // namespace
