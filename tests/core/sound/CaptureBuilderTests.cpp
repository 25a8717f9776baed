#include "CaptureFiles.h"
#include "MessageLoop.h"
#include "TestSupport.h"
#include "WhiteNoise.h"
#include "core/sound/CaptureBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>

// Captures are built and pre-warmed on a worker: what played goes on meanwhile, the last choice
// wins, states keep the capture chosen, and offline renders wait for it.

namespace
{
using namespace suvel;

juce::File captureFile (const char* name) { return test::sharedCapture (name); }

std::shared_ptr<const LoadedCapture> readCapture (const char* name)
{
    juce::String problem;
    return LoadedCapture::read (captureFile (name), problem);
}

/** Holds the worker's builds at their start until opened; counts the starts. The waits give up
    after a minute, a hang guard, not a measure. */
class BuildGate
{
public:
    void enter()
    {
        std::unique_lock<std::mutex> lock (mutex);
        ++started;
        changed.notify_all();
        changed.wait_for (lock, std::chrono::minutes (1), [this] { return opened; });
    }

    bool waitForStarts (int count)
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, std::chrono::minutes (1), [&] { return started >= count; });
    }

    void open()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            opened = true;
        }
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    bool opened = false;
};

/** A builder whose hand-overs are recorded by the latency each set adds (a capture resampled
    from 48 kHz to 44.1 kHz adds some, one at its own rate none). */
struct RecordingBuilder
{
    std::mutex mutex;
    std::vector<int> handedLatencies;
    std::vector<juce::String> endings;
    BuildGate gate;
    std::unique_ptr<CaptureBuilder> builder = std::make_unique<CaptureBuilder> (CaptureBuilder::Callbacks {
        [this] (std::unique_ptr<CapturePlayers> players)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            handedLatencies.push_back (players->getAddedLatency());
        },
        [this] (const juce::String& problem, const CaptureChoice&)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            endings.push_back (problem);
        } });

    RecordingBuilder() { builder->setBuildStartedCallback ([this] { gate.enter(); }); }

    static CaptureBuild at (double rate)
    {
        CaptureBuild build;
        build.choice.capture = readCapture ("wavenet");
        build.choice.playCapture = true;
        build.sessionRate = rate;
        return build;
    }
};

struct CaptureBuilderTest : ::testing::Test
{
    void SetUp() override
    {
        if (! captureFile ("wavenet").existsAsFile())
            GTEST_SKIP() << "no shared captures";
    }
};

// A build running when a newer request comes is thrown away when it ends; only the last is
// handed over, once.
TEST_F (CaptureBuilderTest, OnlyTheLastRequestIsHandedOver)
{
    RecordingBuilder recording;
    recording.builder->request (RecordingBuilder::at (44100.0));
    ASSERT_TRUE (recording.gate.waitForStarts (1));
    recording.builder->request (RecordingBuilder::at (44100.0));
    recording.builder->request (RecordingBuilder::at (48000.0));
    EXPECT_TRUE (recording.builder->isBusy());

    recording.gate.open();
    recording.builder->finish();
    EXPECT_FALSE (recording.builder->isBusy());
    recording.builder.reset();

    EXPECT_EQ (recording.handedLatencies, std::vector<int> { 0 });
    EXPECT_EQ (recording.endings, std::vector<juce::String> { juce::String() });
}

