// suvel-render playing a capture: alone, sample for sample the reference player's render, and
// refused at a rate that is not the capture's.

#include "CaptureFiles.h"
#include "ChildRun.h"
#include "TestSupport.h"
#include "core/offline/AudioFileReading.h"
#include "BuildPaths.h"

#include <gtest/gtest.h>

namespace
{

suvel::test::ChildRun renderCaptureRunRender (const juce::StringArray& arguments)
{
    juce::StringArray command { suvel::buildPaths::renderCommand };
    command.addArray (arguments);
    return suvel::test::runToEnd (command);
}

TEST (RenderCapture, CaptureOnlyMatchesTheReferenceRender)
{
    const auto input = suvel::test::sharedCaptures().getChildFile ("renders").getChildFile ("input.wav");
    if (! input.existsAsFile())
    {
        EXPECT_FALSE (suvel::test::mustRunEveryTest()) << "no shared captures beside the clone";
        GTEST_SKIP() << "no shared captures";
    }

    suvel::test::TemporaryFolder scratch;
    ASSERT_TRUE (scratch.getFile().getChildFile ("library").createDirectory().wasOk());
    const auto target = scratch.getFile().getChildFile ("alone.wav");
    const auto result = renderCaptureRunRender ({ "-q", "--library", scratch.getFile().getChildFile ("library").getFullPathName(),
                                     "--capture", suvel::test::sharedCapture ("wavenet").getFullPathName(), "--capture-only",
                                     "--bits", "32f", "-o", target.getFullPathName(), input.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    suvel::InputAudio rendered;
    juce::String error;
    ASSERT_TRUE (suvel::readAudioFile (target, rendered, error)) << error;
    const auto& expected = suvel::test::sharedRender ("input__wavenet.wav");
    ASSERT_EQ ((size_t) rendered.audio.getNumSamples(), expected.size());

    double worst = 0.0;
    for (size_t i = 0; i < expected.size(); ++i)
        worst = std::max (worst, (double) std::abs (rendered.audio.getSample (0, (int) i) - expected[i]));
    EXPECT_LT (worst, 5.0e-5);
}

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
