/*
 * Exercises the capture side of the processor: loading a capture file, switching playCapture on
 * and off, refusing files it cannot play, carrying the capture inside a state block, saving it
 * with a preset and reporting the latency that resampling adds. Each test skips when the shared
 * captures are absent. ToneRender detects clicks by measuring the largest sample-to-sample step of
 * a 220 Hz tone. processorCaptureRenderNoise renders seeded noise offline, so two processors can
 * be compared with memcmp. SavedCapturePreset leaves a library holding a capture preset whose
 * processor is already destroyed.
 */
#include "CaptureFiles.h"
#include "TestSupport.h"
#include "WhiteNoise.h"
#include "core/sound/StateBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

// The processor's capture: loading, switching the source and clearing crossfade through the
// engines without a click, and a capture that cannot be played changes nothing.

namespace
{

juce::File example (const char* name) { return suvel::test::sharedCapture (name); }

/** Renders seconds of a steady 220 Hz tone; gives the largest step between neighbouring samples
    from `from` seconds on, on the left output. */
struct ToneRender
{
    suvel::SuvelProcessor& processor;
    double phase = 0.0;

    // The tone's phase and the last output sample persist across calls, so the step at the
    // boundary between two calls is measured too. from counts from the start of this call, and the
    // block count is truncated: 0.5 s gives 187 blocks of 128.
    float largestStep (double seconds, double from = 0.0)
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        float largest = 0.0f, last = previous;
        // Assumes 48 kHz, the rate every caller prepares.
        const int blocks = (int) (seconds * 48000.0 / 128.0);

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < 128; ++i, phase += 2.0 * 3.14159265358979 * 220.0 / 48000.0)
            {
                buffer.setSample (0, i, 0.3f * (float) std::sin (phase));
                buffer.setSample (1, i, buffer.getSample (0, i));
            }

            processor.processBlock (buffer, midi);

            for (int i = 0; i < 128; ++i)
            {
                const float y = buffer.getSample (0, i);
                // Skips steps before the from mark so that a settling output does not count.
                if (b * 128 + i >= (int) (from * 48000.0))
                    largest = std::max (largest, std::abs (y - last));
                last = y;
            }
        }

        previous = last;
        return largest;
    }

    float previous = 0.0f;
};

TEST (ProcessorCapture, SwapsCrossfadeWithoutALargerStep)
{
    if (! example ("wavenet").existsAsFile())
        GTEST_SKIP() << "no shared captures";

    suvel::test::TemporaryFolder library;
    auto processor = suvel::test::makeProcessor (library.getFile());
    processor->prepareToPlay (48000.0, 128);
    ToneRender render { *processor };

    // Measures the modeled amp's steady step in the second half of one second.
    const float modeled = render.largestStep (1.0, 0.5);
    ASSERT_TRUE (processor->getSound().loadCapture (example ("wavenet_a1_standard")));
    processor->getSound().finishCapture();
    // intoCapture spans the crossfade into the capture. capture is its steady step, measured from
    // 0.2 s into a further half second.
    const float intoCapture = render.largestStep (0.2);
    const float capture = render.largestStep (0.5, 0.2);
    // While the capture plays, both engines carry a capture player.
    ASSERT_NE (processor->getAudioPath().getEngine (0).getCapturePlayer(), nullptr);
    ASSERT_NE (processor->getAudioPath().getEngine (1).getCapturePlayer(), nullptr);

    auto choice = processor->getSound().getCaptureChoice();
    choice.playCapture = false;
    processor->getSound().setCaptureChoice (choice);
    const float backToModeled = render.largestStep (0.2);

    EXPECT_GT (modeled, 0.0f);
    EXPECT_GT (capture, 0.0f);
    const float steady = std::max (modeled, capture);
    // A click at either swap would show as a step above 1.5 times the larger steady step.
    EXPECT_LE (intoCapture, 1.5f * steady);
    EXPECT_LE (backToModeled, 1.5f * steady);
    // Turning playCapture off removes the players from both engines.
    EXPECT_EQ (processor->getAudioPath().getEngine (0).getCapturePlayer(), nullptr);
    EXPECT_EQ (processor->getAudioPath().getEngine (1).getCapturePlayer(), nullptr);
}

