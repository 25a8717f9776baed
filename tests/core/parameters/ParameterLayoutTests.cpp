/*
 * Checks how the parameter registry is published to the host. The tests cover which entries appear
 * and in what order, which JUCE parameter class each becomes, and the defaults, text conversion,
 * display names and section groups. A saved state block from the tests' data folder must also
 * restore every registry value and use the same ids as the host parameters. Each test builds a
 * fresh processor on an empty temporary library.
 */
#include "RegistryTotals.h"
#include "TestSupport.h"
#include "BuildPaths.h"

#include "core/parameters/ParameterLayout.h"
#include "core/parameters/ParameterSections.h"

#include <cmath>
#include <set>

using namespace suvel;

// The registry also holds entries that are not published, so `next` skips them. The n-th host
// parameter must then match the n-th host entry, which proves both membership and order.
TEST (ParameterLayout, PublishesEveryHostEntryInRegistryOrder)
{
    test::TemporaryFolder library;
    auto processor = test::makeProcessor (library.getFile());
    const auto& parameters = processor->getParameters();
    ASSERT_EQ (parameters.size(), test::hostParameterCount());

    int next = 0;
    const auto& registry = parameterRegistry();

    for (auto* parameter : parameters)
    {
        auto* withId = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (withId, nullptr);

        while (! test::isHostEntry (registry[(size_t) next]))
            ++next;

        const auto& entry = registry[(size_t) next++];
        EXPECT_EQ (withId->getParameterID(), entry.id);
        // `next` has already moved past the entry, so its registry index is next - 1.
        EXPECT_EQ (withId->getName (100), hostParameterName (next - 1));
        EXPECT_EQ (withId->getVersionHint(), 1);

        // Switches and choices reach the host as such; everything else as a number.
        EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr, entry.unit == "bool") << entry.id;
        EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr, entry.unit == "enum") << entry.id;
        EXPECT_EQ (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr,
                   entry.unit != "bool" && entry.unit != "enum") << entry.id;
    }

    auto* first = dynamic_cast<juce::AudioParameterFloat*> (parameters.getFirst());
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->paramID, "input.trim");
    EXPECT_EQ (first->getLabel(), "dB");
    EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (parameters.getLast())->getParameterID(), "tempo.bpm");

    // None of these ids is published, so the value tree returns no parameter for them.
    for (const auto* absent : { "visual.ampVariant", "cab.model", "cab.mic1", "cab.mic2", "tempo.source",
                                "engine.quality", "engine.oversampling" })
        EXPECT_EQ (processor->getSound().getValueTreeState().getParameter (absent), nullptr) << absent;
}

TEST (ParameterLayout, DefaultsAndTexts)
{
    test::TemporaryFolder library;
    auto processor = test::makeProcessor (library.getFile());
    auto& tree = processor->getSound().getValueTreeState();

    EXPECT_TRUE (dynamic_cast<juce::AudioParameterBool*> (tree.getParameter ("gate.enabled"))->get());
    EXPECT_FALSE (dynamic_cast<juce::AudioParameterBool*> (tree.getParameter ("global.bypass"))->get());

    auto* division = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("delay.division"));
    // Index 7 among the division choices is the one whose text is 1/8D.
    EXPECT_EQ (division->getIndex(), 7);
    EXPECT_EQ (division->getCurrentChoiceName(), "1/8D");
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("mod.tremDivision"))->getCurrentChoiceName(),
               "1/8");

    // The host sees the registry's texts and parser through the float parameters.
    auto* highcut = tree.getParameter ("cab.highcut");
    EXPECT_EQ (highcut->getCurrentValueAsText(), "8500");
    // The parser understands units, so "2 kHz" reads as 2000.
    EXPECT_NEAR (highcut->convertFrom0to1 (highcut->getValueForText ("2 kHz")), 2000.0f, 1.0e-2f);
    // Text that cannot be parsed leaves the value at 8500, the current value shown above.
    EXPECT_NEAR (highcut->convertFrom0to1 (highcut->getValueForText ("nonsense")), 8500.0f, 1.0e-2f);

    auto* trim = tree.getParameter ("input.trim");
    // Trim displays one decimal place, so -3 becomes "-3.0".
    EXPECT_EQ (trim->getText (trim->convertTo0to1 (-3.0f), 100), "-3.0");
    EXPECT_EQ (tree.getParameter ("amp.gain")->getLabel(), "");
    EXPECT_EQ (tree.getParameter ("input.impedance")->getLabel(), "MOhm");
}