// Whatever outdates a running build (a set handed over at once, a cancel, the builder's end)
// keeps it from ever being handed over.
TEST_F (CaptureBuilderTest, AnOutdatedBuildIsNeverHandedOver)
{
    struct Case { const char* name; std::function<void (CaptureBuilder&)> outdate; std::vector<int> handed; bool finish; };
    const Case cases[] = {
        { "a set handed over at once", [] (CaptureBuilder& b) { b.handOverNow (std::make_unique<CapturePlayers>()); }, { 0 }, true },
        { "cancelled", [] (CaptureBuilder& b) { b.cancel(); }, {}, true },
        { "destroyed while building", [] (CaptureBuilder&) {}, {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RecordingBuilder recording;
        recording.builder->request (RecordingBuilder::at (44100.0));
        ASSERT_TRUE (recording.gate.waitForStarts (1));
        c.outdate (*recording.builder);
        recording.gate.open();

        // Nothing is pending any more: returns at once. The destruction waits for the build.
        if (c.finish)
            recording.builder->finish();

        recording.builder.reset();
        test::runMessages (20);
        EXPECT_EQ (recording.handedLatencies, c.handed);
        EXPECT_TRUE (recording.endings.empty());
    }
}

//==============================================================================
/** A processor playing at 48 kHz whose capture worker is held: a capture chosen stays pending
    until released. */
struct PreparingCapture : ::testing::Test
{
    static constexpr int blockSize = 256;

    void SetUp() override
    {
        if (! captureFile ("wavenet").existsAsFile())
            GTEST_SKIP() << "no shared captures";

        processor = makeHeld (library);
    }

    static std::unique_ptr<SuvelProcessor> makeHeld (const test::TemporaryFolder& folder)
    {
        auto made = test::makeProcessor (folder.getFile());
        made->prepareToPlay (48000.0, blockSize);
        made->getAudioPath().getCaptureBuilder().hold (true);
        return made;
    }

    /** Lets the worker build and the message thread hand over, as in the program. */
    static void letPrepare (SuvelProcessor& p)
    {
        p.getAudioPath().getCaptureBuilder().hold (false);
        for (int i = 0; i < 3000 && p.getSound().isPreparingCapture(); ++i)
            test::runMessages (20);
        ASSERT_FALSE (p.getSound().isPreparingCapture());
    }

    /** The next blocks of one noise, the same for every processor; both output channels. */
    static std::vector<float> render (SuvelProcessor& p, int blocks, int& position)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        std::vector<float> out;

        for (int b = 0; b < blocks; ++b, ++position)
        {
            const auto noise = test::whiteNoise ((size_t) blockSize, 0.2f, (uint32_t) position + 1);
            for (int i = 0; i < blockSize; ++i)
            {
                buffer.setSample (0, i, noise[(size_t) i]);
                buffer.setSample (1, i, 0.5f * noise[(size_t) i]);
            }

            p.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            out.insert (out.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + blockSize);
        }

        return out;
    }

    static bool same (const std::vector<float>& a, const std::vector<float>& b)
    {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }

    /** A state block that plays the capture, from a processor that is then gone. */
    static juce::MemoryBlock stateWith (const char* name)
    {
        test::TemporaryFolder elsewhere;
        auto other = test::makeProcessor (elsewhere.getFile());
        EXPECT_TRUE (other->getSound().loadCapture (captureFile (name)));
        juce::MemoryBlock block;
        other->getStateInformation (block);
        return block;
    }

    static int presetNamed (SuvelProcessor& p, const juce::String& name)
    {
        const auto presets = p.getLibrary().getPresets();
        for (int i = presets.size(); --i >= 0;)
            if (presets[i]["name"].toString() == name)
                return i;
        return -1;
    }

    test::TemporaryFolder library, outside;
    std::unique_ptr<SuvelProcessor> processor;
};

// Each way a capture arrives says "Preparing capture..." until it plays, then what it says today.
TEST_F (PreparingCapture, SaysSoUntilItPlays)
{
    const auto state = stateWith ("wavenet");

    struct Case { const char* name; std::function<juce::String (SuvelProcessor&)> load; juce::String afterwards; };
    const Case cases[] = {
        { "a file", [] (SuvelProcessor& p) { return p.getSound().loadCapture (captureFile ("wavenet")).message; }, "Capture \"wavenet\" loaded" },
        { "a state", [&state] (SuvelProcessor& p)
          {
              p.setStateInformation (state.getData(), (int) state.getSize());
              return p.getLastStateRestore().message;
          }, {} },
        { "a preset", [this] (SuvelProcessor& p)
          {
              // Saved while its own capture is still pending, then loaded over another sound.
              EXPECT_TRUE (p.getSound().loadCapture (captureFile ("wavenet")));
              EXPECT_TRUE (p.getSound().savePresetFile (outside.getFile().getChildFile ("Pending.json")));
              p.getSound().clearCapture();
              return p.getSound().applyPreset (presetNamed (p, "Pending")).message;
          }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::TemporaryFolder folder;
        auto p = makeHeld (folder);

        EXPECT_EQ (c.load (*p), "Preparing capture...");
        EXPECT_EQ (p->getSound().getCaptureStatus(), "Preparing capture...");
        EXPECT_TRUE (p->getSound().isPreparingCapture());

        letPrepare (*p);
        EXPECT_EQ (p->getSound().getCaptureStatus(), c.afterwards);
    }
}

// A preset called up by a program change: the MIDI status says the same, and what became of the
// capture once it plays.
TEST_F (PreparingCapture, AProgramChangeSaysSoUntilItPlays)
{
    ASSERT_TRUE (processor->getSound().loadCapture (captureFile ("wavenet")));
    ASSERT_TRUE (processor->getSound().savePresetFile (outside.getFile().getChildFile ("Pending.json")));
    processor->getSound().clearCapture();
    const int index = presetNamed (*processor, "Pending");
    ASSERT_GE (index, 0);

    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 0, index / 128), 0);
    midi.addEvent (juce::MidiMessage::programChange (1, index % 128), 1);
    processor->processBlock (buffer, midi);
    processor->getMidiControl().handlePendingEvents();

    EXPECT_EQ (processor->getLibrary().getCurrentPreset().index, index);
    EXPECT_EQ (processor->getMidiControl().getStatusText(), "Preparing capture...");
    letPrepare (*processor);
    EXPECT_EQ (processor->getMidiControl().getStatusText(), "");
}