TEST (ProcessorCapture, AFileThatCannotPlayChangesNothing)
{
    if (! example ("wavenet").existsAsFile())
        GTEST_SKIP() << "no shared captures";

    suvel::test::TemporaryFolder library;
    auto processor = suvel::test::makeProcessor (library.getFile());
    processor->prepareToPlay (48000.0, 128);
    ASSERT_TRUE (processor->getSound().loadCapture (example ("wavenet")));
    const auto before = processor->getSound().getCaptureChoice();

    const auto broken = library.getFile().getChildFile ("broken.nam");
    // A JSON object cut off before its closing brace.
    ASSERT_TRUE (broken.replaceWithText ("{\"version\": \"0.5.4\""));

    struct Case { juce::File file; const char* says; };
    // Three refusals: broken JSON, a folder and a missing file. Each refusal's message must
    // contain the given text.
    for (const auto& c : { Case { broken, "not JSON text" },
                           Case { library.getFile(), "folder" },
                           Case { library.getFile().getChildFile ("gone.nam"), "gone.nam" } })
    {
        const auto refused = processor->getSound().loadCapture (c.file);
        EXPECT_FALSE (refused);
        EXPECT_TRUE (refused.message.contains (c.says)) << refused.message;
    }

    const auto after = processor->getSound().getCaptureChoice();
    EXPECT_EQ (after.capture, before.capture);
    // The earlier capture stays loaded and playing, and the refusals leave no library status
    // message.
    EXPECT_TRUE (after.playCapture);
    EXPECT_TRUE (processor->getLibrary().getStatusMessage().isEmpty()) << processor->getLibrary().getStatusMessage();
}

// At another session rate the capture plays resampled, later by the resampling's latency beyond
// the modeled amp's, which the processor reports.
TEST (ProcessorCapture, ReportsTheResamplingLatency)
{
    if (! example ("wavenet").existsAsFile())
        GTEST_SKIP() << "no shared captures";

    suvel::test::TemporaryFolder library;
    auto processor = suvel::test::makeProcessor (library.getFile());
    processor->prepareToPlay (44100.0, 128);
    const int modeledLatency = processor->getLatencySamples();
    ASSERT_TRUE (processor->getSound().loadCapture (example ("wavenet")));
    processor->getSound().finishCapture();
    const int added = processor->getLatencySamples() - modeledLatency;
    // The added latency is the resampling latency from 48 kHz to 44.1 kHz beyond the engine's
    // maxLatency, never below zero. Here it must be positive.
    EXPECT_EQ (added, std::max (0, suvel::CapturePlayer::resamplingLatency (48000.0, 44100.0) - processor->getAudioPath().getEngine (0).maxLatency));
    EXPECT_GT (added, 0);

    // Back at 48 kHz the latency is again maxLatency plus lookahead, with nothing added.
    processor->prepareToPlay (48000.0, 128);
    EXPECT_EQ (processor->getLatencySamples(), processor->getAudioPath().getEngine (0).maxLatency + processor->getAudioPath().getEngine (0).lookahead);
}

} // namespace

namespace
{

// Prepares offline at 48 kHz and renders 256-sample blocks of noise from whiteNoise with fixed
// arguments, so every call feeds identical input. The right channel gets half the left. Each
// block's left then right samples are appended to one vector.
std::vector<float> processorCaptureRenderNoise (suvel::SuvelProcessor& processor, int blocks)
{
    // Offline: the capture plays from the first block.
    processor.setNonRealtime (true);
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    std::vector<float> out;
    const auto noise = suvel::test::whiteNoise ((size_t) blocks * 256, 0.2f, 5);

    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 256; ++i)
        {
            buffer.setSample (0, i, noise[(size_t) (b * 256 + i)]);
            buffer.setSample (1, i, 0.5f * noise[(size_t) (b * 256 + i)]);
        }

        processor.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
        out.insert (out.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + 256);
    }

    return out;
}

