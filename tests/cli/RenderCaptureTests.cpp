// suvel-render playing a capture: alone, sample for sample the reference player's render, in the
// whole sound, and refused at a rate that is not the capture's.

#include "CaptureFiles.h"
#include "ChildRun.h"
#include "TestSupport.h"
#include "core/offline/AudioFileReading.h"
#include "BuildPaths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Puts the built command's path in front of the arguments and waits for it to end. The result
// carries its exit code and output.
suvel::test::ChildRun renderCaptureRunRender (const juce::StringArray& arguments)
{
    juce::StringArray command { suvel::buildPaths::renderCommand };
    command.addArray (arguments);
    return suvel::test::runToEnd (command);
}

// Runs once for each model name given to INSTANTIATE_TEST_SUITE_P below.
class RenderCaptureKind : public ::testing::TestWithParam<const char*>
{
};

// Every kind of capture, alone: sample for sample the reference player's render of it; in the
// whole sound: played (the sound around it is not the reference's, so only that it plays).
TEST_P (RenderCaptureKind, PlaysAloneAsTheReferenceAndInTheSound)
{
    const auto input = suvel::test::sharedCaptures().getChildFile ("renders").getChildFile ("input.wav");
    // Without the shared captures the test skips. If mustRunEveryTest holds, the EXPECT_FALSE
    // first records a failure.
    if (! input.existsAsFile())
    {
        EXPECT_FALSE (suvel::test::mustRunEveryTest()) << "no shared captures beside the clone";
        GTEST_SKIP() << "no shared captures";
    }

    const juce::String model (GetParam());
    suvel::test::TemporaryFolder scratch;
    const auto library = scratch.getFile().getChildFile ("library");
    ASSERT_TRUE (library.createDirectory().wasOk());

    // The whole sound over half a second past the input's leading second of silence: enough to
    // hear it play.
    const auto whole = suvel::test::readFirstChannel (input);
    // 72000 samples is 1.5 s at 48 kHz: the leading second of silence plus the half second copied
    // out.
    ASSERT_GE (whole.size(), 72000u);
    const auto excerpt = scratch.getFile().getChildFile ("excerpt.wav");
    {
        juce::WavAudioFormat wav;
        // Mono 32-bit WAV at 48 kHz. The writer takes the stream, and closing the scope finishes
        // the file before the command reads it.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (excerpt), 48000.0, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        // Starts 48000 samples (one second) in and writes 24000, half a second.
        const float* samples = whole.data() + 48000;
        ASSERT_TRUE (writer->writeFromFloatArrays (&samples, 1, 24000));
    }

    // First pass: capture only, over the whole input. Second pass: the whole sound, over the
    // excerpt.
    for (bool alone : { true, false })
    {
        const auto target = scratch.getFile().getChildFile (alone ? "alone.wav" : "sound.wav");
        juce::StringArray arguments { "-q", "--library", library.getFullPathName(), "--capture", suvel::test::sharedCapture (model).getFullPathName() };
        if (alone)
            arguments.add ("--capture-only");
        // --bits 32f keeps float samples, so the comparison is not limited by integer rounding.
        arguments.addArray ({ "--bits", "32f", "-o", target.getFullPathName(), (alone ? input : excerpt).getFullPathName() });
        const auto result = renderCaptureRunRender (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        suvel::InputAudio rendered;
        juce::String error;
        ASSERT_TRUE (suvel::readAudioFile (target, rendered, error)) << error;

        if (alone)
        {
            const auto& expected = suvel::test::sharedRender ("input__" + model + ".wav");
            ASSERT_EQ ((size_t) rendered.audio.getNumSamples(), expected.size());
            // Tracks the largest absolute difference on the first channel. The reference must have
            // the same length first.
            double worst = 0.0;
            for (size_t i = 0; i < expected.size(); ++i)
                worst = std::max (worst, (double) std::abs (rendered.audio.getSample (0, (int) i) - expected[i]));
            EXPECT_LT (worst, 5.0e-5) << model;
        }
        else
        {
            // A finite RMS above 1e-4 shows the sound produced audio rather than silence or NaN.
            ASSERT_GE (rendered.audio.getNumSamples(), 24000); // the sound adds its effects' tails
            const auto level = rendered.audio.getRMSLevel (0, 0, rendered.audio.getNumSamples());
            EXPECT_TRUE (std::isfinite (level) && level > 1.0e-4f) << model << " plays at " << level;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Kinds, RenderCaptureKind,
                          ::testing::Values ("wavenet", "linear", "convnet", "sequential_wavenet_linear", "sequential_lstm_linear",
                                             "sequential_nested"));

// A tenth of a second of silence (4410 samples) at 44.1 kHz. With --capture-only the command must
// exit non-zero, name 48000 Hz in its message and write no output file.
TEST (RenderCapture, CaptureOnlyRefusesAnotherRate)
{
    if (! suvel::test::sharedCapture ("wavenet").existsAsFile())
        GTEST_SKIP() << "no shared captures";

    suvel::test::TemporaryFolder scratch;
    ASSERT_TRUE (scratch.getFile().getChildFile ("library").createDirectory().wasOk());
    const auto input = scratch.getFile().getChildFile ("at44k.wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (input), 44100.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> silence (1, 4410);
        silence.clear();
        writer->writeFromAudioSampleBuffer (silence, 0, 4410);
    }

    const auto result = renderCaptureRunRender ({ "-q", "--library", scratch.getFile().getChildFile ("library").getFullPathName(),
                                     "--capture", suvel::test::sharedCapture ("wavenet").getFullPathName(), "--capture-only",
                                     "-o", scratch.getFile().getChildFile ("out.wav").getFullPathName(), input.getFullPathName() });
    EXPECT_NE (result.exitCode, 0);
    EXPECT_TRUE (result.output.contains ("48000 Hz")) << result.output;
    EXPECT_FALSE (scratch.getFile().getChildFile ("out.wav").exists());
}

} // namespace