// Loaded from a file or a preset, a capture leaves what played playing until it is ready, then
// takes over through the crossfade.
TEST_F (PreparingCapture, WhatPlayedGoesOnUntilTheCaptureIsReady)
{
    auto reference = makeHeld (library);
    for (auto* p : { processor.get(), reference.get() })
    {
        ASSERT_TRUE (p->getSound().loadCapture (captureFile ("lstm")));
        p->getSound().finishCapture();
    }

    int at = 0, referenceAt = 0;
    ASSERT_TRUE (same (render (*processor, 20, at), render (*reference, 20, referenceAt)));
    const auto* lstmPlayer = processor->getAudioPath().getEngine (0).getCapturePlayer();

    ASSERT_TRUE (processor->getSound().loadCapture (captureFile ("wavenet")));
    EXPECT_EQ (processor->getSound().getCaptureChoice().capture->name, "wavenet");
    EXPECT_TRUE (same (render (*processor, 40, at), render (*reference, 40, referenceAt)));
    EXPECT_EQ (processor->getAudioPath().getEngine (0).getCapturePlayer(), lstmPlayer);

    letPrepare (*processor);
    EXPECT_FALSE (same (render (*processor, 40, at), render (*reference, 40, referenceAt)));
    EXPECT_NE (processor->getAudioPath().getEngine (0).getCapturePlayer(), lstmPlayer);
    EXPECT_NE (processor->getAudioPath().getEngine (1).getCapturePlayer(), nullptr);
}

