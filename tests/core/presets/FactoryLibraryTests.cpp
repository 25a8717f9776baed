// The embedded factory library: its records, their parameters and the metadata
// that the tone search and the browser read, checked against the registry and
// against the formulas the program uses for the search profile of a saved preset.

#include "core/presets/FactoryPresets.h"
#include "core/parameters/ParameterRegistry.h"
#include "core/presets/PresetRecordRules.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

namespace
{
// Expected identity of one bank: id code, bank name, category, focus and pickup texts, plus its
// twelve preset names in record order.
struct BankRow
{
    const char* code;
    const char* bank;
    const char* category;
    const char* focus;
    const char* pickup;
    std::array<const char*, 12> names;
};

// Row order is record order, so preset b * 12 + n belongs to row b. The pickup literal is split
// after the hex escape so that the digits after it are not read as part of the escape.
const std::array<BankRow, 7> banks {{
    { "CF", "Living Clean", "Clean", "clean/fingerstyle", "single-coil neck / split middle",
      { "Suvel Bloom Clean", "Suvel Morning Coffee", "Suvel Ivory Strings", "Suvel Clear Branches",
        "Suvel Dry Paper", "Suvel Glass Touch", "Suvel Soft Grain", "Suvel Tapping Dew",
        "Suvel Wide Canopy", "Suvel Single Lantern", "Suvel Plucked Copper", "Suvel Living Air" } },
    { "MA", "Precision Forms", "Drive", "modern articulate", "split bridge / medium-output humbucker",
      { "Suvel Exact Lines", "Suvel Bronze Tap", "Suvel Split Current", "Suvel Staccato Roots",
        "Suvel Copper Snap", "Suvel Fine Edges", "Suvel Hybrid Flame", "Suvel Geometric Pulse",
        "Suvel Clear Alloy", "Suvel Dry Precision", "Suvel Wide Filigree", "Suvel Harmonic Frame" } },
    { "CR", "Copper Breakup", "Crunch", "crunch", "neck/bridge humbucker, guitar volume 6\xe2\x80\x93" "10",
      { "Suvel Velvet Crunch", "Suvel Walnut Breakup", "Suvel Copper Chords", "Suvel Late Night Crunch",
        "Suvel Sunset Drive", "Suvel Bronze Rake", "Suvel Warm Ash", "Suvel Paper Rhythm",
        "Suvel Amber Current", "Suvel Touchwood", "Suvel Thick Branch", "Suvel Silver Edge" } },
    { "RH", "Rooted Rhythm", "Drive", "rhythm", "bridge humbucker, standard/drop/7-string",
      { "Suvel Granite Drive", "Suvel Black Roots", "Suvel Low Timber", "Suvel Cut Stone",
        "Suvel Mid Foundation", "Suvel Iron Canopy", "Suvel Open Suvels", "Suvel Seventh Ground",
        "Suvel Rhythm Left", "Suvel Rhythm Right", "Suvel Mono Monolith", "Suvel Bronze Resistance" } },
    { "LD", "Singing Bronze", "Lead", "lead", "neck/bridge humbucker",
      { "Suvel Red Desert Solo", "Suvel Silk Sustain", "Suvel Bronze Voice", "Suvel Lantern Flight",
        "Suvel Neck Horizon", "Suvel Fast Flame", "Suvel Wide Gold", "Suvel Dark Ribbon",
        "Suvel Bare Solo", "Suvel Gentle Fire", "Suvel Long Arc", "Suvel Final Bronze" } },
    { "AM", "Still Horizons", "Ambient", "ambient", "single-coil / split, sustained chords",
      { "Suvel Glass Horizon", "Suvel Cloud Walker", "Suvel Still Lake", "Suvel Golden Mist",
        "Suvel Moon Canopy", "Suvel Distant Bonsai", "Suvel Red Horizon", "Suvel Quiet Temple",
        "Suvel Clear Rain", "Suvel Slow Season", "Suvel Afterglow", "Suvel Soft Air" } },
    { "EX", "Unbound Motion", "Experimental", "experimental", "single/split/humbucker; texture and motion",
      { "Suvel Neon Tremolo", "Suvel Bronze Infinity", "Suvel Glass Fracture", "Suvel Mono Ink",
        "Suvel Prism Delay", "Suvel Hollow Moon", "Suvel Shimmer Thread", "Suvel Rapid Leaves",
        "Suvel Split Reflection", "Suvel Broken Geometry", "Suvel Indie Lantern", "Suvel Suvel Echoes" } },
}};

// Expected keys of each record in their exact stored order. Parsed JSON objects keep insertion
// order, so a reordered record fails.
const juce::StringArray recordKeys {
    "schemaVersion", "dspModelVersion", "id", "presetRevision", "name", "bank", "bankCode", "category",
    "focus", "designer", "source", "description", "tags", "pickup", "character", "searchProfile",
    "profileSource", "featureFlags", "searchAvailable", "availabilityNote", "visualVariant",
    "thumbnailRef", "parameters", "authoredOverrides", "resourceRefs", "createdAt", "version"
};

// Flag and profile keys in their stored order. flagOrder also lists the feature words that may
// appear among the tags.
const juce::StringArray flagOrder { "chorus", "delay", "reverb", "room", "shimmer", "tremolo",
                                    "motion", "mono", "wide" };
const juce::StringArray profileOrder { "gain", "warmth", "brightness", "body", "space", "width",
                                       "attack", "tightness", "sustain", "motion", "shimmer", "dynamics" };

// Property names in stored order. A value that is not an object gives an empty list, so a missing
// section fails the comparison instead of crashing.
juce::StringArray factoryLibraryKeysOf (const juce::var& object)
{
    juce::StringArray keys;
    if (auto* o = object.getDynamicObject())
        for (auto& p : o->getProperties())
            keys.add (p.name.toString());
    return keys;
}

double clamp01 (double x) { return x > 1.0 ? 1.0 : (x < 0.0 ? 0.0 : x); }

// The flags and the formula-based profile values of a sound, computed as the
// program computes them when it saves a preset: values as 32-bit floats,
// differences in float, products and sums in double.
struct Derived
{
    // One flag per name in flagOrder, read with at() so a name missing from the map throws.
    std::map<juce::String, bool> flags;
    // The only profile values that come from formulas. The others are authored and are just
    // range-checked.
    double gain = 0, space = 0, width = 0, motion = 0, shimmer = 0;
};

Derived derive (const juce::var& parameters)
{
    // Reads through double and then float, matching a value stored as a 32-bit float. An absent id
    // reads as 0.
    auto v = [&] (const char* id) { return (float) (double) parameters[id]; };
    Derived d;
    // output.mix above zero gates every effect flag. mono is the one flag that does not depend on
    // it.
    const bool wet = v ("output.mix") > 0;
    const bool chorus = wet && v ("chorus.enabled") > 0.5f && v ("chorus.mix") > 0;
    const bool delay = wet && v ("delay.enabled") > 0.5f && v ("delay.mix") > 0;
    const bool reverb = wet && v ("reverb.enabled") > 0.5f && v ("reverb.mix") > 0;
    const bool room = wet && v ("cab.enabled") > 0.5f && v ("cab.mix") > 0 && v ("cab.room") > 0;
    const bool mod = wet && v ("mod.enabled") > 0.5f && v ("mod.blend") > 0;
    // Any one of the mono switch, the routing choice or zero width makes the sound mono.
    const bool mono = v ("output.mono") > 0.5f || v ("output.routing") > 0.5f || v ("output.width") == 0;
    const bool moving = mod && v ("mod.motion") > 0;

    // Channel 0 gives 0.035 per unit of gain. The reference record's amp.gain 3.2 gives 0.112, and
    // clean is round((1 - 0.112) * 100) = 89. The other channel gives 0.1 * gain + 0.12.
    d.gain = v ("amp.channel") < 0.5f ? clamp01 ((double) v ("amp.gain") * 0.035)
                                       : clamp01 ((double) v ("amp.gain") * 0.1 + 0.12);
    // Reference record: delay is off, so reverb gives 1.3 * 0.035 + 18 * 0.012 = 0.2615 and the
    // room gives 12 * 0.002 = 0.024. The total is 0.2855, and ambience rounds 28.55 to 29.
    d.space = clamp01 ((delay ? (double) v ("delay.mix") * 0.005 : 0.0)
                       + (reverb ? (double) v ("reverb.decay") * 0.035 + (double) v ("reverb.mix") * 0.012 : 0.0)
                       + (room ? (double) v ("cab.room") * 0.002 : 0.0));
    const bool spatial = chorus || delay || reverb || room || moving;
    // A mono sound, or one with no spatial effect, has zero width. Otherwise, with mod.width at
    // 100, chorus and reverb mixes of 18 give 0.55 + 0 + 0.036 + 0.036 = 0.622.
    d.width = (mono || ! spatial) ? 0.0
                                  : clamp01 ((double) (v ("mod.width") - 100.0f) * 0.003 + 0.55
                                             + (chorus ? (double) v ("chorus.mix") * 0.002 : 0.0)
                                             + (reverb ? (double) v ("reverb.mix") * 0.002 : 0.0));
    // With mod off, only chorus counts: 18 * 0.002 = 0.036, the reference record's motion.
    d.motion = clamp01 ((mod ? (double) v ("mod.tremDepth") * 0.005 + (double) v ("mod.motion") * 0.01 : 0.0)
                        + (chorus ? (double) v ("chorus.mix") * 0.002 : 0.0));
    // Zero unless reverb is on. This is the one value not passed through clamp01, so its range
    // rests on the 0..1 check of every profile value.
    d.shimmer = reverb ? (double) v ("mod.shimmer") * 0.01 : 0.0;

    // wide needs a stereo, spatial sound whose width reaches 0.6. The reference record's 0.622
    // qualifies, so "wide" is among its tags.
    d.flags = { { "chorus", chorus }, { "delay", delay }, { "reverb", reverb }, { "room", room },
                { "shimmer", reverb && v ("mod.shimmer") > 0 }, { "tremolo", mod && v ("mod.tremDepth") > 0 },
                { "motion", moving }, { "mono", mono }, { "wide", ! mono && spatial && d.width >= 0.6 } };
    return d;
}

class FactoryLibrary : public ::testing::Test
{
protected:
    // Loads the library once for the whole suite. Every test reads the same heap-held document
    // until TearDownTestSuite deletes it.
    static void SetUpTestSuite() { document = new juce::var (suvel::loadFactoryPresets()); }
    static void TearDownTestSuite() { delete document; document = nullptr; }

