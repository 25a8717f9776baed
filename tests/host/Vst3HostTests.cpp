// Loads the built VST3 bundle through the framework's own VST3 hosting, as a host would.

#include "../support/TestFolders.h"
#include "../support/ChildRun.h"
#include "BuildPaths.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace
{
    /** What the framework's host is given: the bundle folder, the module file
        <name>.vst3/Contents/<architecture>/<name>.so two levels up; on Windows, where this version
        of the framework's host opens only module files, the module <name>.vst3 inside the bundle. */
    juce::String bundlePath()
    {
       #if JUCE_WINDOWS
        return juce::File (suvel::buildPaths::vst3Binary).getFullPathName();
       #else
        return juce::File (suvel::buildPaths::vst3Binary).getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName();
       #endif
    }

    juce::var registryEntries()
    {
        return juce::JSON::parse (juce::File (suvel::buildPaths::registryJson))["parameters"];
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

    /** The parameters a host can automate: the plug-in's own. The framework adds stand-ins for the
        MIDI controllers of every channel, which no host can automate. */
    juce::Array<juce::AudioProcessorParameter*> automatable (const juce::AudioPluginInstance& plugin)
    {
        juce::Array<juce::AudioProcessorParameter*> result;
        for (auto* parameter : plugin.getParameters())
            if (parameter->isAutomatable())
                result.add (parameter);
        return result;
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
    EXPECT_EQ (description->version, suvel::buildPaths::projectVersion);
    EXPECT_EQ (description->category, "Fx|Distortion");
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (instance->getName(), "Orlavi Suvel");
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
}

TEST_F (HostedPlugin, PublishesTheHostParametersInRegistryOrder)
{
    ASSERT_NE (instance, nullptr);
    const auto parameters = automatable (*instance);
    ASSERT_EQ (parameters.size(), hostEntryCount());

    // Besides them, only the framework's MIDI controller stand-ins: 130 controllers on 16 channels.
    EXPECT_EQ (instance->getParameters().size(), hostEntryCount() + 16 * 130);
    for (int i = 0; i < instance->getParameters().size(); ++i)
        EXPECT_EQ (instance->getParameters()[i]->isAutomatable(), i < hostEntryCount()) << i;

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
    const auto parameters = automatable (*instance);
    ASSERT_EQ (parameters.size(), hostEntryCount());

    // The ids a saved project's automation refers to, as the build before section names published them.
    juce::StringArray formerIds;
    formerIds.addLines (juce::File (suvel::buildPaths::testsSource).getChildFile ("host/vst3-parameter-ids.txt").loadFileAsString());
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
    for (auto* outside : instance->getParameterTree().getParameters (false))
        EXPECT_FALSE (outside->isAutomatable()) << "only the MIDI controller stand-ins sit outside the groups";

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

TEST_F (HostedPlugin, ReportsItsLatencyWhenTheHostAsksOnPreparing)
{
    // The framework's host reads the latency after setupProcessing and before setActive; it must
    // already be the figure of the rate, not 0 until a later change notice arrives.
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    EXPECT_EQ (instance->getLatencySamples(), 115);
    instance->releaseResources();
}

namespace
{
    /** Every notice a hosted plug-in sends its host: a restart of the component (latency, parameter
        values or titles) or a request to be saved. */
    struct NoticeRecorder : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            notices.add (juce::String ("latency ") + (details.latencyChanged ? "1" : "0")
                         + ", program " + (details.programChanged ? "1" : "0")
                         + ", parameter info " + (details.parameterInfoChanged ? "1" : "0")
                         + ", state " + (details.nonParameterStateChanged ? "1" : "0"));
        }

        juce::StringArray notices;
    };
}

TEST_F (HostedPlugin, AsksItsHostForNothingOnceLoaded)
{
    // A host that reads the latency on activation must never be told later, at a moment the
    // plug-in's own message thread picks, that something changed: through a state restore, the
    // switch to offline rendering a host makes before an export, and the first blocks, the plug-in
    // stays as the host first read it.
    ASSERT_NE (instance, nullptr);
    juce::MemoryBlock state;
    instance->getStateInformation (state);

    juce::VST3PluginFormat format;
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*description, 48000.0, 1024, error);
    ASSERT_NE (plugin, nullptr) << error;

    plugin->prepareToPlay (48000.0, 1024);
    EXPECT_EQ (plugin->getLatencySamples(), 115);

    // Notices reach the host through the message loop.
    const auto deliverNotices = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (300); };

    NoticeRecorder recorder;
    plugin->addListener (&recorder);
    deliverNotices();

    // The framework's answer to the host's own restore, given on the host's call, is no late notice.
    plugin->removeListener (&recorder);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    plugin->addListener (&recorder);

    plugin->releaseResources();
    plugin->setNonRealtime (true);
    plugin->prepareToPlay (48000.0, 1024);

    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;
    for (const int length : { 653, 115, 256, 1024, 1024 })
    {
        buffer.clear();
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, length);
        plugin->processBlock (block, midi);
    }

    deliverNotices();
    plugin->releaseResources();
    deliverNotices();
    plugin->removeListener (&recorder);

    EXPECT_EQ (plugin->getLatencySamples(), 115);
    EXPECT_TRUE (recorder.notices.isEmpty()) << recorder.notices.joinIntoString ("; ");
}

