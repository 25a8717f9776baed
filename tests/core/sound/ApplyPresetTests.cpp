// Loading presets into the processor: what changes, what survives, what is refused.

#include "RegistryTotals.h"
#include "TestSupport.h"

#include <array>
#include <cmath>
#include <limits>

namespace
{
using suvel::test::ProcessorFixture;
namespace Index = suvel::ParameterIndex;

// Builds a record as { "name": name, "parameters": { id: value, ... } }. A repeated id overwrites
// the earlier value. Ids are stored exactly as given, so "AMP.GAIN" and "amp.gain" become two
// separate properties.
juce::var makeRecord (const juce::String& name, std::initializer_list<std::pair<const char*, juce::var>> parameters)
{
    auto* values = new juce::DynamicObject();
    for (auto& [id, value] : parameters)
        values->setProperty (id, value);

    auto* record = new juce::DynamicObject();
    record->setProperty ("name", name);
    record->setProperty ("parameters", juce::var (values));
    return juce::var (record);
}

class ApplyPreset : public ProcessorFixture
{
protected:
    /** A fresh processor listing these records, as they are, after the factory presets; the
        position of the first. */
    int append (std::initializer_list<juce::var> records)
    {
        // Copies the current list (the factory presets) and appends the records unchanged.
        // makeProcessor then replaces the fixture's processor, so any values set before append are
        // lost; tests therefore set values after calling it. With N presets already listed, the
        // first new record sits at index N.
        juce::Array<juce::var> grown (*processor->getLibrary().getPresets().getArray());
        const int first = grown.size();
        for (auto& record : records)
            grown.add (record);
        processor = suvel::test::makeProcessor (library.getFile(), juce::var (grown));
        return first;
    }

    std::array<float, suvel::numParameters> values() const { return processor->getSound().getParameterValues(); }