TEST (ParameterLayout, HostNamesAreUniqueAndNameTheSectionWhereALabelRepeats)
{
    test::TemporaryFolder library;
    auto processor = test::makeProcessor (library.getFile());
    auto& tree = processor->getSound().getValueTreeState();

    struct Row { const char* id; const char* name; };
    // Labels such as Low Cut, Mix and Level occur in several sections, so each carries its section
    // name.
    const Row rows[] = {
        { "input.lowcut", "Input Low Cut" },   { "cab.lowcut", "Cab Low Cut" },
        { "chorus.lowcut", "Chorus Low Cut" }, { "delay.lowcut", "Delay Low Cut" },
        { "reverb.lowcut", "Reverb Low Cut" }, { "cab.highcut", "Cab High Cut" },
        { "cab.mix", "Cab Mix" },              { "chorus.mix", "Chorus Mix" },
        { "delay.mix", "Delay Mix" },          { "reverb.mix", "Reverb Mix" },
        { "delay.duck", "Delay Ducking" },     { "reverb.duck", "Reverb Ducking" },
        { "mod.width", "Mod Stereo Width" },   { "output.width", "Output Stereo Width" },
        { "input.mono", "Input Mono" },        { "output.mono", "Output Mono" },
        { "amp.level", "Amp Level" },          { "cab.level", "Cab Level" },
        { "amp.blend", "Amp Blend" },          { "mod.blend", "Mod Blend" },
        // A label that no other host parameter carries stays as it is.
        { "input.trim", "Input Level" },       { "amp.gain", "Gain" },
        { "gate.threshold", "Threshold" },     { "mod.shimmer", "Shimmer" },
        { "output.mix", "Final Mix" },         { "global.bypass", "Bypass" },
    };

    for (const auto& row : rows)
    {
        auto* parameter = tree.getParameter (row.id);
        ASSERT_NE (parameter, nullptr) << row.id;
        EXPECT_EQ (parameter->getName (100), row.name) << row.id;
    }

    // Hosts list parameters by name alone, and some cut names short: unique in full and within
    // the 32 characters a plain VST3 host keeps.
    std::set<juce::String> names;
    for (auto* parameter : processor->getParameters())
    {
        // insert reports false for a name already seen, which catches any duplicate.
        EXPECT_TRUE (names.insert (parameter->getName (100)).second) << parameter->getName (100);
        EXPECT_LE (parameter->getName (100).length(), 32);
    }
    // As many distinct names as host parameters, so no two share a name.
    EXPECT_EQ ((int) names.size(), test::hostParameterCount());
}

TEST (ParameterLayout, GroupsTheHostParametersBySectionInRegistryOrder)
{
    test::TemporaryFolder library;
    auto processor = test::makeProcessor (library.getFile());

    // Every section's ids by their first part, in the order the groups come.
    const std::vector<std::pair<juce::String, juce::StringArray>> expected {
        { "Input", { "input", "gate" } },  { "Amplifier", { "amp" } },   { "Cabinet", { "cab" } },
        { "Chorus", { "chorus" } },        { "Delay", { "delay" } },     { "Reverb", { "reverb" } },
        { "Modulation", { "mod" } },       { "Output", { "output" } },   { "Global", { "global", "tempo" } },
    };

    const auto groups = processor->getParameterTree().getSubgroups (false);
    ASSERT_EQ ((size_t) groups.size(), expected.size());
    // No parameter sits at the tree's root.
    EXPECT_TRUE (processor->getParameterTree().getParameters (false).isEmpty()) << "every parameter is in a group";

    int inGroups = 0;
    std::set<juce::String> groupIds;
    for (size_t g = 0; g < expected.size(); ++g)
    {
        const auto* group = groups[(int) g];
        EXPECT_EQ (group->getName(), expected[g].first);
        EXPECT_TRUE (groupIds.insert (group->getID()).second);
        EXPECT_TRUE (group->getSubgroups (false).isEmpty());

        for (auto* parameter : group->getParameters (false))
        {
            const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
            // The part of the id before the first dot picks the section. For example,
            // gate.threshold gives "gate", which belongs to Input.
            EXPECT_TRUE (expected[g].second.contains (id.upToFirstOccurrenceOf (".", false, false)))
                << id << " in " << group->getName();
            ++inGroups;
        }
    }
    // With an empty root and no nested groups, a count equal to the host total means every host
    // parameter lies in exactly one group.
    EXPECT_EQ (inGroups, test::hostParameterCount());
}

// A state block saved by the build that named host parameters by their labels alone.
TEST (ParameterLayout, RestoresAStateSavedBeforeTheHostNames)
{
    const auto data = juce::File (suvel::buildPaths::testsSource).getChildFile ("core/parameters/data");
    juce::MemoryBlock block;
    ASSERT_TRUE (data.getChildFile ("saved-state.bin").loadFileAsData (block));
    const auto savedValues = juce::JSON::parse (data.getChildFile ("saved-state-values.json"));
    ASSERT_TRUE (savedValues.isObject());

    test::TemporaryFolder library;
    auto processor = test::makeProcessor (library.getFile());
    processor->setStateInformation (block.getData(), (int) block.getSize());

    const auto& registry = parameterRegistry();
    int moved = 0;
    // Covers every registry entry, including unpublished ones, whose values can only be read
    // through getParameterValue.
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& entry = registry[(size_t) i];
        ASSERT_TRUE (savedValues.hasProperty (entry.id)) << entry.id;
        const auto saved = (float) (double) savedValues[entry.id.toRawUTF8()];
        // The tolerance scales with size: a saved value of 8500 allows 0.85, while anything under
        // 1 allows 1e-4.
        EXPECT_NEAR (processor->getSound().getParameterValue (i), saved, 1.0e-4f * juce::jmax (1.0f, std::abs (saved))) << entry.id;

        // Published entries must also round-trip through the host's normalised value, with a
        // looser tolerance because of that conversion.
        if (auto* parameter = processor->getSound().getValueTreeState().getParameter (entry.id))
        {
            EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), saved, 1.0e-3f * juce::jmax (1.0f, std::abs (saved)))
                << entry.id;
        }

        // Counts entries whose saved value differs from its default.
        moved += std::abs (saved - entry.defaultValue) > 1.0e-4f ? 1 : 0;
    }
    EXPECT_GT (moved, 75); // the block really carries moved values

    // Automation names a parameter by its id: the block's ids are the host parameters' ids.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    std::set<juce::String> savedIds;
    if (auto* saved = xml->getChildByName ("SuvelParameters"))
        for (auto* child : saved->getChildIterator())
            savedIds.insert (child->getStringAttribute ("id"));

    std::set<juce::String> hostIds;
    for (auto* parameter : processor->getParameters())
        hostIds.insert (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID());
    // Set equality means every saved id is a host parameter id and every host parameter id was
    // saved.
    EXPECT_EQ (hostIds, savedIds);
}
