/*
 * Checks suvel::renderOffline against a small processor whose output can be computed exactly: each
 * input sample plus one echo at half gain plus a constant, delivered `latency` samples late and
 * reported as such. Each case chooses channels, latency, echo gap, block size, offset and tail
 * rule. The test rebuilds every expected output sample from the input and counts mismatches, so
 * the render must drop the reported latency and line output sample i up with input sample i. It
 * also checks the output length that the tail rules give, and that progress reports rise and reach
 * the end.
 */
#include "core/offline/OfflineRender.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
/** Plays its input with one echo and a constant offset, `latency` samples late (and says so). */
class EchoingProcessor final : public juce::AudioProcessor
{
public:
    EchoingProcessor (int latencyToReport, int echoDelay, float echoGain, float offset)
        : latency (latencyToReport), delay (echoDelay), gain (echoGain), dc (offset) {}

    // Reports the latency to whoever renders it and clears both histories, so a new run starts
    // from silence.
    void prepareToPlay (double, int) override
    {
        setLatencySamples (latency);
        for (auto& channel : heard)
            channel.clear();
    }

    // Always writes two channels. Each incoming sample is appended to the history, and the output
    // is taken from `latency` samples back. With latency 7, the first sample gives now = 1 - 1 - 7
    // = -7, so it outputs only dc; output k carries input k - 7.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        for (int c = 0; c < 2; ++c)
        {
            auto& history = heard[(size_t) c];
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                history.push_back (buffer.getSample (c, i));
                // Signed long, so positions before the start come out negative instead of
                // wrapping.
                const auto now = (long) history.size() - 1 - latency;
                buffer.setSample (c, i, at (history, now) + gain * at (history, now - delay) + dc);
            }
        }
    }

    void releaseResources() override {}
    const juce::String getName() const override { return "echo"; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    // Positions before the first sample read as silence.
    static float at (const std::vector<float>& history, long index)
    {
        return index >= 0 ? history[(size_t) index] : 0.0f;
    }

    const int latency, delay;
    const float gain, dc;
    std::vector<float> heard[2];
};
} // namespace

TEST (OfflineRender, TheOutputLinesUpWithTheInputAndItsTailEndsByTheRule)
{
    // At 1 kHz: 100 samples of input whose last ten are loud, a tail quiet for 50 samples ends it,
    // and no tail is longer than 500.
    constexpr double rate = 1000.0;
    constexpr int inputLength = 100;

    struct Case
    {
        const char* name;
        int channels, latency, delay, blockSize;
        float offset;
        double fixedTail;
        int expectedLength;
    };

    // With samples 90 to 99 loud, an echo at 20 lands on 110 to 119 and 50 quiet samples then end
    // the tail at 120. An echo at 45 follows a 35-sample gap and ends at 145. An 80-sample gap
    // exceeds 50, so the output stops at 100. A constant offset is never quiet, so 100 + 500 gives
    // 600. A fixed 0.03 s adds 30 samples, giving 130.
    const Case cases[] = {
        { "an echo inside the tail", 1, 0, 20, 128, 0.0f, -1.0, 120 },
        { "an echo after a gap shorter than the quiet stretch", 2, 7, 45, 16, 0.0f, -1.0, 145 },
        { "an echo after a gap longer than the quiet stretch is not waited for", 1, 0, 80, 1, 0.0f, -1.0, 100 },
        { "a latency longer than a block and than the input", 2, 130, 20, 32, 0.0f, -1.0, 120 },
        { "a tail that never dies away ends at the longest", 1, 3, 20, 1000, 0.001f, -1.0, 600 },
        { "a fixed tail is that long, quiet or not", 2, 7, 80, 64, 0.0f, 0.03, 130 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioBuffer<float> input (c.channels, inputLength);
        input.clear();
        // Only samples 90 to 99 are loud: 0.5 on the first channel and -0.25 on the second.
        for (int i = 90; i < inputLength; ++i)
            for (int channel = 0; channel < c.channels; ++channel)
                input.setSample (channel, i, channel == 0 ? 0.5f : -0.25f);

        EchoingProcessor processor (c.latency, c.delay, 0.5f, c.offset);
        suvel::OfflineRenderSettings settings;
        settings.blockSize = c.blockSize;
        settings.fixedTailSeconds = c.fixedTail;
        // At 1 kHz, 0.05 s is 50 samples and 0.5 s is 500.
        settings.quietSeconds = 0.05;
        settings.longestTailSeconds = 0.5;

        std::vector<juce::int64> progress;
        const auto output = suvel::renderOffline (processor, input, rate, settings,
                                                  [&progress] (juce::int64 rendered) { progress.push_back (rendered); });

        // The output is stereo even for a mono input.
        ASSERT_EQ (output.getNumChannels(), 2);
        ASSERT_EQ (output.getNumSamples(), c.expectedLength);

        // A mono input feeds both sides.
        int wrong = 0;
        for (int channel = 0; channel < 2; ++channel)
        {
            // For a mono input, min (1, 0) makes the right channel compare against input channel
            // 0.
            const int from = std::min (channel, c.channels - 1);
            const auto x = [&] (int i) { return i >= 0 && i < inputLength ? input.getSample (from, i) : 0.0f; };

            for (int i = 0; i < output.getNumSamples(); ++i)
                wrong += output.getSample (channel, i) != x (i) + 0.5f * x (i - c.delay) + c.offset ? 1 : 0;
        }
        EXPECT_EQ (wrong, 0);

        // Told once a block, in output samples, up to at least the output's end.
        ASSERT_FALSE (progress.empty());
        // Reports never go backwards.
        EXPECT_TRUE (std::is_sorted (progress.begin(), progress.end()));
        EXPECT_GE (progress.back(), c.expectedLength);
    }
}
