// Loads the built LV2 bundle through the framework's own LV2 hosting (lilv), installed by copying it
// into a private LV2 folder, and holds it against the VST3 bundle of the same build.

#include "../support/TestFolders.h"
#include "BuildPaths.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#if SUVEL_HAS_LV2

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    /** A guitar DI stand-in: plucked strings (Karplus-Strong) of a few notes, some overlapping,
        at a DI's level, the same on both sides. */
    juce::AudioBuffer<float> pluckedStrings (int numSamples)
    {
        juce::AudioBuffer<float> signal (2, numSamples);
        signal.clear();
        juce::Random random (25);
        const double notes[] { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 };

        for (int n = 0; n < 8; ++n)
        {
            const int start = n * numSamples / 9;
            const int period = (int) std::lround (rate / notes[n % 6]);
            std::vector<float> line ((size_t) period);
            for (auto& x : line)
                x = 0.3f * (random.nextFloat() * 2.0f - 1.0f);

            for (int i = start, k = 0; i < numSamples; ++i, ++k)
            {
                auto& current = line[(size_t) (k % period)];
                const auto next = line[(size_t) ((k + 1) % period)];
                signal.addSample (0, i, current);
                current = 0.4985f * (current + next);
            }
        }

        signal.copyFrom (1, 0, signal, 0, 0, numSamples);
        return signal;
    }

    /** The whole signal through a fresh instance, in blocks, followed by silence for its latency.
        setUp runs once the instance is prepared (the framework's LV2 host drops earlier changes). */
    juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input, int& latency,
                                     const std::function<void()>& setUp = {})
    {
        instance.prepareToPlay (rate, blockSize);
        if (setUp)
            setUp();
        juce::AudioBuffer<float> output (2, input.getNumSamples() + 4096);
        output.clear();
        output.copyFrom (0, 0, input, 0, 0, input.getNumSamples());
        output.copyFrom (1, 0, input, 1, 0, input.getNumSamples());
        juce::MidiBuffer midi;

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, output.getNumSamples() - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, n);
            instance.processBlock (block, midi);
        }

        latency = instance.getLatencySamples();
        instance.releaseResources();
        return output;
    }

    class HostedLv2 : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            home = suvel::test::usePrivateHome ("suvel-lv2-host-");
            const auto folder = home.getChildFile ("lv2-plugins");
            ASSERT_TRUE (folder.createDirectory());
            ASSERT_TRUE (juce::File (suvel::buildPaths::lv2Bundle).copyDirectoryTo (folder.getChildFile ("OrlaviSuvel.lv2")));

            lv2Format = std::make_unique<juce::LV2PluginFormat>();
            lv2Format->searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), false, false);
            juce::OwnedArray<juce::PluginDescription> types;
            lv2Format->findAllTypesForFile (types, SUVEL_LV2_URI);
            ASSERT_EQ (types.size(), 1) << "bundle: " << suvel::buildPaths::lv2Bundle;
            lv2Description = std::make_unique<juce::PluginDescription> (*types[0]);

            juce::VST3PluginFormat vst3;
            types.clear();
            vst3.findAllTypesForFile (types, juce::File (suvel::buildPaths::vst3Binary).getParentDirectory().getParentDirectory()
                                                  .getParentDirectory().getFullPathName());
            ASSERT_EQ (types.size(), 1);
            vst3Description = std::make_unique<juce::PluginDescription> (*types[0]);
        }

        static void TearDownTestSuite()
        {
            lv2Format.reset();
            home.deleteRecursively();
        }

        static std::unique_ptr<juce::AudioPluginInstance> makeLv2()
        {
            juce::String error;
            auto instance = lv2Format->createInstanceFromDescription (*lv2Description, rate, blockSize, error);
            EXPECT_NE (instance, nullptr) << error;
            return instance;
        }

        static std::unique_ptr<juce::AudioPluginInstance> makeVst3()
        {
            juce::VST3PluginFormat format;
            juce::String error;
            auto instance = format.createInstanceFromDescription (*vst3Description, rate, blockSize, error);
            EXPECT_NE (instance, nullptr) << error;
            return instance;
        }

        static juce::File home;
        static std::unique_ptr<juce::LV2PluginFormat> lv2Format;
        static std::unique_ptr<juce::PluginDescription> lv2Description, vst3Description;
    };

    juce::File HostedLv2::home;
    std::unique_ptr<juce::LV2PluginFormat> HostedLv2::lv2Format;
    std::unique_ptr<juce::PluginDescription> HostedLv2::lv2Description;
    std::unique_ptr<juce::PluginDescription> HostedLv2::vst3Description;
} // namespace

