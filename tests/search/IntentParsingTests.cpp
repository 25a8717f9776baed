/*
 * Checks how ToneSearch::parsePrompt turns a description plus tags into a ToneIntent. The intent
 * holds signed concepts, dimension targets, required and forbidden features, conflicts, unknown
 * words, coverage and a status. The search is built over an empty preset list, so only the parser
 * is exercised. Case tables cover negation scope, contrast words, idioms, Serbian and Croatian
 * case endings in both scripts, input limits, tags and artist references.
 */
#include "search/ToneSearch.h"

#include "TonePresetFixtures.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using suvel::ToneIntent;
using suvel::ToneSearch;

juce::String intentParsingUtf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Joins with single spaces so a whole list compares against one expected string; the set overload
// yields its entries in the set's sorted order.
juce::String listOf (const juce::StringArray& items)
{
    return items.joinIntoString (" ");
}

juce::String listOf (const std::set<juce::String>& items)
{
    juce::StringArray a;
    for (const auto& i : items)
        a.add (i);
    return a.joinIntoString (" ");
}

class IntentParsing : public ::testing::Test
{
protected:
    // Tags default to none and are handed to the parser together with the prompt.
    ToneIntent parse (const juce::String& prompt, const juce::StringArray& tags = {}) const
    {
        return search.parsePrompt (prompt, tags);
    }

    // Parsing needs no presets, so the list given to the search is empty.
    ToneSearch search { suvel::testing::makePresetList ({}) };
};

//==============================================================================
TEST_F (IntentParsing, NegationContrastAndIdioms)
{
    struct Case
    {
        juce::String prompt;
        const char* concepts;
        std::map<juce::String, double> targets;
        const char* required;
        const char* forbidden;
        const char* conflicts;
        const char* unknown;
        double coverage;
        const char* status;
    };

    // When two concepts set the same dimension, their targets are averaged. For example, warm asks
    // brightness 0.35 ("warm warm toplo") and moderate brightness asks 0.4 ("ne previše svetao"),
    // so "warm but not too bright" gets 0.375. A comma or "with" ends a negation's reach, while
    // "and" and a question mark do not; that is why all three concepts are negated in "not warm
    // and bright? dark". In "dry with lots of reverb", two of the three content words (dry, lots,
    // reverb) are understood, giving coverage 0.666667.
    const Case cases[] = {
        { "warm but not too bright", "warm+ moderate_brightness+", { { "brightness", 0.375 }, { "warmth", 0.8 } }, "", "", "", "", 1.0, "Parsed" },
        { "no reverb", "reverb-", {}, "", "reverb", "", "", 1.0, "Parsed" },
        { "no reverb but delay", "reverb- delay+", {}, "delay", "reverb", "", "", 1.0, "Parsed" },
        { "NOT warm, bright", "warm- bright+", { { "attack", 0.7 }, { "brightness", 0.75 }, { "warmth", 0.2 } }, "", "", "", "", 1.0, "Parsed" },
        { "not warm bright", "warm- bright-", { { "attack", 0.3 }, { "brightness", 0.4 }, { "warmth", 0.2 } }, "", "", "", "", 1.0, "Parsed" },
        { "not warm with bright", "warm- bright+", { { "attack", 0.7 }, { "brightness", 0.75 }, { "warmth", 0.2 } }, "", "", "", "", 1.0, "Parsed" },
        { "not warm and bright? dark", "warm- bright- dark-", { { "attack", 0.3 }, { "brightness", 1.6 / 3.0 }, { "warmth", 0.225 } }, "", "", "", "", 1.0, "Parsed" },
        { "bright and dark", "bright+ dark+", { { "attack", 0.7 }, { "brightness", 0.525 }, { "warmth", 0.75 } }, "", "", "", "", 1.0, "Parsed" },
        { "warm warm toplo", "warm+", { { "brightness", 0.35 }, { "warmth", 0.8 } }, "", "", "", "", 1.0, "Parsed" },
        { "warm, not warm", "warm+ warm-", { { "brightness", 0.5 }, { "warmth", 0.5 } }, "", "", "", "", 1.0, "Parsed" },
        { "dry with lots of reverb", "dry+ reverb+", { { "space", 0.0 } }, "reverb", "delay reverb room", "feature:reverb", "lots", 0.666667, "Clarification" },
        { "dry, not dry", "dry+ dry-", { { "space", 0.5 } }, "delay reverb room", "delay reverb room",
          "feature:delay feature:reverb feature:room dimension:space", "", 1.0, "Clarification" },
        { "wide mono", "wide+ mono+", { { "width", 0.45 } }, "mono wide", "", "dimension:width", "", 1.0, "Clarification" },
        { "without any distortion", "clean+", { { "dynamics", 0.8 }, { "gain", 0.08 } }, "", "", "", "", 1.0, "Parsed" },
        { "izra zajan", "expressive+", { { "dynamics", 0.85 } }, "", "", "", "", 1.0, "Parsed" },
        { "the a and", "", {}, "", "", "", "", 0.0, "Parsed" },
        // Serbian/Croatian, in Latin and Cyrillic script, with and without diacritics.
        { intentParsingUtf8 ("Ni previše svetao"), "bright-", { { "attack", 0.3 }, { "brightness", 0.15 } }, "", "", "", "previse", 0.5, "Parsed" },
        { intentParsingUtf8 ("Želim topao zvuk bez reverba"), "warm+ reverb-", { { "brightness", 0.35 }, { "warmth", 0.8 } }, "", "reverb", "", "", 1.0, "Parsed" },
        { intentParsingUtf8 ("Топао звук, без реверба"), "warm+ reverb-", { { "brightness", 0.35 }, { "warmth", 0.8 } }, "", "reverb", "", "", 1.0, "Parsed" },
        { intentParsingUtf8 ("ne previše svetao, širok stereo"), "moderate_brightness+ wide+", { { "brightness", 0.4 }, { "width", 0.9 } }, "wide", "", "", "", 1.0, "Parsed" },
        { "kad udarim jace da zarezi", "crunch+", { { "dynamics", 0.65 }, { "gain", 0.42 } }, "", "", "", "", 1.0, "Parsed" },
        { intentParsingUtf8 ("bez prostora i odjeka, čist"), "dry+ clean+", { { "dynamics", 0.8 }, { "gain", 0.08 }, { "space", 0.0 } }, "", "delay reverb room", "", "", 1.0, "Parsed" },
    };

    // Every field of the intent is compared. targets must hold exactly the listed dimensions, each
    // within 1e-9.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.prompt);
        const auto intent = parse (c.prompt);

        EXPECT_EQ (intent.status, c.status);
        EXPECT_EQ (listOf (intent.concepts), c.concepts);
        EXPECT_EQ (listOf (intent.requiredFeatures), c.required);
        EXPECT_EQ (listOf (intent.forbiddenFeatures), c.forbidden);
        EXPECT_EQ (listOf (intent.conflicts), c.conflicts);
        EXPECT_EQ (listOf (intent.unknownWords), c.unknown);
        EXPECT_DOUBLE_EQ (intent.coverage, c.coverage);

        ASSERT_EQ (intent.targets.size(), c.targets.size());
        for (const auto& [dimension, value] : c.targets)
        {
            ASSERT_EQ (intent.targets.count (dimension), 1u) << dimension;
            EXPECT_NEAR (intent.targets.at (dimension), value, 1e-9) << dimension;
        }
    }
}

