// The preset-record rules on their own: what loading a record sets, what a user preset must hold
// and how it is normalised, what saving the current sound makes. No processor, no files.

#include "core/parameters/ParameterRegistry.h"
#include "core/presets/PresetImpulses.h"
#include "core/presets/PresetRecordRules.h"
#include "PresetRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
using suvel::test::makeObject;
using suvel::test::makePresetList;
using suvel::test::makePresetRecord;
namespace Index = suvel::ParameterIndex;
using Sound = std::array<float, suvel::numParameters>;

// Dereferences the object with no check, so every caller must pass a var that holds an object;
// each record, member and settings value handed to it in these tests does.
juce::DynamicObject& presetRecordRulesObjectOf (const juce::var& v)
{
    return *v.getDynamicObject();
}

// Builds a string of n copies of "x", used to sit exactly on or one past a length limit such as 64
// or 65.
juce::String repeated (int n)
{
    return juce::String::repeatedString ("x", n);
}

// Gives count tags, each length characters long, so the tag-count and tag-length limits can be hit
// on their own.
juce::Array<juce::var> tagList (int count, int length = 3)
{
    juce::Array<juce::var> tags;
    for (int i = 0; i < count; ++i)
        tags.add (repeated (length));
    return tags;
}

// Reads the keys in the object's stored property order, so joining them checks key order as well
// as key set.
juce::StringArray presetRecordRulesKeysOf (const juce::var& object)
{
    juce::StringArray keys;
    for (const auto& property : presetRecordRulesObjectOf (object).getProperties())
        keys.add (property.name.toString());
    return keys;
}

// Every refused cabinet-response case expects this one message, whatever the fault; the hash is 64
// lower-case hexadecimal characters, the form the accepted cases use.
const juce::String responseMessage = "Invalid cabinet IR reference";
const juce::String hash = juce::String::repeatedString ("0123456789abcdef", 4);

/** A "cabinetIRs" entry: slot, file name and hash of each response. */
juce::var responses (std::initializer_list<std::tuple<int, juce::String, juce::String>> entries)
{
    // Builds the entry through the same writer the rules use, so only the deliberately broken
    // field differs from a valid entry.
    std::vector<suvel::ImpulseReference> references;
    for (const auto& [slot, file, sha] : entries)
        references.push_back ({ slot, file, sha });
    return suvel::impulseReferencesEntry (references);
}

//==============================================================================
juce::var recordWithParameters (std::initializer_list<std::pair<const char*, juce::var>> parameters)
{
    // Holds only a name and a parameters object; nothing else is needed for presetSettings to
    // answer.
    return makeObject ({ { "name", "Loaded" }, { "parameters", makeObject (parameters) } });
}

// Flattens the settings to (index, value) pairs; an empty vector means refusal, because an
// accepted record always yields at least the artwork entry, as the last check in the next test
// shows.
std::vector<std::pair<int, float>> settingsOf (const juce::var& record)
{
    std::vector<std::pair<int, float>> result;
    if (const auto settings = suvel::presetSettings (record))
        for (const auto& s : *settings)
            result.emplace_back (s.index, s.value);
    return result;
}

// Any non-finite value refuses the whole record, even under an id the registry does not know; so
// do a missing or non-object parameters member and a record that is not an object.
TEST (PresetSettings, RefusedRecordsSetNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    // Both broken records start valid and then lose or replace only the parameters member.
    auto noParameters = recordWithParameters ({});
    presetRecordRulesObjectOf (noParameters).removeProperty ("parameters");
    auto arrayParameters = recordWithParameters ({});
    presetRecordRulesObjectOf (arrayParameters).setProperty ("parameters", juce::Array<juce::var> { 1.0, 2.0 });

    const std::pair<const char*, juce::var> cases[] = {
        { "missing parameters", noParameters },
        { "parameters as an array", arrayParameters },
        { "NaN value", recordWithParameters ({ { "amp.gain", 9.0 }, { "amp.bass", nan } }) },
        { "infinite value", recordWithParameters ({ { "amp.gain", 9.0 }, { "amp.treble", -inf } }) },
        { "infinite value of an unknown id", recordWithParameters ({ { "amp.gain", 9.0 }, { "no.such", inf } }) },
        { "record not an object", juce::var ("not a record") },
    };

    for (const auto& [what, record] : cases)
        EXPECT_FALSE (suvel::presetSettings (record).has_value()) << what;
}