TEST_F (HostedPlugin, StateFromOneInstanceRestoresAnother)
{
    ASSERT_NE (instance, nullptr);
    const auto parameters = automatable (*instance);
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

    const auto restored = automatable (*second);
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

namespace
{
    /** The plug-in's own state block, out of the framework host's wrapping of it. */
    std::unique_ptr<juce::XmlElement> pluginState (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock block;
        plugin.getStateInformation (block);
        const auto outer = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        auto* component = outer != nullptr ? outer->getChildByName ("IComponent") : nullptr;
        if (component == nullptr)
            return {};

        juce::MemoryBlock inner;
        inner.fromBase64Encoding (component->getAllSubText());
        return juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int) inner.getSize());
    }

    /** A host parameter's plain value as the plug-in's state block holds it, or NaN. */
    double stateValue (juce::AudioPluginInstance& plugin, const juce::String& id)
    {
        if (const auto state = pluginState (plugin))
            if (auto* parameters = state->getChildByName ("SuvelParameters"))
                for (auto* parameter : parameters->getChildWithTagNameIterator ("PARAM"))
                    if (parameter->getStringAttribute ("id") == id)
                        return parameter->getDoubleAttribute ("value");

        return std::nan ("");
    }

    /** Renders host blocks with these MIDI messages in the first, then empty ones, until `done`
        holds (the plug-in's own message thread carries out program changes) or two seconds pass. */
    bool playMidiUntil (juce::AudioPluginInstance& plugin, const std::vector<juce::MidiMessage>& messages,
                        const std::function<bool()>& done)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (const auto& m : messages)
            midi.addEvent (m, 0);

        for (int block = 0; block < 200; ++block)
        {
            buffer.clear();
            plugin.processBlock (buffer, midi);
            midi.clear();

            if (done())
                return true;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        return false;
    }
} // namespace

TEST (HostedPluginMidi, AHostsControllersAndProgramChangesReachThePlugIn)
{
    // A foot controller's mapping as the machine keeps it: amp.gain on CC 20 of channel 1.
    const auto library = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("QUOR").getChildFile ("Suvel");
    const auto mappings = library.getChildFile ("MidiMappings.json");
    ASSERT_TRUE (library.createDirectory().wasOk());
    ASSERT_TRUE (mappings.replaceWithText (R"({ "schemaVersion": 1, "listenChannel": 0, "programList": "",
        "mappings": [ { "control": "amp.gain", "cc": 20, "channel": 1 } ] })"));

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundlePath());
    ASSERT_EQ (types.size(), 1);
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*types[0], 48000.0, 256, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (48000.0, 256);

    // The host hands the controllers over through the plug-in's MIDI mapping; they reach the
    // mapping the library holds and move the parameter over its whole range. (This host keeps its
    // own view of a value the plug-in changes until its next edit: the plug-in's state tells.)
    auto& p = *plugin;
    EXPECT_TRUE (playMidiUntil (p, { juce::MidiMessage::controllerEvent (1, 20, 127) }, [&p] { return stateValue (p, "amp.gain") == 10.0; }))
        << stateValue (p, "amp.gain");
    EXPECT_TRUE (playMidiUntil (p, { juce::MidiMessage::controllerEvent (1, 20, 0) }, [&p] { return stateValue (p, "amp.gain") == 0.0; }))
        << stateValue (p, "amp.gain");

    // Program 6 (counting from 0) of "All presets" loads the seventh factory preset.
    const auto presets = juce::JSON::parse (juce::File (suvel::buildPaths::factoryPresetsJson))["presets"];
    const auto values = presets[6]["parameters"];
    ASSERT_TRUE (values.isObject());
    const char* const checked[] = { "amp.gain", "amp.bass", "amp.treble", "reverb.mix", "delay.mix" };

    const auto matchesPreset = [&]
    {
        const auto state = pluginState (p);
        if (state == nullptr || state->getStringAttribute ("presetName") != presets[6]["name"].toString())
            return false;
        for (const auto* id : checked)
            if (std::abs (stateValue (p, id) - (double) values[id]) > 1.0e-3)
                return false;
        return true;
    };

    ASSERT_FALSE (matchesPreset()) << "the preset differs from the sound before";
    EXPECT_TRUE (playMidiUntil (*plugin, { juce::MidiMessage::programChange (1, 6) }, matchesPreset));

    plugin->releaseResources();
    plugin.reset();
    mappings.deleteFile();
}