// A state block carries the capture itself: a processor on a library that never saw the file
// plays the same sound, bit for bit, with the same source and switches.
TEST (ProcessorCaptureState, RestoresOnAnEmptyLibraryBitIdentically)
{
    if (! example ("wavenet").existsAsFile())
        GTEST_SKIP() << "no shared captures";

    suvel::test::TemporaryFolder firstLibrary, emptyLibrary;
    auto original = suvel::test::makeProcessor (firstLibrary.getFile());
    ASSERT_TRUE (original->getSound().loadCapture (example ("wavenet_a1_standard")));
    auto choice = original->getSound().getCaptureChoice();
    choice.normaliseLoudness = false;
    choice.inputCalibration = true;
    // The switches set here must come back from the state block exactly as set.
    original->getSound().setCaptureChoice (choice);
    original->getSound().setParameterValue (suvel::ParameterIndex::ampBass, 7.5f);

    juce::MemoryBlock block;
    original->getStateInformation (block);
    // The block must stay under maxStateBytes even with the capture inside it.
    EXPECT_LT (block.getSize(), (size_t) suvel::maxStateBytes);

    // This processor's library never saw the capture file, so the capture can only come from the
    // block.
    auto restored = suvel::test::makeProcessor (emptyLibrary.getFile());
    restored->setStateInformation (block.getData(), (int) block.getSize());
    restored->getSound().finishCapture();
    const auto back = restored->getSound().getCaptureChoice();
    ASSERT_NE (back.capture, nullptr);
    EXPECT_EQ (back.capture->sha256, choice.capture->sha256);
    EXPECT_EQ (back.capture->name, "wavenet_a1_standard");
    EXPECT_TRUE (back.playCapture);
    EXPECT_FALSE (back.normaliseLoudness);
    EXPECT_TRUE (back.inputCalibration);

    const auto expected = processorCaptureRenderNoise (*original, 80);
    const auto actual = processorCaptureRenderNoise (*restored, 80);
    ASSERT_EQ (actual.size(), expected.size());
    // memcmp over the raw floats requires a bit-identical result, not merely a close one.
    EXPECT_EQ (std::memcmp (actual.data(), expected.data(), actual.size() * sizeof (float)), 0);

    // Cleared, the next block carries no capture and restores the modeled amp.
    restored->getSound().clearCapture();
    restored->getStateInformation (block);
    // Restored into the original, which still holds a capture, the cleared block removes that
    // capture and turns playCapture off.
    original->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (original->getSound().getCaptureChoice().capture, nullptr);
    EXPECT_FALSE (original->getSound().getCaptureChoice().playCapture);
}

// A capture part whose bytes are damaged is found out as it is read, with its build or by an offline
// prepare: the rest of the block restores, the modeled amp plays and the status says why.
TEST (ProcessorCaptureState, ADamagedCapturePartPlaysTheModeledAmp)
{
    if (! example ("wavenet").existsAsFile())
        GTEST_SKIP() << "no shared captures";

    suvel::test::TemporaryFolder library;
    auto processor = suvel::test::makeProcessor (library.getFile());
    ASSERT_TRUE (processor->getSound().loadCapture (example ("wavenet")));
    juce::MemoryBlock block;
    processor->getStateInformation (block);

    // Reads the block back as XML, replaces the Capture element's data attribute with text that is
    // not the capture, and writes the result back to binary.
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    auto* capture = xml->getChildByName ("Capture");
    ASSERT_NE (capture, nullptr);
    capture->setAttribute ("data", "H4sI" + juce::String::repeatedString ("A", 400));
    juce::MemoryBlock damaged;
    juce::AudioProcessor::copyXmlToBinary (*xml, damaged);

    struct Way { const char* what; std::function<void (suvel::SuvelProcessor&)> finish; };
    // Two routes that must each find the damage: building the capture directly, or preparing
    // offline at 44.1 kHz.
    const Way ways[] = {
        { "built", [] (suvel::SuvelProcessor& p) { p.getSound().finishCapture(); } },
        { "prepared offline", [] (suvel::SuvelProcessor& p)
          {
              p.setNonRealtime (true);
              p.prepareToPlay (44100.0, 256);
          } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.what);
        auto other = suvel::test::makeProcessor (library.getFile());
        // ampGain is set to 9 before the restore. It must end at the saved value, which shows that
        // the rest of the block restored.
        other->getSound().setParameterValue (suvel::ParameterIndex::ampGain, 9.0f);
        other->setStateInformation (damaged.getData(), (int) damaged.getSize());
        way.finish (*other);
        EXPECT_EQ (other->getSound().getCaptureChoice().capture, nullptr);
        EXPECT_EQ (other->getSound().getCaptureChoice().unread, nullptr);
        EXPECT_FALSE (other->getSound().getCaptureChoice().playCapture);
        // Neither a built capture nor unread capture data remains, and the status gives the cause.
        EXPECT_EQ (other->getSound().getCaptureStatus(), "Corrupt capture in the project state; the modeled amp plays");
        EXPECT_EQ (other->getSound().getParameterValue (suvel::ParameterIndex::ampGain),
                   processor->getSound().getParameterValue (suvel::ParameterIndex::ampGain));
    }
}

} // namespace

