// Loads the built VST3 bundle through the framework's own VST3 hosting, as a host would.

#include "../support/TestFolders.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
    /** What the framework's host is given: the bundle folder, the module file
        <name>.vst3/Contents/<architecture>/<name>.so two levels up; on Windows, where this version
        of the framework's host opens only module files, the module <name>.vst3 inside the bundle. */
    juce::String bundlePath()
    {
       #if JUCE_WINDOWS
        return juce::File (SUVEL_VST3_BINARY).getFullPathName();
       #else
        return juce::File (SUVEL_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName();
       #endif
    }

    juce::var registryEntries()
    {
        return juce::JSON::parse (juce::File (SUVEL_REGISTRY_JSON))["parameters"];
    }

    /** How many registry entries the host should see: those of host scope; -1 without the registry. */
    int hostEntryCount()
    {
        const auto entries = registryEntries();
        if (! entries.isArray())
            return -1;

        int count = 0;
        for (const auto& entry : *entries.getArray())
            count += entry["scope"].toString() == "P";
        return count;
    }

    /** What the host should show for an entry's default: normalised value and display text. */
    std::pair<float, juce::String> expectedDefault (const juce::var& entry)
    {
        const auto minimum = (double) entry["min"], maximum = (double) entry["max"];
        const auto value = (double) entry["default"], step = (double) entry["step"];

        if (entry["unit"].toString() == "bool")
            return { value > 0.0 ? 1.0f : 0.0f, value > 0.0 ? "On" : "Off" };

        if (auto* choices = entry["choices"].getArray())
            return { (float) (value / (choices->size() - 1)), (*choices)[(int) value].toString() };

        const auto normalised = entry["scale"].toString() == "log" ? std::log (value / minimum) / std::log (maximum / minimum)
                                                                    : (value - minimum) / (maximum - minimum);
        const int decimals = step >= 1.0 ? 0 : (step >= 0.099 ? 1 : 2);
        return { (float) normalised, juce::String ((float) value, decimals) };
    }

    class HostedPlugin : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            juce::VST3PluginFormat format;
            juce::OwnedArray<juce::PluginDescription> types;
            format.findAllTypesForFile (types, bundlePath());
            ASSERT_EQ (types.size(), 1) << "bundle: " << bundlePath();
            description = std::make_unique<juce::PluginDescription> (*types[0]);

            juce::String error;
            instance = format.createInstanceFromDescription (*description, 48000.0, 512, error);
            ASSERT_NE (instance, nullptr) << error;
        }

        static void TearDownTestSuite()
        {
            instance.reset();
            description.reset();
        }

        static std::unique_ptr<juce::PluginDescription> description;
        static std::unique_ptr<juce::AudioPluginInstance> instance;
    };

    std::unique_ptr<juce::PluginDescription> HostedPlugin::description;
    std::unique_ptr<juce::AudioPluginInstance> HostedPlugin::instance;
} // namespace

TEST_F (HostedPlugin, AnnouncesItsIdentity)
{
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (description->name, "Orlavi Suvel");
    EXPECT_EQ (description->manufacturerName, "Orlavi");
    EXPECT_EQ (description->version, "0.2.0");
    EXPECT_EQ (description->category, "Fx|Distortion");
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (instance->getName(), "Orlavi Suvel");
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
}

TEST_F (HostedPlugin, PublishesTheHostParametersInRegistryOrder)
{
    ASSERT_NE (instance, nullptr);
    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), hostEntryCount());

    const auto entries = registryEntries();
    ASSERT_TRUE (entries.isArray());

    int next = 0;
    for (const auto& entry : *entries.getArray())
    {
        if (entry["scope"].toString() != "P")
            continue;

        auto* parameter = parameters[next++];
        const auto [normalised, text] = expectedDefault (entry);
        SCOPED_TRACE (entry["id"].toString().toStdString());

        EXPECT_TRUE (parameter->getName (128) == entry["label"].toString()
                     || parameter->getName (128).endsWith (" " + entry["label"].toString()))
            << parameter->getName (128);
        EXPECT_NEAR (parameter->getDefaultValue(), normalised, 1.0e-4f);
        EXPECT_NEAR (parameter->getValue(), normalised, 1.0e-4f);
        EXPECT_EQ (parameter->getText (normalised, 128), text);
    }
}