namespace
{
    /** A 32-bit float WAV file of the channels, written by hand: this program has no audio formats. */
    void writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, int rate)
    {
        juce::MemoryOutputStream out;
        const auto channels = (juce::uint16) audio.getNumChannels();
        const auto dataBytes = (juce::uint32) (audio.getNumSamples() * channels * 4);
        out.write ("RIFF", 4); out.writeInt ((int) (36 + dataBytes)); out.write ("WAVE", 4);
        out.write ("fmt ", 4); out.writeInt (16); out.writeShort (3); out.writeShort ((short) channels);
        out.writeInt (rate); out.writeInt (rate * channels * 4); out.writeShort ((short) (channels * 4)); out.writeShort (32);
        out.write ("data", 4); out.writeInt ((int) dataBytes);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int c = 0; c < channels; ++c)
                out.writeFloat (audio.getSample (c, i));
        ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
    }

    /** The samples of a 32-bit float stereo WAV file's data chunk. */
    juce::AudioBuffer<float> readFloatWav (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        juce::MemoryInputStream in (bytes, false);
        in.skipNextBytes (12);

        while (! in.isExhausted())
        {
            char id[5] {};
            in.read (id, 4);
            const auto size = (juce::uint32) in.readInt();

            if (juce::String (id) == "data")
            {
                juce::AudioBuffer<float> audio (2, (int) (size / 8));
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    for (int c = 0; c < 2; ++c)
                        audio.setSample (c, i, in.readFloat());
                return audio;
            }

            in.skipNextBytes ((juce::int64) (size + (size & 1)));
        }

        return {};
    }

    /** Runs the built command to its end. */
    std::pair<int, juce::String> runRenderCommand (const juce::StringArray& arguments)
    {
        juce::StringArray command { suvel::buildPaths::renderCommand };
        command.addArray (arguments);
        auto run = suvel::test::runToEnd (command, 60000);

        if (run.exitCode != 0 && run.output.isEmpty())
            run.output = "no output from " + command[0];

        return { run.exitCode, run.output };
    }

    /** The plug-in's own state block inside the host's state, changed by `edit`, given back. */
    void editPluginState (juce::AudioPluginInstance& plugin, const std::function<void (juce::XmlElement&)>& edit)
    {
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);
        auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        ASSERT_NE (wrapper, nullptr);
        auto* component = wrapper->getChildByName ("IComponent");
        ASSERT_NE (component, nullptr);

        juce::MemoryBlock block;
        ASSERT_TRUE (block.fromBase64Encoding (component->getAllSubText()));
        auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (state, nullptr);
        edit (*state);

        juce::MemoryBlock edited;
        juce::AudioProcessor::copyXmlToBinary (*state, edited);
        component->deleteAllTextElements();
        component->addTextElement (edited.toBase64Encoding());

        juce::MemoryBlock newHostState;
        juce::AudioProcessor::copyXmlToBinary (*wrapper, newHostState);
        plugin.setStateInformation (newHostState.getData(), (int) newHostState.getSize());
    }
} // namespace