namespace
{

// Searches from the last preset back, so the latest entry with the name wins. Returns -1 when no
// preset matches.
int presetNamed (suvel::SuvelProcessor& processor, const juce::String& name)
{
    const auto presets = processor.getLibrary().getPresets();
    for (int i = presets.size(); --i >= 0;)
        if (presets[i]["name"].toString() == name)
            return i;
    return -1;
}

/** A preset saved with a capture on a library folder, by a processor that is then gone. */
struct SavedCapturePreset : ::testing::Test
{
    void SetUp() override
    {
        if (! example ("wavenet").existsAsFile())
            GTEST_SKIP() << "no shared captures";

        // Saves the preset to a folder outside the library. The processor that saved it is
        // destroyed at the end of SetUp, and expected keeps its noise render for comparison.
        auto original = suvel::test::makeProcessor (library.getFile());
        ASSERT_TRUE (original->getSound().loadCapture (example ("wavenet_a1_standard")));
        original->getSound().setParameterValue (suvel::ParameterIndex::ampTreble, 3.5f);
        // The capture's sha256, which names its copy in the library.
        hash = original->getSound().getCaptureChoice().capture->sha256;
        ASSERT_TRUE (original->getSound().savePresetFile (outside.getFile().getChildFile ("Captured Lead.json")))
            << original->getLibrary().getStatusMessage();
        expected = processorCaptureRenderNoise (*original, 60);
    }