TEST_F (HostedLv2, DeclaresTheVst3sHostParametersInTheSameOrder)
{
    // The bundle declares every host parameter as an LV2 parameter the host may write, in the
    // plug-in's order (a host such as the framework's own may list them otherwise).
    const auto turtle = juce::File (suvel::buildPaths::lv2Bundle).getChildFile ("dsp.ttl").loadFileAsString();
    const auto writable = turtle.fromFirstOccurrenceOf ("patch:writable", false, false).upToFirstOccurrenceOf (";", false, false);
    juce::StringArray symbols;
    symbols.addTokens (writable.removeCharacters (",\t\r\n"), " ", "");
    symbols.removeEmptyStrings();

    auto vst3 = makeVst3();
    ASSERT_NE (vst3, nullptr);
    // The VST3's automatable parameters: its stand-ins for MIDI controllers are not the plug-in's own.
    juce::Array<juce::AudioProcessorParameter*> parameters;
    for (auto* parameter : vst3->getParameters())
        if (parameter->isAutomatable())
            parameters.add (parameter);
    ASSERT_EQ (parameters.size(), 77);
    ASSERT_EQ (symbols.size(), parameters.size());

    for (int i = 0; i < symbols.size(); ++i)
    {
        SCOPED_TRACE (symbols[i].toStdString());
        const auto description = turtle.fromFirstOccurrenceOf ("\n" + symbols[i] + "\n", false, false).upToFirstOccurrenceOf (" .\n", false, false);
        const auto label = description.fromFirstOccurrenceOf ("rdfs:label \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
        EXPECT_EQ (label, parameters[i]->getName (128));
    }

    auto lv2 = makeLv2();
    ASSERT_NE (lv2, nullptr);
    EXPECT_EQ (lv2->getName(), "Orlavi Suvel");
}

TEST_F (HostedLv2, DeclaresTheProjectsVersion)
{
    // The release a host shows, and the minor and micro version by which it picks the newer of two bundles.
    const auto turtle = juce::File (suvel::buildPaths::lv2Bundle).getChildFile ("dsp.ttl").loadFileAsString();
    const juce::String version (suvel::buildPaths::projectVersion);
    const auto parts = juce::StringArray::fromTokens (version, ".", "");
    ASSERT_EQ (parts.size(), 3);
    EXPECT_TRUE (turtle.contains ("doap:revision \"" + version + "\"")) << turtle;
    EXPECT_TRUE (turtle.contains ("lv2:minorVersion " + parts[1] + " ;"));
    EXPECT_TRUE (turtle.contains ("lv2:microVersion " + parts[2] + " ;"));
}

TEST_F (HostedLv2, ReportsItsLatencyThroughItsPort)
{
    auto lv2 = makeLv2();
    ASSERT_NE (lv2, nullptr);
    int latency = -1;
    render (*lv2, pluckedStrings (4 * blockSize), latency);
    EXPECT_EQ (latency, 115);
}

TEST_F (HostedLv2, RendersWhatTheVst3RendersAfterTheReportedLatency)
{
    auto lv2 = makeLv2();
    auto vst3 = makeVst3();
    ASSERT_TRUE (lv2 != nullptr && vst3 != nullptr);

    // Default settings on both. (The framework's LV2 host does not hand this plug-in its parameter
    // changes; Ardour, which does, is the host of the tests with other settings.)
    const auto input = pluckedStrings ((int) rate * 3);
    int lv2Latency = -1, vst3Latency = -1;
    const auto fromLv2 = render (*lv2, input, lv2Latency);
    const auto fromVst3 = render (*vst3, input, vst3Latency);
    ASSERT_EQ (lv2Latency, vst3Latency);

    double signal = 0.0, difference = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const double a = fromVst3.getSample (c, i + vst3Latency), b = fromLv2.getSample (c, i + lv2Latency);
            signal += a * a;
            difference += (a - b) * (a - b);
        }

    ASSERT_GT (signal, 1.0e-3);
    const auto level = difference > 0.0 ? 10.0 * std::log10 (difference / signal) : -400.0;
    std::cout << "LV2 against VST3: difference " << level << " dB relative to the signal\n";
    EXPECT_LE (level, -120.0);
}

#endif