// Unknown ids, ids in the wrong case ("AMP.GAIN") and the bypass, tempo and engine ids are left
// out; the rest keep the record's order, not the registry's, so amp.gain comes before input.trim.
TEST (PresetSettings, SoundEntriesInRecordOrderThenTheArtwork)
{
    auto record = recordWithParameters ({
        { "amp.unknown", 3.0 }, { "global.bypass", 1.0 }, { "amp.gain", 7.0 }, { "tempo.bpm", 200.0 },
        { "tempo.source", 1.0 }, { "engine.quality", 2.0 }, { "engine.oversampling", 3.0 }, { "AMP.GAIN", 1.0 },
        { "input.trim", -30.0 }, { "amp.middle", 1.0e300 }, { "chorus.enabled", true }, { "cab.mic1", 2 } });

    // Snapping is the processor's: the rules clamp only what a float cannot hold.
    const std::vector<std::pair<int, float>> expected = {
        { Index::ampGain, 7.0f },      { Index::inputTrim, -30.0f },  { Index::ampMiddle, std::numeric_limits<float>::max() },
        { Index::chorusEnabled, 1.0f }, { Index::cabMic1, 2.0f },     { Index::visualAmpVariant, 0.0f } };
    // 1e300 comes back as the largest float, true as 1 and the integer 2 as 2.0; the artwork entry
    // is last, 0 when the record has no visualVariant.
    EXPECT_EQ (settingsOf (record), expected);

    // Whole and fractional numbers pass as they are (9 is not clamped here), the text "2" reads as
    // 2 and NaN falls back to 0.
    const std::pair<juce::var, float> variants[] = {
        { 1, 1.0f }, { 9, 9.0f }, { 1.5, 1.5f }, { "2", 2.0f }, { std::numeric_limits<double>::quiet_NaN(), 0.0f } };

    for (const auto& [variant, value] : variants)
    {
        // Each pass rewrites the same record, so only visualVariant differs between passes.
        presetRecordRulesObjectOf (record).setProperty ("visualVariant", variant);
        const auto settings = settingsOf (record);
        ASSERT_FALSE (settings.empty());
        EXPECT_EQ (settings.back(), std::make_pair (Index::visualAmpVariant, value)) << variant.toString();
    }

    // An empty parameters object still yields the artwork entry alone.
    EXPECT_EQ (settingsOf (recordWithParameters ({})), (std::vector<std::pair<int, float>> { { Index::visualAmpVariant, 0.0f } }));
}