    // Returns the shared presets array by reference, so tests iterate the records without copying
    // them.
    static const juce::Array<juce::var>& presets() { return *(*document)["presets"].getArray(); }

    static juce::var* document;
};

juce::var* FactoryLibrary::document = nullptr;

TEST_F (FactoryLibrary, DocumentHoldsTwelvePresetsInEachOfSevenBanks)
{
    ASSERT_TRUE (document->isObject());
    // Exact top-level keys in their stored order.
    EXPECT_EQ (factoryLibraryKeysOf (*document),
               juce::StringArray ({ "schemaVersion", "libraryVersion", "count", "status", "presets" }));
    ASSERT_TRUE ((*document)["presets"].isArray());
    // Seven banks of twelve give 84 records.
    ASSERT_EQ (presets().size(), (int) banks.size() * 12);
    EXPECT_EQ ((int) (*document)["count"], presets().size());

    std::set<juce::String> ids;
    for (size_t b = 0; b < banks.size(); ++b)
    {
        const auto& row = banks[b];
        for (int n = 0; n < 12; ++n)
        {
            // Bank b's n-th record is at index b * 12 + n. For example, bank 2, n = 0 is index 24,
            // with id QS2-CR-01 because paddedLeft makes 1 into "01".
            const auto& preset = presets().getReference ((int) b * 12 + n);
            const auto expectedId = juce::String ("QS2-") + row.code + "-" + juce::String (n + 1).paddedLeft ('0', 2);
            SCOPED_TRACE (expectedId.toStdString());
            EXPECT_EQ (preset["id"].toString(), expectedId);
            EXPECT_EQ (preset["name"].toString(), juce::String (row.names[(size_t) n]));
            EXPECT_EQ (preset["bank"].toString(), juce::String (row.bank));
            EXPECT_EQ (preset["bankCode"].toString(), juce::String (row.code));
            EXPECT_EQ (preset["category"].toString(), juce::String (row.category));
            EXPECT_EQ (preset["focus"].toString(), juce::String (row.focus));
            // The pickup text holds UTF-8 bytes, so it is decoded before comparing.
            EXPECT_EQ (preset["pickup"].toString(), juce::String::fromUTF8 (row.pickup));
            ids.insert (preset["id"].toString());
        }
    }
    // Equal sizes mean no two records share an id.
    EXPECT_EQ (ids.size(), (size_t) presets().size());
}

TEST_F (FactoryLibrary, EveryRecordHasTheFixedKeysAndConstants)
{
    for (const auto& preset : presets())
    {
        SCOPED_TRACE (preset["id"].toString().toStdString());
        // Same keys in the same order in every record.
        EXPECT_EQ (factoryLibraryKeysOf (preset), recordKeys);
        EXPECT_EQ ((int) preset["schemaVersion"], 1);
        EXPECT_EQ (preset["dspModelVersion"].toString(), "quor-suvel-1");
        EXPECT_EQ ((int) preset["presetRevision"], 1);
        EXPECT_EQ (preset["designer"].toString(), "Orlavi");
        EXPECT_EQ (preset["source"].toString(), "Factory");
        EXPECT_EQ (preset["profileSource"].toString(), "design-seed");
        EXPECT_TRUE (preset["searchAvailable"].isBool() && (bool) preset["searchAvailable"]);
        EXPECT_EQ (preset["availabilityNote"].toString(),
                   "Design catalog eligible; runtime must require final resources.");
        EXPECT_EQ (preset["createdAt"].toString(), "2026-09-24");
        EXPECT_EQ (preset["version"].toString(), "2.0.0-design");

        const auto description = preset["description"].toString();
        EXPECT_TRUE (description.isNotEmpty());
        EXPECT_LE (description.length(), 66);

        const int variant = preset["visualVariant"];
        // The variant is asserted in range first, because it indexes the thumbnail array on the
        // next lines.
        ASSERT_TRUE (variant >= 0 && variant <= 2);
        const char* thumbnails[] = { "scene.amp.obsidian", "scene.amp.walnut", "scene.amp.bronze" };
        EXPECT_EQ (preset["thumbnailRef"].toString(), thumbnails[variant]);

        const auto* tags = preset["tags"].getArray();
        ASSERT_NE (tags, nullptr);
        EXPECT_GE (tags->size(), 2);
        EXPECT_LE (tags->size(), 9);
        // The first tag repeats the record's focus, and the tag list holds 2 to 9 strings of at
        // most 64 characters.
        EXPECT_EQ ((*tags)[0].toString(), preset["focus"].toString());
        for (const auto& tag : *tags)
            EXPECT_TRUE (tag.isString() && tag.toString().length() <= 64);
    }
}

TEST_F (FactoryLibrary, ParametersAreTheStoredSetInRegistryOrderWithinRange)
{
    const auto& registry = suvel::parameterRegistry();
    juce::StringArray stored;
    for (const auto& p : registry)
        if ((p.scope == "P" || p.scope == "R") && p.id != "global.bypass")
            stored.add (p.id);
    ASSERT_EQ (stored.size(), 79);

    std::set<int> cabinets;
    for (const auto& preset : presets())
    {
        SCOPED_TRACE (preset["id"].toString().toStdString());
        const auto parameters = preset["parameters"];
        ASSERT_TRUE (parameters.isObject());
        // Parameters must appear in registry order and with no extra or missing ids.
        EXPECT_EQ (factoryLibraryKeysOf (parameters), stored);

        for (const auto& id : stored)
        {
            const auto& entry = registry[(size_t) suvel::indexOfParameter (id)];
            const auto value = (double) parameters[id.toRawUTF8()];
            ASSERT_TRUE (std::isfinite (value)) << id;
            EXPECT_GE (value, entry.minimum) << id;
            EXPECT_LE (value, entry.maximum) << id;
            const auto snapped = entry.range().snapToLegalValue ((float) value);
            // The tolerance is relative once values pass 1. gate.threshold at -74, for example,
            // may sit 0.074 off its snapped value.
            EXPECT_NEAR (snapped, value, 1.0e-3 * juce::jmax (1.0, std::abs (value))) << id << " is off its step";
        }

        EXPECT_EQ ((double) parameters["output.mix"], 100.0);
        EXPECT_EQ ((double) parameters["cab.mic2"], 1.0);
        const int cabinet = parameters["cab.model"];
        // Factory records use only the three built-in cabinets, never the custom IR choice 3.
        EXPECT_TRUE (cabinet >= 0 && cabinet <= 2);
        cabinets.insert (cabinet);

        const char* cabinetNames[] = { "bloom-2x12", "suvel-1x12", "obsidian-4x12" };
        const auto* refs = preset["resourceRefs"].getArray();
        ASSERT_TRUE (refs != nullptr && refs->size() == 1);
        // jlimit keeps the array index in range, because the failed expectation above does not
        // stop the test.
        EXPECT_EQ ((*refs)[0]["cabinet"].toString(), cabinetNames[juce::jlimit (0, 2, cabinet)]);

        const auto authored = preset["authoredOverrides"];
        const auto authoredKeys = factoryLibraryKeysOf (authored);
        // Each record has five or six authored overrides, and each must equal the value stored for
        // the same id.
        EXPECT_TRUE (authoredKeys.size() == 5 || authoredKeys.size() == 6);
        for (const auto& key : authoredKeys)
            EXPECT_EQ ((double) authored[key.toRawUTF8()], (double) parameters[key.toRawUTF8()]) << key;
    }
    // All three built-in cabinets appear somewhere in the library.
    EXPECT_EQ (cabinets, (std::set<int> { 0, 1, 2 }));
}

TEST_F (FactoryLibrary, FlagsProfileAndCharacterAgreeWithTheParameters)
{
    for (const auto& preset : presets())
    {
        SCOPED_TRACE (preset["id"].toString().toStdString());
        const auto d = derive (preset["parameters"]);

        const auto flags = preset["featureFlags"];
        EXPECT_EQ (factoryLibraryKeysOf (flags), flagOrder);
        for (const auto& name : flagOrder)
        {
            EXPECT_TRUE (flags[name.toRawUTF8()].isBool()) << name;
            // Each stored flag must match the one derive computes from the record's own
            // parameters.
            EXPECT_EQ ((bool) flags[name.toRawUTF8()], d.flags.at (name)) << name;
        }

        const auto profile = preset["searchProfile"];
        EXPECT_EQ (factoryLibraryKeysOf (profile), profileOrder);
        for (const auto& name : profileOrder)
        {
            const auto value = (double) profile[name.toRawUTF8()];
            // Every profile value lies in 0..1, which covers the authored ones that derive does
            // not compute.
            EXPECT_TRUE (value >= 0.0 && value <= 1.0) << name;
        }
        EXPECT_NEAR ((double) profile["gain"], d.gain, 1.0e-6);
        EXPECT_NEAR ((double) profile["space"], d.space, 1.0e-6);
        EXPECT_NEAR ((double) profile["width"], d.width, 1.0e-6);
        EXPECT_NEAR ((double) profile["motion"], d.motion, 1.0e-6);
        EXPECT_NEAR ((double) profile["shimmer"], d.shimmer, 1.0e-6);

        const auto character = preset["character"];
        EXPECT_EQ (factoryLibraryKeysOf (character), juce::StringArray ({ "clean", "warmth", "brightness", "body", "ambience" }));
        // clean and ambience come from the derived gain and space. warmth, brightness and body are
        // the authored profile values scaled to 0..100 and rounded.
        EXPECT_EQ ((int) character["clean"], juce::roundToInt ((1.0 - d.gain) * 100.0));
        EXPECT_EQ ((int) character["warmth"], juce::roundToInt ((double) profile["warmth"] * 100.0));
        EXPECT_EQ ((int) character["brightness"], juce::roundToInt ((double) profile["brightness"] * 100.0));
        EXPECT_EQ ((int) character["body"], juce::roundToInt ((double) profile["body"] * 100.0));
        EXPECT_EQ ((int) character["ambience"], juce::roundToInt (d.space * 100.0));

        // The feature words among the tags are exactly the flags that are on.
        juce::StringArray tags;
        for (const auto& tag : *preset["tags"].getArray())
            tags.add (tag.toString());
        for (const auto& word : flagOrder)
            EXPECT_EQ (tags.contains (word), d.flags.at (word)) << word;
    }
}

TEST_F (FactoryLibrary, FirstPresetIsTheReferenceRecord)
{
    const auto& p = presets().getReference (0);
    EXPECT_EQ ((int) p["visualVariant"], 0);
    // With allOnOneLine set, the output uses ", " and ": " separators, so both the order and the
    // spelling of the tags and character are fixed.
    EXPECT_EQ (juce::JSON::toString (p["tags"], true),
               R"(["clean/fingerstyle", "chorus", "reverb", "room", "wide", "clean"])");
    EXPECT_EQ (juce::JSON::toString (p["character"], true),
               R"({"clean": 89, "warmth": 58, "brightness": 68, "body": 52, "ambience": 29})");

    const std::pair<const char*, double> profile[] = {
        { "gain", 0.112 }, { "warmth", 0.58 }, { "brightness", 0.68 }, { "body", 0.52 },
        { "space", 0.2855 }, { "width", 0.622 }, { "attack", 0.7 }, { "tightness", 0.55 },
        { "sustain", 0.3 }, { "motion", 0.036 }, { "shimmer", 0.0 }, { "dynamics", 0.85 } };
    // gain, space, width and motion here are the values worked through in derive for these
    // parameters.
    for (auto& [name, value] : profile)
        EXPECT_DOUBLE_EQ ((double) p["searchProfile"][name], value) << name;

    const std::pair<const char*, double> parameters[] = {
        { "amp.gain", 3.2 }, { "amp.channel", 0 }, { "chorus.enabled", 1 }, { "chorus.mix", 18 },
        { "reverb.enabled", 1 }, { "reverb.mix", 18 }, { "reverb.decay", 1.3 }, { "cab.room", 12 },
        { "cab.highcut", 10000 }, { "gate.threshold", -74 }, { "tempo.bpm", 120 }, { "output.mix", 100 } };
    for (auto& [id, value] : parameters)
        EXPECT_DOUBLE_EQ ((double) p["parameters"][id], value) << id;
}

TEST_F (FactoryLibrary, BanksSoundLikeTheirCategory)
{
    // Coarse voicing checks: clean banks stay on low gain, drives and leads are driven,
    // ambient presets carry long tails, the experimental bank moves.
    for (const auto& preset : presets())
    {
        SCOPED_TRACE (preset["id"].toString().toStdString());
        const auto category = preset["category"].toString();
        const auto profile = preset["searchProfile"];
        const auto flags = preset["featureFlags"];
        const double gain = profile["gain"];

        // amp.gain tops out at 10, so channel 0 reaches at most 0.35. Drive and lead records,
        // which need 0.55, must use the other channel with amp.gain of at least 4.3.
        if (category == "Clean")
            EXPECT_LE (gain, 0.2);
        else if (category == "Crunch")
            EXPECT_TRUE (gain >= 0.3 && gain <= 0.55);
        else if (category == "Drive" || category == "Lead")
            EXPECT_GE (gain, 0.55);
        else if (category == "Ambient")
        {
            EXPECT_TRUE ((bool) flags["reverb"]);
            EXPECT_GE ((double) profile["space"], 0.5);
        }
        else if (category == "Experimental")
            EXPECT_TRUE ((bool) flags["tremolo"] || (bool) flags["motion"]);
        else
            ADD_FAILURE() << "unknown category " << category;
    }
}

// The library's own validation accepts every factory record as it stands, and its
// recomputation of the feature flags and metadata changes nothing the record says.
TEST_F (FactoryLibrary, EachRecordPassesTheUserPresetRulesUnchanged)
{
    ASSERT_EQ (presets().size(), (int) banks.size() * 12);

    for (const auto& record : presets())
    {
        SCOPED_TRACE (record["id"].toString().toStdString());
        // Parsing the serialised record gives an independent copy. Copying the var would share the
        // object that acceptUserPreset changes in place.
        auto copy = juce::JSON::parse (juce::JSON::toString (record));
        juce::String error;
        ASSERT_TRUE (suvel::acceptUserPreset (copy, true, juce::var (juce::Array<juce::var>()), error)) << error;

        // Recomputing the flags, character and profile must reproduce the stored JSON text
        // exactly.
        EXPECT_EQ (juce::JSON::toString (copy["featureFlags"]), juce::JSON::toString (record["featureFlags"]));
        EXPECT_EQ (juce::JSON::toString (copy["character"]), juce::JSON::toString (record["character"]));
        EXPECT_EQ (juce::JSON::toString (copy["searchProfile"]), juce::JSON::toString (record["searchProfile"]));
        EXPECT_EQ ((int) copy["visualVariant"], (int) record["visualVariant"]);

        // Normalising only adds the bypass at its default; every stored value was already legal.
        for (auto& entry : record["parameters"].getDynamicObject()->getProperties())
            EXPECT_NEAR ((double) copy["parameters"][entry.name], (double) entry.value, 1.0e-4) << entry.name.toString();
        // The bypass is not stored in factory records, so normalising adds it at 0.
        EXPECT_EQ ((double) copy["parameters"]["global.bypass"], 0.0);
    }
}
} // namespace