// setStateInformation returns with the capture not built: the modeled amp plays, as the restored
// source asks for an amp, until the capture is ready and crossfades in.
TEST_F (PreparingCapture, ARestoredStatePlaysTheModeledAmpUntilItsCaptureIsReady)
{
    const auto state = stateWith ("wavenet_a1_standard");
    std::atomic<int> starts { 0 };
    processor->getAudioPath().getCaptureBuilder().setBuildStartedCallback ([&starts] { ++starts; });

    processor->setStateInformation (state.getData(), (int) state.getSize());
    int at = 0;
    render (*processor, 20, at);
    EXPECT_EQ (starts, 0);
    EXPECT_TRUE (processor->getSound().getCaptureChoice().playCapture);
    EXPECT_EQ (processor->getAudioPath().getEngine (0).getCapturePlayer(), nullptr);
    EXPECT_EQ (processor->getAudioPath().getEngine (1).getCapturePlayer(), nullptr);

    letPrepare (*processor);
    render (*processor, 40, at);
    EXPECT_EQ (starts, 1);
    EXPECT_NE (processor->getAudioPath().getEngine (0).getCapturePlayer(), nullptr);
    EXPECT_NE (processor->getAudioPath().getEngine (1).getCapturePlayer(), nullptr);
}

// An offline render prepared right after a restore reads the state's capture and builds it once,
// at the render's rate: the pending build for the rate before is dropped, not finished first.
TEST_F (PreparingCapture, AnOfflinePrepareAfterARestoreBuildsTheCaptureOnce)
{
    const auto state = stateWith ("wavenet");
    std::atomic<int> builderBuilds { 0 };
    processor->getAudioPath().getCaptureBuilder().setBuildStartedCallback ([&builderBuilds] { ++builderBuilds; });

    processor->setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (processor->getSound().isPreparingCapture());
    processor->setNonRealtime (true);
    processor->prepareToPlay (44100.0, blockSize);

    EXPECT_EQ (builderBuilds, 0);
    EXPECT_FALSE (processor->getSound().isPreparingCapture());
    EXPECT_NE (processor->getSound().getCaptureChoice().capture, nullptr);
    EXPECT_EQ (processor->getSound().getCaptureChoice().unread, nullptr);
    const auto& engine = processor->getAudioPath().getEngine (0);
    ASSERT_NE (engine.getCapturePlayer(), nullptr);
    EXPECT_EQ (engine.getCapturePlayer()->getAddedLatency(), std::max (0, CapturePlayer::resamplingLatency (48000.0, 44100.0) - engine.maxLatency));
}

// Of captures chosen one after another while none is ready, the last plays, exactly as if it
// alone had been loaded.
TEST_F (PreparingCapture, TheLastChoiceWins)
{
    auto reference = makeHeld (library);
    for (const char* name : { "wavenet_a1_standard", "lstm", "wavenet" })
        ASSERT_TRUE (processor->getSound().loadCapture (captureFile (name)));
    ASSERT_TRUE (reference->getSound().loadCapture (captureFile ("wavenet")));

    letPrepare (*processor);
    letPrepare (*reference);
    int at = 0, referenceAt = 0;
    EXPECT_TRUE (same (render (*processor, 60, at), render (*reference, 60, referenceAt)));
    EXPECT_EQ (processor->getSound().getCaptureChoice().capture->name, "wavenet");
}