//==============================================================================
TEST (UserPresetRules, ChecksRunInOrder)
{
    using Edit = std::function<void (juce::var&)>;
    // Each edit is a closure applied to a fresh record; the captured key pointers are string
    // literals, so they outlive the cases array.
    auto set = [] (const char* key, juce::var value) -> Edit
    {
        return [key, value] (juce::var& r) { presetRecordRulesObjectOf (r).setProperty (key, value); };
    };
    auto setIn = [] (const char* member, const char* key, juce::var value) -> Edit
    {
        // Edits a member object in place, so it needs that member (parameters, searchProfile or
        // character) to already be an object in the factory record.
        return [member, key, value] (juce::var& r) { presetRecordRulesObjectOf (r[member]).setProperty (key, value); };
    };
    auto removeIn = [] (const char* member, const char* key) -> Edit
    {
        return [member, key] (juce::var& r) { presetRecordRulesObjectOf (r[member]).removeProperty (key); };
    };
    const auto inf = std::numeric_limits<double>::infinity();

    struct Case { const char* what; Edit edit; juce::String message; };
    // Each case changes one thing; an empty message means acceptance. Boundaries read off the
    // cases: schema 1 as number or text, and 1.9, pass while 2 and 1e20 fail; names need 1 to 64
    // characters but blanks alone pass; parameters may be numbers or booleans, not text; cab.model
    // 7 passes; responses take at most two distinct slots 0 or 1 with a non-empty file and a
    // 64-character lower-case hash; profile values lie in 0 to 1; at most 48 tags, each text of at
    // most 64 characters, empty allowed.
    const Case cases[] = {
        { "factory record", [] (juce::var&) {}, "" },
        { "schema as text", set ("schemaVersion", "1"), "" },
        { "schema 2", set ("schemaVersion", 2), "Invalid or unsupported preset schema" },
        { "schema 1.9", set ("schemaVersion", 1.9), "" },
        { "schema beyond int", set ("schemaVersion", 1.0e20), "Invalid or unsupported preset schema" },
        { "no parameters", [] (juce::var& r) { presetRecordRulesObjectOf (r).removeProperty ("parameters"); }, "Invalid or unsupported preset schema" },
        { "parameters array", set ("parameters", juce::Array<juce::var>()), "Invalid or unsupported preset schema" },
        { "empty name", set ("name", ""), "Invalid or unsupported preset schema" },
        { "name of blanks", set ("name", "   "), "" },
        { "name of 64", set ("name", repeated (64)), "" },
        { "name of 65", set ("name", repeated (65)), "Invalid or unsupported preset schema" },
        { "parameter as text", setIn ("parameters", "amp.gain", "5"), "Preset contains an invalid numeric value" },
        { "parameter as boolean", setIn ("parameters", "amp.gain", true), "" },
        { "unknown id not a number", setIn ("parameters", "no.such", juce::var()), "Preset contains an invalid numeric value" },
        { "infinite parameter", setIn ("parameters", "amp.bass", inf), "Preset contains an invalid numeric value" },
        { "custom cabinet", setIn ("parameters", "cab.model", 3), "" },
        { "clamps to custom cabinet", setIn ("parameters", "cab.model", 7), "" },
        { "last real cabinet", setIn ("parameters", "cab.model", 2.4), "" },
        { "two responses", set ("cabinetIRs", responses ({ { 0, "A.wav", hash }, { 1, "B.aif", hash } })), "" },
        { "no responses", set ("cabinetIRs", juce::Array<juce::var>()), "" },
        { "responses not a list", set ("cabinetIRs", "A.wav"), responseMessage },
        { "three responses", set ("cabinetIRs", responses ({ { 0, "A", hash }, { 1, "B", hash }, { 1, "C", hash } })), responseMessage },
        { "one slot twice", set ("cabinetIRs", responses ({ { 1, "A", hash }, { 1, "B", hash } })), responseMessage },
        { "slot 2", set ("cabinetIRs", responses ({ { 2, "A.wav", hash } })), responseMessage },
        { "empty file name", set ("cabinetIRs", responses ({ { 0, "", hash } })), responseMessage },
        { "short hash", set ("cabinetIRs", responses ({ { 0, "A.wav", hash.substring (1) } })), responseMessage },
        { "upper-case hash", set ("cabinetIRs", responses ({ { 0, "A.wav", hash.toUpperCase() } })), responseMessage },
        { "profile 0", setIn ("searchProfile", "width", 0), "" },
        { "profile 1", setIn ("searchProfile", "width", 1.0), "" },
        { "profile above 1", setIn ("searchProfile", "width", 1.0001), "Missing or invalid search profile" },
        { "profile below 0", setIn ("searchProfile", "gain", -0.01), "Missing or invalid search profile" },
        { "profile dimension missing", removeIn ("searchProfile", "dynamics"), "Missing or invalid search profile" },
        { "no profile", set ("searchProfile", juce::var()), "Missing or invalid search profile" },
        { "flags not an object", set ("featureFlags", juce::Array<juce::var>()), "Missing preset metadata" },
        { "tags not an array", set ("tags", "clean"), "Missing preset metadata" },
        { "no character", [] (juce::var& r) { presetRecordRulesObjectOf (r).removeProperty ("character"); }, "Missing preset metadata" },
        { "48 tags", set ("tags", tagList (48)), "" },
        { "49 tags", set ("tags", tagList (49)), "Too many preset tags" },
        { "tag of 64", set ("tags", tagList (1, 64)), "" },
        { "tag of 65", set ("tags", tagList (1, 65)), "Invalid preset tag" },
        { "empty tag", set ("tags", juce::Array<juce::var> { "" }), "" },
        { "numeric tag", set ("tags", juce::Array<juce::var> { 5 }), "Invalid preset tag" },
        { "infinite character", setIn ("character", "body", inf), "Invalid character metadata" },
    };

    // newId is true in every case, so no case fails on the id; the list only has to be present.
    const auto list = makePresetList (3);

    for (const auto& c : cases)
    {
        auto record = makePresetRecord ("QS2-XX-01", "Import Me");
        c.edit (record);
        // Priming the error shows which message the first failing check writes and that an
        // accepted record leaves it alone.
        juce::String error = "earlier";

        const bool accepted = suvel::acceptUserPreset (record, true, list, error);

        EXPECT_EQ (accepted, c.message.isEmpty()) << c.what;
        EXPECT_EQ (error, accepted ? juce::String ("earlier") : c.message) << c.what; // written only on failure
    }

    juce::String error;
    // A record that is not an object is refused with the schema message.
    EXPECT_FALSE (suvel::acceptUserPreset (juce::var ("text"), true, list, error));
    EXPECT_EQ (error, "Invalid or unsupported preset schema");
    EXPECT_EQ (list.size(), 3); // the list is only read
}