// The command-line renderer plays what the plug-in plays: the same preset and parameter, given to
// the plug-in through its state, render the same samples, once the plug-in's latency is taken off.
TEST_F (HostedPlugin, TheRenderCommandPlaysWhatThePluginPlays)
{
    ASSERT_NE (instance, nullptr);
    constexpr int rate = 48000, blockSize = 128;
    const juce::String presetName = "Suvel Red Desert Solo";
    const std::vector<std::pair<juce::String, double>> settings { { "amp.gain", 7.5 }, { "cab.model", 2.0 }, { "delay.enabled", 1.0 } };

    const struct Scratch
    {
        ~Scratch() { folder.deleteRecursively(); }
        const juce::File& getFile() const { return folder; }
        juce::File folder = suvel::test::makeUniqueFolder ("suvel-host-render-");
    } scratch;
    const auto library = scratch.getFile().getChildFile ("library");
    ASSERT_TRUE (library.createDirectory().wasOk());

    // A mono input of half a second: a decaying chord.
    juce::AudioBuffer<float> input (1, rate / 2);
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const double t = (double) i / rate;
        double x = 0.0;
        for (double f : { 110.0, 164.8, 220.0, 277.2 })
            x += std::sin (2.0 * juce::MathConstants<double>::pi * f * t) * std::exp (-3.0 * t);
        input.setSample (0, i, (float) (0.2 * x));
    }

    const auto inputFile = scratch.getFile().getChildFile ("input.wav");
    const auto outputFile = scratch.getFile().getChildFile ("output.wav");
    writeFloatWav (inputFile, input, rate);

    juce::StringArray arguments { "--library", library.getFullPathName(), "-q", "-p", presetName, "--tail", "0.5",
                                  "--bits", "32f", "--block", juce::String (blockSize), "-o", outputFile.getFullPathName() };
    for (const auto& [id, value] : settings)
        arguments.addArray ({ "--set", id + "=" + juce::String (value) });
    arguments.add (inputFile.getFullPathName());

    const auto [exitCode, messages] = runRenderCommand (arguments);
    ASSERT_EQ (exitCode, 0) << messages;
    const auto rendered = readFloatWav (outputFile);
    ASSERT_EQ (rendered.getNumSamples(), input.getNumSamples() + rate / 2);

    // The plug-in: the preset's values (as loading a preset sets them) and the settings, through its state.
    juce::var preset;
    const auto factoryPresets = juce::JSON::parse (juce::File (suvel::buildPaths::factoryPresetsJson))["presets"];
    ASSERT_TRUE (factoryPresets.isArray());
    for (const auto& candidate : *factoryPresets.getArray())
        if (candidate["name"].toString() == presetName)
            preset = candidate;
    ASSERT_TRUE (preset.isObject());

    std::map<juce::String, juce::String> scopes;
    const auto entries = registryEntries();
    for (const auto& entry : *entries.getArray())
        scopes[entry["id"].toString()] = entry["scope"].toString();

    std::vector<std::pair<juce::String, double>> values;
    for (const auto& property : preset["parameters"].getDynamicObject()->getProperties())
    {
        const auto id = property.name.toString();
        if (id != "global.bypass" && id != "tempo.bpm" && scopes[id] != "I")
            values.emplace_back (id, (double) property.value);
    }
    values.emplace_back ("visual.ampVariant", (double) preset["visualVariant"]);
    values.insert (values.end(), settings.begin(), settings.end());

    juce::VST3PluginFormat format;
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*description, rate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;

    editPluginState (*plugin, [&] (juce::XmlElement& state)
    {
        for (const auto& [id, value] : values)
        {
            if (scopes[id] != "P")
            {
                state.getChildByName ("Instance")->setAttribute (id.replaceCharacter ('.', '_'), value);
                continue;
            }

            for (auto* parameters : state.getChildIterator())
                for (auto* parameter : parameters->getChildIterator())
                    if (parameter->getStringAttribute ("id") == id)
                        parameter->setAttribute ("value", value);
        }
    });

    plugin->prepareToPlay (rate, blockSize);
    // The plug-in tells its host of the latency through the message loop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    const int latency = plugin->getLatencySamples();
    const int length = rendered.getNumSamples() + latency;
    juce::AudioBuffer<float> played (2, length);
    played.clear();
    for (int c = 0; c < 2; ++c)
        played.copyFrom (c, 0, input, 0, 0, input.getNumSamples());

    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += blockSize)
    {
        juce::AudioBuffer<float> block (played.getArrayOfWritePointers(), 2, start, std::min (blockSize, length - start));
        plugin->processBlock (block, midi);
    }
    plugin->releaseResources();

    int differing = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < rendered.getNumSamples(); ++i)
            differing += rendered.getSample (c, i) != played.getSample (c, i + latency) ? 1 : 0;

    EXPECT_GT (latency, 0);
    EXPECT_GT (rendered.getMagnitude (0, rendered.getNumSamples()), 0.05f);
    EXPECT_EQ (differing, 0) << "of " << 2 * rendered.getNumSamples() << " samples";
}