TEST_F (HostedPlugin, NamesEveryParameterApartInGroupsBySectionWithItsFormerIds)
{
    ASSERT_NE (instance, nullptr);
    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), hostEntryCount());

    // The ids a saved project's automation refers to, as the build before section names published them.
    juce::StringArray formerIds;
    formerIds.addLines (juce::File (SUVEL_TESTS_SOURCE "/host/vst3-parameter-ids.txt").loadFileAsString());
    formerIds.removeEmptyStrings();
    ASSERT_EQ (formerIds.size(), parameters.size());

    std::set<juce::String> names;
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[i]);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), formerIds[i]) << i;
        EXPECT_TRUE (names.insert (parameters[i]->getName (128)).second) << parameters[i]->getName (128);
    }

    for (const auto& [index, name] : std::initializer_list<std::pair<int, const char*>> {
             { 9, "Input Low Cut" }, { 28, "Cab Low Cut" }, { 35, "Chorus Mix" }, { 47, "Delay Ducking" },
             { 53, "Reverb Mix" }, { 62, "Mod Stereo Width" }, { 67, "Output Stereo Width" }, { 13, "Gain" } })
        EXPECT_EQ (parameters[index]->getName (128), name);

    // Units by section, in the registry's order; the host builds its groups from them.
    const std::vector<std::pair<juce::String, int>> expectedGroups {
        { "Input", 12 }, { "Amplifier", 10 }, { "Cabinet", 10 }, { "Chorus", 6 }, { "Delay", 10 },
        { "Reverb", 9 },  { "Modulation", 9 }, { "Output", 9 },   { "Global", 2 },
    };
    const auto groups = instance->getParameterTree().getSubgroups (false);
    ASSERT_EQ ((size_t) groups.size(), expectedGroups.size());
    EXPECT_TRUE (instance->getParameterTree().getParameters (false).isEmpty());

    int next = 0;
    for (size_t g = 0; g < expectedGroups.size(); ++g)
    {
        EXPECT_EQ (groups[(int) g]->getName(), expectedGroups[g].first);
        const auto inGroup = groups[(int) g]->getParameters (true);
        ASSERT_EQ (inGroup.size(), expectedGroups[g].second) << expectedGroups[g].first;

        for (auto* parameter : inGroup)
            EXPECT_EQ (parameter, parameters[next++]) << "the groups keep the order";
    }
}

TEST_F (HostedPlugin, ProcessesABlock)
{
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    double energy = 0.0;

    for (int block = 0; block < 20; ++block)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto x = 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * (block * 512 + i) / 48000.0);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }

        instance->processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto y = buffer.getSample (c, i);
                ASSERT_TRUE (std::isfinite (y));
                energy += (double) y * y;
            }
    }

    EXPECT_GT (energy, 0.0);
    instance->releaseResources();
}

TEST_F (HostedPlugin, StateFromOneInstanceRestoresAnother)
{
    ASSERT_NE (instance, nullptr);
    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), hostEntryCount());

    // Move every host parameter away from its default: switches and choices to the other end,
    // continuous ones to 30 % or 70 % of their range.
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* parameter = parameters[i];
        const auto steps = parameter->getNumSteps();
        const auto target = parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (steps > 1 && steps < 1000 ? target : 0.3f + 0.4f * target);
        parameter->endChangeGesture();
    }

    // The plug-in snaps every value to its step, so compare what the host shows.
    std::vector<float> expected;
    juce::StringArray expectedText;
    for (auto* parameter : parameters)
    {
        expected.push_back (parameter->getValue());
        expectedText.add (parameter->getText (parameter->getValue(), 64));
    }

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);

    juce::VST3PluginFormat format;
    juce::String error;
    auto second = format.createInstanceFromDescription (*description, 48000.0, 512, error);
    ASSERT_NE (second, nullptr) << error;

    second->setStateInformation (state.getData(), (int) state.getSize());

    const auto& restored = second->getParameters();
    ASSERT_EQ (restored.size(), parameters.size());

    int differing = 0;
    for (int i = 0; i < restored.size(); ++i)
    {
        EXPECT_EQ (restored[i]->getText (restored[i]->getValue(), 64), expectedText[i]) << restored[i]->getName (64);
        EXPECT_NEAR (restored[i]->getValue(), expected[(size_t) i], 0.01f) << restored[i]->getName (64);
        differing += std::abs (expected[(size_t) i] - restored[i]->getDefaultValue()) > 1.0e-4f ? 1 : 0;
    }

    EXPECT_GT (differing, 70); // the round trip really carried moved values
}

int main (int argc, char** argv)
{
    return suvel::test::runTestsInPrivateHome (argc, argv, "suvel-host-home-");
}