// A word that no alias knows is tried once more without its Serbian/Croatian case ending
// (the longest that leaves four letters): "sa reverbom" is "with reverb".
TEST_F (IntentParsing, CaseEndingsFindTheirConcepts)
{
    struct Case
    {
        juce::String prompt;
        const char* concepts;
        const char* unknown;
        double coverage;
    };

    // In "sa dugim sustainom" the word dugim stays unknown, so one of two content words is
    // understood and coverage is 0.5. The four forms of "gitara" are stop words: they count
    // neither as concepts nor as unknown words, which leaves coverage at 0.
    const Case cases[] = {
        { "topao zvuk sa reverbom", "warm+ reverb+", "", 1.0 },
        { "sa delayem", "delay+", "", 1.0 },
        { "sa korusom", "chorus+", "", 1.0 },
        { intentParsingUtf8 ("sa šimerom"), "shimmer+", "", 1.0 },
        { "sa dugim sustainom", "sustain+", "dugim", 0.5 },
        { "sa reverbima", "reverb+", "", 1.0 },                          // -ima before -a
        { "sa leadom i tappingom", "lead+ tapping+", "", 1.0 },          // "lead": exactly four letters left
        { "bez korusa", "chorus-", "", 1.0 },                            // a genitive, negated
        { "gitare sa delayem, bez shimmera", "delay+ shimmer-", "", 1.0 },
        { intentParsingUtf8 ("Топао звук са ревербом"), "warm+ reverb+", "", 1.0 },
        { "topla gitara", "warm+", "", 1.0 },                            // "gitara" carries no meaning
        { "gitari gitaru gitare gitara", "", "", 0.0 },
        { "sa ehom", "", "ehom", 0.0 },                                  // "eh" would be too short
        { "sa korusomm", "", "korusomm", 0.0 },                          // no ending: nothing is cut
        { "jangle", "", "jangle", 0.0 },                                 // the stem finds nothing either
    };

    // Every case here still parses, whether or not a stem was found.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.prompt);
        const auto intent = parse (c.prompt);
        EXPECT_EQ (intent.status, "Parsed");
        EXPECT_EQ (listOf (intent.concepts), c.concepts);
        EXPECT_EQ (listOf (intent.unknownWords), c.unknown);
        EXPECT_DOUBLE_EQ (intent.coverage, c.coverage);
    }
}