// An impulse response given to the plug-in through its state plays as the render command plays the
// same file given with --ir: the state carries the file itself.
TEST_F (HostedPlugin, AnImpulseResponseInTheStatePlaysAsTheRenderCommandPlaysIt)
{
    ASSERT_NE (instance, nullptr);
    constexpr int rate = 48000, blockSize = 128;

    const struct Scratch
    {
        ~Scratch() { folder.deleteRecursively(); }
        const juce::File& getFile() const { return folder; }
        juce::File folder = suvel::test::makeUniqueFolder ("suvel-host-ir-");
    } scratch;
    const auto library = scratch.getFile().getChildFile ("library");
    ASSERT_TRUE (library.createDirectory().wasOk());

    juce::AudioBuffer<float> input (1, rate / 4), response (2, rate / 10);
    juce::Random random (5);
    for (int i = 0; i < input.getNumSamples(); ++i)
        input.setSample (0, i, (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 147.0 * i / rate) * std::exp (-4.0 * i / rate)));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < response.getNumSamples(); ++i)
            response.setSample (c, i, (random.nextFloat() - 0.5f) * (float) std::exp (-i / 700.0));

    const auto inputFile = scratch.getFile().getChildFile ("input.wav");
    const auto responseFile = scratch.getFile().getChildFile ("Test Cab.wav");
    const auto outputFile = scratch.getFile().getChildFile ("output.wav");
    writeFloatWav (inputFile, input, rate);
    writeFloatWav (responseFile, response, rate);

    const auto [exitCode, messages] = runRenderCommand ({ "--library", library.getFullPathName(), "-q", "--ir", responseFile.getFullPathName(),
                                                          "--tail", "0.3", "--bits", "32f", "--block", juce::String (blockSize),
                                                          "-o", outputFile.getFullPathName(), inputFile.getFullPathName() });
    ASSERT_EQ (exitCode, 0) << messages;
    const auto rendered = readFloatWav (outputFile);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (responseFile.loadFileAsData (bytes));
    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream zip (compressed);
        zip.write (bytes.getData(), bytes.getSize());
    }

    juce::VST3PluginFormat format;
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*description, rate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;

    editPluginState (*plugin, [&] (juce::XmlElement& state)
    {
        state.getChildByName ("Instance")->setAttribute ("cab_model", 3.0);
        auto* slot = state.createNewChildElement ("CabinetIRs")->createNewChildElement ("CabinetIR");
        slot->setAttribute ("slot", 0);
        slot->setAttribute ("file", responseFile.getFileName());
        slot->setAttribute ("data", juce::Base64::toBase64 (compressed.getData(), compressed.getDataSize()));
    });

    plugin->prepareToPlay (rate, blockSize);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    const int latency = plugin->getLatencySamples();
    const int length = rendered.getNumSamples() + latency;
    juce::AudioBuffer<float> played (2, length);
    played.clear();
    for (int c = 0; c < 2; ++c)
        played.copyFrom (c, 0, input, 0, 0, input.getNumSamples());

    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += blockSize)
    {
        juce::AudioBuffer<float> block (played.getArrayOfWritePointers(), 2, start, std::min (blockSize, length - start));
        plugin->processBlock (block, midi);
    }

    plugin->releaseResources();

    int differing = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < rendered.getNumSamples(); ++i)
            differing += rendered.getSample (c, i) != played.getSample (c, i + latency) ? 1 : 0;

    EXPECT_GT (rendered.getMagnitude (0, rendered.getNumSamples()), 0.01f);
    EXPECT_EQ (differing, 0) << "of " << 2 * rendered.getNumSamples() << " samples";
}

int main (int argc, char** argv)
{
    return suvel::test::runTestsInPrivateHome (argc, argv, "suvel-host-home-");
}