// Every change here is one acceptance must repair or keep rather than refuse.
TEST (UserPresetRules, NormalisationRewritesTheRecordInPlace)
{
    // visualVariant 7 comes back as 2, the 2000-character description is cut to 1024, the missing
    // designer becomes empty, source becomes "User", clean 150 is held at 100 and absent character
    // keys become 0.
    auto record = makePresetRecord ("QS2-XX-01", "Import Me");
    presetRecordRulesObjectOf (record).setProperty ("visualVariant", 7);
    presetRecordRulesObjectOf (record).setProperty ("description", repeated (2000));
    presetRecordRulesObjectOf (record).removeProperty ("designer");
    presetRecordRulesObjectOf (record).setProperty ("character", makeObject ({ { "clean", 150 } }));
    // In parameters, true becomes 1.0, input.trim 99 becomes 24 and cab.highcut 8504.9 becomes
    // 8500; the unknown custom.extra key stays.
    presetRecordRulesObjectOf (record["parameters"]).setProperty ("amp.gain", true);
    presetRecordRulesObjectOf (record["parameters"]).setProperty ("input.trim", 99.0);
    presetRecordRulesObjectOf (record["parameters"]).setProperty ("cab.highcut", 8504.9);
    presetRecordRulesObjectOf (record["parameters"]).setProperty ("custom.extra", 5);
    // Chorus on with mix 40 sets the chorus flag; width 0.7 sets wide, while reverb stays off.
    presetRecordRulesObjectOf (record["parameters"]).setProperty ("chorus.enabled", 1);
    presetRecordRulesObjectOf (record["parameters"]).setProperty ("chorus.mix", 40);
    presetRecordRulesObjectOf (record["searchProfile"]).setProperty ("width", 0.7);
    presetRecordRulesObjectOf (record["featureFlags"]).setProperty ("custom", "kept");
    const auto caller = record; // shares the object, as the processor's caller does

    juce::String error;
    ASSERT_TRUE (suvel::acceptUserPreset (record, true, makePresetList (3), error)) << error;
    // Reading through the copy shows the rewrite lands on the object both vars share, not on a
    // replacement placed in record.
    const auto& stored = caller;

    EXPECT_EQ ((int) stored["visualVariant"], 2);
    EXPECT_EQ (stored["description"].toString().length(), 1024);
    EXPECT_EQ (stored["designer"].toString(), "");
    EXPECT_EQ (stored["source"].toString(), "User");
    EXPECT_EQ ((double) stored["character"]["clean"], 100.0);
    for (auto* key : { "warmth", "brightness", "body", "ambience" })
        EXPECT_EQ ((double) stored["character"][key], 0.0) << key;

    const auto& parameters = presetRecordRulesObjectOf (stored["parameters"]).getProperties();
    EXPECT_EQ (parameters.size(), 81); // the 80 stored ones (bypass appended) and the extra key
    EXPECT_EQ ((double) parameters["amp.gain"], 1.0);
    EXPECT_EQ ((double) parameters["input.trim"], 24.0);
    EXPECT_EQ ((double) parameters["cab.highcut"], 8500.0);
    EXPECT_EQ ((double) parameters["global.bypass"], 0.0);
    // The bypass is appended, so it is the last key even though the record did not hold it.
    EXPECT_EQ (parameters.getName (parameters.size() - 1).toString(), "global.bypass");

    const auto& flags = presetRecordRulesObjectOf (stored["featureFlags"]).getProperties();
    EXPECT_TRUE ((bool) flags["chorus"]);
    EXPECT_TRUE ((bool) flags["wide"]);
    EXPECT_FALSE ((bool) flags["reverb"]);
    EXPECT_EQ (flags["custom"].toString(), "kept");
    // The recomputed flags come first in a fixed order, with tremolo before motion, and the
    // unknown "custom" flag follows, keeping its value.
    EXPECT_EQ (presetRecordRulesKeysOf (stored["featureFlags"]).joinIntoString (","), "chorus,delay,reverb,room,shimmer,tremolo,motion,mono,wide,custom");
}