    float value (int index) const { return processor->getSound().getParameterValue (index); }
};

TEST_F (ApplyPreset, RefusedPresetsChangeNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    // Removing "parameters" after makeRecord yields a record with only a name; the next record
    // replaces the object with a two-number array.
    auto noParameters = makeRecord ("No parameters", {});
    noParameters.getDynamicObject()->removeProperty ("parameters");
    auto arrayParameters = makeRecord ("Array parameters", {});
    arrayParameters.getDynamicObject()->setProperty ("parameters", juce::Array<juce::var> { 1.0, 2.0 });

    const int first = append ({ noParameters, arrayParameters,
                                makeRecord ("NaN", { { "amp.gain", 9.0 }, { "amp.bass", nan } }),
                                makeRecord ("Infinite", { { "amp.gain", 9.0 }, { "amp.treble", -inf } }),
                                juce::var ("not a record") });
    // size is one past the last valid index, which is what the "index past the end" case uses.
    const int size = processor->getLibrary().getPresets().size();

    // A current preset and a non-default sound, so that any change would show.
    ASSERT_TRUE (processor->getSound().applyPreset (3));
    processor->getSound().setParameterValue (Index::ampGain, 1.5f);

    const std::pair<const char*, int> cases[] = {
        { "negative index", -1 },        { "index past the end", size },
        { "missing parameters", first }, { "parameters as an array", first + 1 },
        { "NaN value", first + 2 },      { "infinite value", first + 3 },
        { "record not an object", first + 4 },
    };

    for (auto& [what, index] : cases)
    {
        SCOPED_TRACE (what);
        const auto before = values();
        // The snapshot is taken anew for each case, so one case's failure cannot hide behind
        // another's.
        const auto generation = processor->getSound().getParameterGeneration();
        const auto status = processor->getLibrary().getStatusMessage();

        // Every case must be refused with nothing moved. Values, parameter generation, current
        // preset 3, its name, the library status message and visual variant 0 all have to stay as
        // they were.
        EXPECT_FALSE (processor->getSound().applyPreset (index));

        EXPECT_EQ (values(), before);
        EXPECT_EQ (processor->getSound().getParameterGeneration(), generation);
        EXPECT_EQ (processor->getLibrary().getCurrentPreset().index, 3);
        EXPECT_EQ (processor->getLibrary().getPresetName(), "Suvel Clear Branches");
        EXPECT_EQ (processor->getLibrary().getStatusMessage(), status);
        EXPECT_EQ (processor->getSound().getVisualVariant(), 0);
    }
}

TEST_F (ApplyPreset, EveryFactoryPresetLoadsItsValuesAndName)
{
    const auto list = processor->getLibrary().getPresets();
    // The fixture's processor lists only the factory presets, so every index here is a factory
    // one.
    ASSERT_EQ (list.size(), suvel::test::factoryPresetCount());
    const auto& registry = suvel::parameterRegistry();

    for (int index = 0; index < list.size(); ++index)
    {
        const auto& preset = list[index];
        SCOPED_TRACE (preset["id"].toString().toStdString());
        const auto generation = processor->getSound().getParameterGeneration();

        ASSERT_TRUE (processor->getSound().applyPreset (index));

        // Each successful apply raises the parameter generation by exactly 2.
        EXPECT_EQ (processor->getSound().getParameterGeneration(), generation + 2);
        EXPECT_EQ (processor->getLibrary().getCurrentPreset().index, index);
        EXPECT_EQ (processor->getLibrary().getPresetName(), preset["name"].toString());
        EXPECT_EQ (processor->getSound().getVisualVariant(), (int) preset["visualVariant"]);
        // The preset's visualVariant is mirrored as a float in the visualAmpVariant parameter,
        // e.g. variant 1 reads as 1.0f.
        EXPECT_EQ (processor->getSound().getParameterValue (Index::visualAmpVariant), (float) (int) preset["visualVariant"]);

        for (auto& entry : preset["parameters"].getDynamicObject()->getProperties())
        {
            const auto i = suvel::indexOfParameter (entry.name.toString());
            ASSERT_GE (i, 0) << entry.name.toString();
            // tempo.bpm is skipped because an apply keeps the session tempo, as
            // BypassTempoAndInstanceSettingsSurvive shows.
            if (i == Index::tempoBpm)
                continue;
            const auto expected = (float) (double) entry.value;
            // The tolerance is 1% of the parameter's step plus a relative 1e-6. For example, step
            // 0.1 and expected 5.0 allow 0.001 + 0.000005.
            EXPECT_NEAR (processor->getSound().getParameterValue (i), expected,
                         registry[(size_t) i].step * 0.01f + std::abs (expected) * 1.0e-6f)
                << entry.name.toString();
        }
    }
}

TEST_F (ApplyPreset, BypassTempoAndInstanceSettingsSurvive)
{
    // Every session setting in the record differs from the values set below, so a value that
    // leaked through from the record would show.
    const int index = append ({ makeRecord ("Session", {
        { "global.bypass", 0.0 }, { "tempo.bpm", 200.0 }, { "tempo.source", 0.0 },
        { "engine.quality", 0.0 }, { "engine.oversampling", 0.0 }, { "amp.gain", 7.0 } }) });

    processor->getSound().setParameterValue (Index::globalBypass, 1.0f);
    processor->getSound().setParameterValue (Index::tempoBpm, 97.5f);
    processor->getSound().setParameterValue (Index::tempoSource, 1.0f);
    processor->getSound().setParameterValue (Index::engineQuality, 2.0f);
    processor->getSound().setParameterValue (Index::engineOversampling, 3.0f);

    ASSERT_TRUE (processor->getSound().applyPreset (index));

    // Only amp.gain is taken from the record. Bypass, tempo bpm and source, engine quality and
    // oversampling keep the values set before the apply.
    EXPECT_EQ (value (Index::ampGain), 7.0f);
    EXPECT_EQ (processor->getSound().getParameterValue (Index::globalBypass), 1.0f);
    EXPECT_FLOAT_EQ (processor->getSound().getParameterValue (Index::tempoBpm), 97.5f);
    EXPECT_EQ (processor->getSound().getParameterValue (Index::tempoSource), 1.0f);
    EXPECT_EQ (processor->getSound().getParameterValue (Index::engineQuality), 2.0f);
    EXPECT_EQ (processor->getSound().getParameterValue (Index::engineOversampling), 3.0f);
}

TEST_F (ApplyPreset, ArtworkComesFromTheRecordAndDefaultsToTheFirst)
{
    auto withVariant = makeRecord ("Walnut", { { "amp.gain", 2.0 } });
    withVariant.getDynamicObject()->setProperty ("visualVariant", 1);
    auto outOfRange = makeRecord ("Far", {});
    outOfRange.getDynamicObject()->setProperty ("visualVariant", 9);
    // Three records: one without visualVariant, one with 1, and one with 9.
    const int first = append ({ makeRecord ("No artwork", { { "amp.gain", 2.0 } }), withVariant, outOfRange });

    processor->getSound().setParameterValue (Index::visualAmpVariant, 2.0f);
    ASSERT_EQ (processor->getSound().getVisualVariant(), 2);

    // A record without visualVariant resets both the variant and its parameter to 0, even from 2.
    ASSERT_TRUE (processor->getSound().applyPreset (first));
    EXPECT_EQ (processor->getSound().getVisualVariant(), 0);
    EXPECT_EQ (processor->getSound().getParameterValue (Index::visualAmpVariant), 0.0f);

    ASSERT_TRUE (processor->getSound().applyPreset (first + 1));
    EXPECT_EQ (processor->getSound().getVisualVariant(), 1);

    ASSERT_TRUE (processor->getSound().applyPreset (first + 2));
    // A variant of 9 ends as 2 here, neither the 1 applied just before nor 0, and the parameter
    // agrees.
    EXPECT_EQ (processor->getSound().getVisualVariant(), 2);
    EXPECT_EQ (processor->getSound().getParameterValue (Index::visualAmpVariant), 2.0f);
}

TEST_F (ApplyPreset, UnknownIdsAreIgnoredAndValuesSnappedIntoRange)
{
    // Rough values for each rule. The unknown id and the upper-case "AMP.GAIN" are ignored, while
    // amp.gain 42 ends at 10. input.trim -30 ends at -24, cab.highcut 8504.9 at 8500, and
    // cab.model 7 at 3. The ±1e300 values end at the range ends 10 and 0, delay.division 3.4 at 3,
    // and the boolean true at 1.
    const int index = append ({ makeRecord ("Rough", {
        { "amp.unknown", 3.0 }, { "AMP.GAIN", 1.0 }, { "amp.gain", 42.0 }, { "input.trim", -30.0 },
        { "cab.highcut", 8504.9 }, { "cab.model", 7.0 }, { "amp.middle", 1.0e300 },
        { "amp.treble", -1.0e300 }, { "delay.division", 3.4 }, { "chorus.enabled", true } }) });

    // Set after append, which replaces the processor; these two ids are absent from the record.
    processor->getSound().setParameterValue (Index::ampBass, 7.7f);
    processor->getSound().setParameterValue (Index::cabMic1, 2.0f);

    ASSERT_TRUE (processor->getSound().applyPreset (index));

    EXPECT_EQ (value (Index::ampGain), 10.0f);
    EXPECT_EQ (value (Index::inputTrim), -24.0f);
    EXPECT_EQ (value (Index::cabHighcut), 8500.0f);
    EXPECT_EQ (value (Index::cabModel), 3.0f);
    EXPECT_EQ (value (Index::ampMiddle), 10.0f);
    EXPECT_EQ (value (Index::ampTreble), 0.0f);
    EXPECT_EQ (value (Index::delayDivision), 3.0f);
    EXPECT_EQ (value (Index::chorusEnabled), 1.0f);
    // What the record does not mention keeps its value.
    EXPECT_FLOAT_EQ (value (Index::ampBass), 7.7f);
    EXPECT_EQ (value (Index::cabMic1), 2.0f);
    EXPECT_EQ (processor->getLibrary().getPresetName(), "Rough");
}

TEST_F (ApplyPreset, ApplyingNeverChangesTheListItReadsFrom)
{
    const auto held = processor->getLibrary().getPresets();
    const auto text = juce::JSON::toString (held);

    // Every seventh preset is applied, starting at 0.
    for (int index = 0; index < held.size(); index += 7)
        ASSERT_TRUE (processor->getSound().applyPreset (index));

    // The library must still hand out the very same array object, and its JSON text must be
    // unchanged.
    EXPECT_EQ (processor->getLibrary().getPresets().getArray(), held.getArray());
    EXPECT_EQ (juce::JSON::toString (held), text);
}

TEST_F (ApplyPreset, HolderOfTheOldListSeesNoChangeAfterAnAddition)
{
    const auto held = processor->getLibrary().getPresets();
    const auto text = juce::JSON::toString (held);

    // The import file is the first preset written as JSON, so the import adds a copy of an
    // existing preset.
    const auto file = library.getFile().getChildFile ("import.suvel.json");
    ASSERT_TRUE (file.replaceWithText (juce::JSON::toString (held[0], true)));

    ASSERT_TRUE (processor->getLibrary().importPresetFile (file, false)) << processor->getLibrary().getStatusMessage();

    ASSERT_EQ (processor->getLibrary().getPresets().size(), held.size() + 1);
    // An addition swaps in a new array object. The array still held keeps the factory count and
    // the same text.
    EXPECT_NE (processor->getLibrary().getPresets().getArray(), held.getArray());
    EXPECT_EQ (held.size(), suvel::test::factoryPresetCount());
    EXPECT_EQ (juce::JSON::toString (held), text);

    // Indices taken from the old list still name the same presets.
    for (int i = 0; i < held.size(); ++i)
        EXPECT_EQ (processor->getLibrary().getPresets()[i]["id"].toString(), held[i]["id"].toString());
}
} // namespace