    suvel::test::TemporaryFolder library, outside;
    juce::String hash;
    std::vector<float> expected;
};

// The library keeps one copy of the capture, named by its hash; after a restart the preset plays
// the same sound, bit for bit.
TEST_F (SavedCapturePreset, LoadsBitIdenticallyAfterARestart)
{
    // Exactly one file must be in the Captures folder, named by the hash with the .nam extension.
    const auto copies = library.getFile().getChildFile ("Captures").findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (copies.size(), 1);
    EXPECT_EQ (copies[0].getFileName(), hash + ".nam");

    auto restarted = suvel::test::makeProcessor (library.getFile());
    const int index = presetNamed (*restarted, "Captured Lead");
    ASSERT_GE (index, 0);
    // The preset record stores the capture's sha256 under capture.
    EXPECT_EQ (restarted->getLibrary().getPreset (index)["capture"]["sha256"].toString(), hash);
    ASSERT_TRUE (restarted->getSound().applyPreset (index));

    const auto choice = restarted->getSound().getCaptureChoice();
    ASSERT_NE (choice.capture, nullptr);
    EXPECT_EQ (choice.capture->name, "wavenet_a1_standard");
    EXPECT_TRUE (choice.playCapture);

    const auto actual = processorCaptureRenderNoise (*restarted, 60);
    ASSERT_EQ (actual.size(), expected.size());
    EXPECT_EQ (std::memcmp (actual.data(), expected.data(), actual.size() * sizeof (float)), 0);

    // Saved again, the copy is not made twice.
    ASSERT_TRUE (restarted->getSound().savePresetFile (outside.getFile().getChildFile ("Captured Lead 2.json")));
    // Saving a second preset with the same capture must still leave one copy.
    EXPECT_EQ (library.getFile().getChildFile ("Captures").findChildFiles (juce::File::findFiles, false).size(), 1);
}

// Without its copy the preset loads the rest with the modeled amp and says so.
TEST_F (SavedCapturePreset, AMissingCopyPlaysTheModeledAmp)
{
    // Deleting the Captures folder removes the only copy of the capture.
    ASSERT_TRUE (library.getFile().getChildFile ("Captures").deleteRecursively());

    auto restarted = suvel::test::makeProcessor (library.getFile());
    const int index = presetNamed (*restarted, "Captured Lead");
    ASSERT_GE (index, 0);
    const auto applied = restarted->getSound().applyPreset (index);
    // The load still succeeds, but its message says that the capture is missing.
    ASSERT_TRUE (applied);

    EXPECT_EQ (restarted->getSound().getCaptureChoice().capture, nullptr);
    EXPECT_FALSE (restarted->getSound().getCaptureChoice().playCapture);
    EXPECT_FLOAT_EQ (restarted->getSound().getParameterValue (suvel::ParameterIndex::ampTreble), 3.5f);
    EXPECT_EQ (applied.message, "The capture \"wavenet_a1_standard\" is missing; the modeled amp plays");
}

// A copy that cannot be written (a file where the folder must be) stops the save, with the reason.
TEST (ProcessorCapturePreset, AnUnwritableCopyStopsTheSave)
{
    if (! example ("wavenet").existsAsFile())
        GTEST_SKIP() << "no shared captures";

    suvel::test::TemporaryFolder library, outside;
    auto processor = suvel::test::makeProcessor (library.getFile());
    ASSERT_TRUE (processor->getSound().loadCapture (example ("wavenet")));
    // A plain file named Captures stands where the copy's folder must go.
    ASSERT_TRUE (library.getFile().getChildFile ("Captures").replaceWithText ("in the way"));

    // The save must fail, leave no preset file outside and add no preset named Blocked to the
    // library.
    EXPECT_FALSE (processor->getSound().savePresetFile (outside.getFile().getChildFile ("Blocked.json")));
    EXPECT_TRUE (processor->getLibrary().getStatusMessage().startsWith ("Preset not saved"));
    EXPECT_FALSE (outside.getFile().getChildFile ("Blocked.json").exists());
    EXPECT_EQ (presetNamed (*processor, "Blocked"), -1);
}

} // namespace

namespace
{

// Resampled around the capture, the whole chain is later by what the processor reports: the
// bypassed output too, which is the input exactly that late.
TEST (ProcessorCaptureLatency, TheBypassStaysAlignedWithTheReportedLatency)
{
    if (! example ("wavenet").existsAsFile())
        GTEST_SKIP() << "no shared captures";

    suvel::test::TemporaryFolder library;
    auto processor = suvel::test::makeProcessor (library.getFile());
    ASSERT_TRUE (processor->getSound().loadCapture (example ("wavenet")));
    // Bypassed at 44.1 kHz with the capture resampled, the output is the input delayed by the
    // reported latency.
    processor->getSound().setParameterValue (suvel::ParameterIndex::globalBypass, 1.0f);
    processor->setNonRealtime (true);
    processor->prepareToPlay (44100.0, 256);
    const int latency = processor->getLatencySamples();

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    int peakAt = -1, position = 0;

    // Eight silent blocks of 256, except a unit impulse at sample 10 of block 1 (absolute index
    // 266) on both channels.
    for (int b = 0; b < 8; ++b, position += 256)
    {
        buffer.clear();
        if (b == 1)
            buffer.setSample (0, 10, 1.0f), buffer.setSample (1, 10, 1.0f);

        processor->processBlock (buffer, midi);

        // peakAt keeps the last left sample above 0.5. It must land at 266 + latency, within the
        // 2048 samples rendered.
        for (int i = 0; i < 256; ++i)
            if (std::abs (buffer.getSample (0, i)) > 0.5f)
                peakAt = position + i;
    }

    EXPECT_EQ (peakAt, 256 + 10 + latency);
}

} // namespace