// With newId false the id is kept only if it is absent from the list and reads as a usable Uuid;
// with newId true any id, even an empty or listed one, is replaced.
TEST (UserPresetRules, IdentityIsNewOrUsableAndNeverListedTwice)
{
    // The first case's id is one of this list's presets, which is why it is refused as a
    // duplicate.
    const auto list = makePresetList (3);

    struct Case { const char* id; bool newId; const char* message; };
    const Case cases[] = {
        { "QS2-TS-01", false, "Duplicate preset UUID" },
        { "QS2-TS-01-copy", false, "" }, // its hexadecimal digits make a Uuid that is not null
        { "--- ---", false, "Invalid local preset UUID" },
        { "0000-0000", false, "Invalid local preset UUID" },
        { "", false, "Invalid local preset UUID" },
        { "QS2-TS-01", true, "" }, // an import never collides: it gets an id of its own
        { "", true, "" },
    };

    for (const auto& c : cases)
    {
        auto record = makePresetRecord (c.id, "Stored");
        juce::String error;
        const bool accepted = suvel::acceptUserPreset (record, c.newId, list, error);

        EXPECT_EQ (error, c.message) << c.id << " " << c.newId;
        EXPECT_EQ (accepted, juce::String (c.message).isEmpty()) << c.id << " " << c.newId;

        if (accepted && ! c.newId)
        {
            EXPECT_EQ (record["id"].toString(), c.id); // a stored preset keeps its id as written
        }

        if (accepted && c.newId)
        {
            // A fresh id is 32 lower-case hexadecimal characters.
            const auto id = record["id"].toString();
            EXPECT_EQ (id.length(), 32);
            EXPECT_TRUE (id.containsOnly ("0123456789abcdef")) << id;
        }
    }
}

//==============================================================================
class SavedPresetRules : public ::testing::Test
{
protected:
    // Each test starts from the registry's default sound and a factory record as the base; tests
    // change sound or base before calling save.
    Sound sound = suvel::defaultParameterValues();
    juce::var base = makePresetRecord ("QS2-TS-01", "Base");

    // The file is never opened; only its name, without the extension, becomes the preset's name.
    // EXPECT_TRUE reports the error text if saving fails, and the returned var is then void.
    juce::var save (const juce::String& fileName = "Saved.json")
    {
        juce::var saved;
        juce::String error;
        EXPECT_TRUE (suvel::makeSavedPreset (base, juce::File ("/chosen").getChildFile (fileName), sound, 1, saved, error)) << error;
        return saved;
    }
};

// A name that is blank after trimming is refused whatever the cabinet; a base that is not an
// object is refused without touching error, which keeps "earlier". No refusal writes the output
// var.
TEST_F (SavedPresetRules, RefusesBlankNamesAndBasesThatAreNoRecords)
{
    struct Case { const char* what; const char* fileName; float cabinet; juce::var base; const char* message; };
    const Case cases[] = {
        { "blank name", "  .json", 0.0f, base, "Preset name is empty" },
        { "tab and blank", "\t .json", 0.0f, base, "Preset name is empty" },
        { "blank name with the custom cabinet", " .json", 3.0f, base, "Preset name is empty" },
        { "no base", "Fine.json", 0.0f, juce::var(), "earlier" },
        { "base an array", "Fine.json", 0.0f, juce::Array<juce::var> { base }, "earlier" },
        { "base a text", "Fine.json", 0.0f, juce::var ("record"), "earlier" },
    };

    for (const auto& c : cases)
    {
        // The cabinet value persists into later cases, which stays harmless because every case
        // sets it.
        sound[(size_t) Index::cabModel] = c.cabinet;
        juce::var saved ("untouched");
        juce::String error ("earlier");

        EXPECT_FALSE (suvel::makeSavedPreset (c.base, juce::File ("/chosen").getChildFile (c.fileName), sound, 0, saved, error)) << c.what;
        EXPECT_EQ (error, juce::String (c.message)) << c.what;
        EXPECT_EQ (saved.toString(), juce::String ("untouched")) << c.what;
    }
}