TEST_F (IntentParsing, BanksQueryKeysAndUnknownWords)
{
    // lead and indie are understood but the two jangle tokens are not, so coverage is 2 of 4, or
    // 0.5. The negated lead removes its bank and indie supplies CF and CR. Unknown words keep
    // their repeats, while query keys are de-duplicated and sorted, with keys from understood
    // words starting with @.
    const auto intent = parse ("not lead, indie jangle jangle");
    EXPECT_EQ (listOf (intent.concepts), "lead- indie+");
    EXPECT_EQ (listOf (intent.excludedBanks), "LD");
    EXPECT_EQ (listOf (intent.banks), "CF CR");
    EXPECT_EQ (listOf (intent.unknownWords), "jangle jangle");
    EXPECT_EQ (listOf (intent.queryKeys), "@indie @lead jangle");
    EXPECT_DOUBLE_EQ (intent.coverage, 0.5);

    // The idiom still yields the clean concept, yet its key is "@drive" and the leftover word
    // "any" stays a plain key.
    const auto idiom = parse ("without any distortion");
    EXPECT_EQ (listOf (idiom.queryKeys), "@drive any") << "idiom phrases do not make keys";
}

TEST_F (IntentParsing, LimitsOfTheDescription)
{
    // 499 a's plus one letter makes 500 code points, the longest prompt accepted; one code point
    // more makes the whole prompt Invalid.
    const auto filler = juce::String::repeatedString ("a", 499);
    EXPECT_EQ (parse (filler + "b").status, "Parsed");
    EXPECT_EQ (parse (filler + "bc").status, "Invalid");

    // The limit counts code points, not bytes.
    EXPECT_EQ (parse (juce::String::repeatedString (intentParsingUtf8 ("ž"), 500)).status, "Parsed");
    EXPECT_EQ (parse (juce::String::repeatedString (intentParsingUtf8 ("ž"), 501)).status, "Invalid");

    // Five lines pass and a sixth is Invalid, so at most four line feeds are accepted.
    EXPECT_EQ (parse ("warm\nwarm\nwarm\nwarm\nwarm").status, "Parsed");
    EXPECT_EQ (parse ("warm\nwarm\nwarm\nwarm\nwarm\nwarm").status, "Invalid");
    EXPECT_EQ (parse ("warm\r\r\r\r\r\r\r\nwarm").status, "Parsed") << "carriage returns do not count";

    // An Invalid prompt yields no concepts and zero coverage rather than a partial parse.
    const auto invalid = parse (filler + "bc");
    EXPECT_TRUE (invalid.concepts.isEmpty());
    EXPECT_EQ (invalid.coverage, 0.0);
}

TEST_F (IntentParsing, TagsActAsTypedAliases)
{
    // A prompt that is blank after whitespace is Empty rather than Invalid, unless a tag supplies
    // content.
    EXPECT_EQ (parse ("").status, "Empty");
    EXPECT_EQ (parse (" \t\r\n ").status, "Empty");

    const auto tagged = parse ("   ", { "clean" });
    EXPECT_EQ (tagged.status, "Parsed");
    EXPECT_EQ (listOf (tagged.concepts), "clean+");

    // The tag is read as a word of the prompt, so the prompt's "no" negates it.
    const auto negatedByPrompt = parse ("no", { "warm" });
    EXPECT_EQ (listOf (negatedByPrompt.concepts), "warm-") << "the tag alias joins the prompt's clause";

    // Tags must match an alias exactly: a capitalised or unknown tag makes the intent Invalid even
    // when the prompt itself parses.
    EXPECT_EQ (parse ("warm", { "Clean" }).status, "Invalid");
    EXPECT_EQ (parse ("", { "nothing" }).status, "Invalid");

    // Tag concepts follow the prompt's concepts, in the order the tags were given.
    const auto several = parse ("dreamy", { "wide", "expressive", "indie" });
    EXPECT_EQ (listOf (several.concepts), "ambient+ wide+ expressive+ indie+");
}

TEST_F (IntentParsing, ArtistReferencesAreReportedNotParsed)
{
    // A name written in Cyrillic after "kao" is reported in title-cased Latin and kept out of the
    // concepts, so the status rests on "warm" alone.
    const auto intent = parse (intentParsingUtf8 ("zvuk kao Иво Сарнек, warm"));
    EXPECT_EQ (listOf (intent.artistReferences), "Ivo Sarnek");
    EXPECT_EQ (intent.status, "Parsed");
    EXPECT_EQ (listOf (intent.concepts), "warm+");

    // A single lowercase word beside a tag is not taken for a name. A capitalised name after
    // "like" is reported in title case.
    EXPECT_TRUE (parse ("mila", { "warm" }).artistReferences.isEmpty());
    EXPECT_EQ (listOf (parse ("like MILA TORVY").artistReferences), "Mila Torvy");
}
} // namespace