// A project saved right after it was opened, or after a load, keeps the capture still being
// prepared.
TEST_F (PreparingCapture, AStateSavedMeanwhileKeepsTheCapture)
{
    const auto opened = stateWith ("wavenet_a1_standard");
    const auto expected = readCapture ("wavenet_a1_standard");

    struct Case { const char* name; std::function<void (SuvelProcessor&)> choose; };
    const Case cases[] = {
        { "opened", [&opened] (SuvelProcessor& p) { p.setStateInformation (opened.getData(), (int) opened.getSize()); } },
        { "loaded", [] (SuvelProcessor& p) { EXPECT_TRUE (p.getSound().loadCapture (captureFile ("wavenet_a1_standard"))); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::TemporaryFolder folder, empty;
        auto p = makeHeld (folder);
        c.choose (*p);
        ASSERT_TRUE (p->getSound().isPreparingCapture());

        juce::MemoryBlock saved;
        p->getStateInformation (saved);
        auto reopened = test::makeProcessor (empty.getFile());
        reopened->setStateInformation (saved.getData(), (int) saved.getSize());
        reopened->getSound().finishCapture();

        const auto choice = reopened->getSound().getCaptureChoice();
        ASSERT_NE (choice.capture, nullptr);
        EXPECT_EQ (choice.capture->sha256, expected->sha256);
        EXPECT_TRUE (choice.playCapture);
    }
}

// Offline, a block waits for a capture being prepared (here one the held worker never starts):
// the output is that of a load that built the capture at once.
TEST_F (PreparingCapture, AnOfflineRenderWaitsAndSoundsAsASynchronousLoad)
{
    test::TemporaryFolder otherLibrary;
    auto offline = test::makeProcessor (otherLibrary.getFile());
    offline->setNonRealtime (true);
    offline->prepareToPlay (48000.0, blockSize);
    offline->getAudioPath().getCaptureBuilder().hold (true);

    int at = 0, offlineAt = 0;
    auto expected = render (*processor, 10, at);
    auto actual = render (*offline, 10, offlineAt);

    ASSERT_TRUE (processor->getSound().loadCapture (captureFile ("wavenet")));
    processor->getSound().finishCapture();
    ASSERT_TRUE (offline->getSound().loadCapture (captureFile ("wavenet")));
    EXPECT_TRUE (offline->getSound().isPreparingCapture());

    const auto expectedPart = render (*processor, 60, at);
    const auto actualPart = render (*offline, 60, offlineAt);
    expected.insert (expected.end(), expectedPart.begin(), expectedPart.end());
    actual.insert (actual.end(), actualPart.begin(), actualPart.end());

    EXPECT_FALSE (offline->getSound().isPreparingCapture());
    EXPECT_TRUE (same (actual, expected));
    EXPECT_NE (offline->getAudioPath().getEngine (0).getCapturePlayer(), nullptr);
}

// A host preparing again at the same rate goes on with the capture it played; at another rate the
// capture is built for it while the modeled amp plays.
TEST_F (PreparingCapture, PreparingAgainKeepsTheCaptureAtTheSameRate)
{
    ASSERT_TRUE (processor->getSound().loadCapture (captureFile ("wavenet")));
    processor->getSound().finishCapture();
    int at = 0;
    render (*processor, 40, at);
    // The engines' pair of players (which engine holds which changes with each crossfade).
    const auto players = [this]
    {
        std::set<const CapturePlayer*> pair;
        for (int engine : { 0, 1 })
            pair.insert (processor->getAudioPath().getEngine (engine).getCapturePlayer());
        return pair;
    };
    const auto playing = players();
    ASSERT_EQ (playing.size(), 2u);
    ASSERT_EQ (playing.count (nullptr), 0u);

    processor->prepareToPlay (48000.0, blockSize);
    EXPECT_FALSE (processor->getSound().isPreparingCapture());
    EXPECT_EQ (players(), playing);

    processor->prepareToPlay (44100.0, blockSize);
    EXPECT_TRUE (processor->getSound().isPreparingCapture());
    EXPECT_EQ (processor->getAudioPath().getEngine (0).getCapturePlayer(), nullptr);
    letPrepare (*processor);
    render (*processor, 40, at);
    const auto& engine = processor->getAudioPath().getEngine (0);
    ASSERT_NE (engine.getCapturePlayer(), nullptr);
    EXPECT_EQ (engine.getCapturePlayer()->getAddedLatency(), std::max (0, CapturePlayer::resamplingLatency (48000.0, 44100.0) - engine.maxLatency));
}

// A processor deleted while its worker builds waits for the build and hands nothing over after.
TEST_F (PreparingCapture, DeletedWhileABuildRuns)
{
    BuildGate gate;
    processor->getAudioPath().getCaptureBuilder().setBuildStartedCallback ([&gate] { gate.enter(); });
    processor->getAudioPath().getCaptureBuilder().hold (false);
    ASSERT_TRUE (processor->getSound().loadCapture (captureFile ("wavenet_a1_standard")));
    ASSERT_TRUE (gate.waitForStarts (1));

    gate.open();
    processor.reset();
    test::runMessages (20);
    SUCCEED();
}

} // namespace