// artistCollection is a key the fixed list lacks, so it shows where extra base keys go.
TEST_F (SavedPresetRules, CopiesTheBaseAndSetsTheUsersKeysInOrder)
{
    presetRecordRulesObjectOf (base).setProperty ("artistCollection", true);
    const auto baseText = juce::JSON::toString (base);
    sound[(size_t) Index::ampGain] = 3.2f;
    sound[(size_t) Index::globalBypass] = 1.0f;

    const auto saved = save ("Init.suvel.json");

    // Comparing the JSON text proves the base object itself is unchanged after the save.
    EXPECT_EQ (juce::JSON::toString (base), baseText); // the base is copied, never changed
    // The saved keys follow a fixed order, and keys only the base had come after them.
    EXPECT_EQ (presetRecordRulesKeysOf (saved).joinIntoString (","),
               "schemaVersion,dspModelVersion,id,presetRevision,name,bank,bankCode,category,focus,designer,source,"
               "description,tags,pickup,character,searchProfile,profileSource,featureFlags,searchAvailable,"
               "availabilityNote,visualVariant,thumbnailRef,parameters,authoredOverrides,resourceRefs,createdAt,version,"
               "artistCollection");

    // "Init.suvel.json" loses only its last extension, giving "Init.suvel".
    EXPECT_EQ (saved["name"].toString(), "Init.suvel");
    EXPECT_EQ (saved["source"].toString(), "User");
    EXPECT_EQ (saved["designer"].toString(), "User");
    EXPECT_EQ (saved["bank"].toString(), "My Presets");
    EXPECT_EQ (saved["bankCode"].toString(), "");
    EXPECT_EQ (saved["profileSource"].toString(), "estimated-development");
    EXPECT_EQ (saved["description"].toString(), "User sound. Profile is estimated from saved parameters; not auditioned.");
    EXPECT_EQ ((int) saved["visualVariant"], 1);
    EXPECT_EQ ((int) saved["presetRevision"], 1);
    EXPECT_EQ (saved["tags"].size(), 0);
    EXPECT_EQ (saved["category"].toString(), "Clean");
    EXPECT_TRUE ((bool) saved["artistCollection"]);

    const auto id = saved["id"].toString();
    EXPECT_EQ (id.length(), 32);
    EXPECT_TRUE (id.containsOnly ("0123456789abcdef"));
    // A second save of the same base gets another id, so every save is a new preset.
    EXPECT_NE (save()["id"].toString(), id);

    // The stored parameters in registry order, the bypass left out, each the float it was.
    juce::StringArray expectedIds;
    // Expected ids: the registry's P and R scoped parameters in registry order, minus the bypass,
    // even though the bypass was set to 1 above.
    for (const auto& p : suvel::parameterRegistry())
        if ((p.scope == "P" || p.scope == "R") && p.id != "global.bypass")
            expectedIds.add (p.id);
    EXPECT_EQ (presetRecordRulesKeysOf (saved["parameters"]), expectedIds);
    // The stored value is the float 3.2f widened to double, not the double 3.2.
    EXPECT_EQ ((double) saved["parameters"]["amp.gain"], (double) 3.2f);
}

TEST_F (SavedPresetRules, NamesAreCutButNotTrimmed)
{
    // Edge blanks stay, a 70-character name is cut to its first 64, and a name with no extension
    // is kept whole.
    EXPECT_EQ (save (" Blank Edges .json")["name"].toString(), " Blank Edges ");
    EXPECT_EQ (save (repeated (70) + ".json")["name"].toString(), repeated (64));
    EXPECT_EQ (save ("NoExtension")["name"].toString(), "NoExtension");
}

TEST_F (SavedPresetRules, EstimatesProfileAndCharacter)
{
    struct Case { float channel; float gain; double expectedGain; int expectedClean; };
    // Channel 0 at gain 10 gives a profile gain of 0.35, channel 1 at gain 10 gives 1.0, and gain
    // 0 gives 0; in each case clean equals 100 minus 100 times that gain (65, 0, 100).
    const Case cases[] = { { 0, 10.0f, 0.35, 65 }, { 1, 10.0f, 1.0, 0 }, { 0, 0.0f, 0.0, 100 } };

    for (const auto& c : cases)
    {
        sound[(size_t) Index::ampChannel] = c.channel;
        sound[(size_t) Index::ampGain] = c.gain;
        const auto saved = save ("Gain.json");
        EXPECT_NEAR ((double) saved["searchProfile"]["gain"], c.expectedGain, 1e-9);
        EXPECT_EQ ((int) saved["character"]["clean"], c.expectedClean);
    }
}

// Output mix 0 silences the wet path, so no effect flag and no width, space or motion is set even
// with every effect on and tremolo and motion at 50.
TEST_F (SavedPresetRules, WithTheWetPathSilentThereAreNoEffectFlags)
{
    sound[(size_t) Index::outputMix] = 0.0f;
    for (auto index : { Index::chorusEnabled, Index::delayEnabled, Index::reverbEnabled, Index::modEnabled })
        sound[(size_t) index] = 1.0f;
    sound[(size_t) Index::modTremDepth] = 50.0f;
    sound[(size_t) Index::modMotion] = 50.0f;

    const auto saved = save ("Dry.json");

    for (auto* flag : { "chorus", "delay", "reverb", "room", "shimmer", "tremolo", "motion", "wide" })
        EXPECT_FALSE ((bool) saved["featureFlags"][flag]) << flag;
    for (auto* dimension : { "width", "space", "motion" })
        EXPECT_EQ ((double) saved["searchProfile"][dimension], 0.0) << dimension;

    // A saved preset writes motion before tremolo, while acceptance writes tremolo before motion.
    EXPECT_EQ (presetRecordRulesKeysOf (saved["featureFlags"]).joinIntoString (","), "chorus,delay,reverb,room,shimmer,motion,tremolo,mono,wide");
    EXPECT_EQ (presetRecordRulesKeysOf (saved["searchProfile"]).joinIntoString (","),
               "gain,warmth,brightness,body,space,width,attack,tightness,sustain,dynamics,motion,shimmer");
    EXPECT_EQ (presetRecordRulesKeysOf (saved["character"]).joinIntoString (","), "clean,warmth,brightness,body,ambience");
}

TEST_F (SavedPresetRules, ASavedPresetPassesTheUserPresetRules)
{
    sound[(size_t) Index::chorusEnabled] = 1.0f;
    sound[(size_t) Index::chorusMix] = 40.0f;
    auto saved = save();
    // The flags are copied through JSON text first, because acceptUserPreset rewrites the saved
    // record's flags in place.
    const auto flagsAsSaved = juce::JSON::parse (juce::JSON::toString (saved["featureFlags"]));

    // The next start reads it back through the rules: it is accepted and its flags recompute alike.
    juce::String error;
    // newId is false, so the saved id must be a usable Uuid absent from the list, which a fresh
    // save provides.
    ASSERT_TRUE (suvel::acceptUserPreset (saved, false, makePresetList (3), error)) << error;
    EXPECT_TRUE ((bool) saved["featureFlags"]["chorus"]);
    for (const auto& flag : presetRecordRulesObjectOf (flagsAsSaved).getProperties())
        EXPECT_EQ ((bool) saved["featureFlags"][flag.name], (bool) flag.value) << flag.name.toString();
}

//==============================================================================
TEST (PresetListRules, AnAdditionIsANewArraySharingThePresets)
{
    const auto list = makePresetList (2);
    const auto text = juce::JSON::toString (list);
    const auto added = makePresetRecord ("QS2-TS-09", "Added");

    const auto grown = suvel::withPresetAdded (list, added);

    ASSERT_EQ (grown.size(), 3);
    EXPECT_NE (grown.getArray(), list.getArray());
    EXPECT_EQ (juce::JSON::toString (list), text);
    EXPECT_EQ (grown[0].getDynamicObject(), list[0].getDynamicObject());
    EXPECT_EQ (grown[2].getDynamicObject(), added.getDynamicObject());

    // A void list is treated as empty, so adding to it gives one entry.
    EXPECT_EQ (suvel::withPresetAdded (juce::var(), added).size(), 1);
}
} // namespace
