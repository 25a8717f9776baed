#include "CaptureFiles.h"
#include "engine/capture/CaptureReader.h"
#include "engine/dsp/StreamingResampler.h"
#include "engine/stages/AmplifierStage.h"
#include "WhiteNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// The amplifier section playing a capture: at the capture's own rate with Gain at its middle and
// the tone controls neutral it gives the capture's own output, the same on both channels computed
// once, and at another session rate the resampling around it is flat and keeps its aliasing down.

namespace
{

using suvel::AmplifierStage;
using suvel::CapturePlayer;

bool capturesPresent()
{
    if (suvel::test::sharedCaptures().getChildFile ("renders").isDirectory())
        return true;

    EXPECT_FALSE (suvel::test::mustRunEveryTest()) << "no shared captures beside the clone";
    return false;
}

suvel::CaptureDescription amplifierCaptureReadExample (const juce::String& name)
{
    suvel::CaptureDescription description;
    juce::String status;
    EXPECT_TRUE (suvel::readCapture (suvel::test::sharedCapture (name), description, status)) << status;
    return description;
}

/** Gain at 0 dB, every tone control at its middle, master and level at 0 dB. */
AmplifierStage::Settings unitySettings()
{
    AmplifierStage::Settings s;
    s.gain = { 5.0f, 5.0f };
    s.bass = s.middle = s.treble = s.presence = 5.0f;
    s.masterDb = { 0.0f, 0.0f };
    s.levelGain = { 1.0f, 1.0f };
    return s;
}

/** Runs left and right through the stage in slices of `slice`; gives both outputs. */
std::pair<std::vector<float>, std::vector<float>> amplifierCaptureRun (AmplifierStage& stage, const AmplifierStage::Settings& settings,
                                                       std::vector<float> left, std::vector<float> right, int slice = 128)
{
    for (size_t start = 0; start < left.size(); start += (size_t) slice)
    {
        const int n = (int) std::min ((size_t) slice, left.size() - start);
        stage.setup (settings);
        stage.process ({ left.data() + start, right.data() + start, n });
    }

    return { std::move (left), std::move (right) };
}

class AmplifierCapture : public ::testing::TestWithParam<const char*>
{
};

TEST_P (AmplifierCapture, PlaysTheCapturesOwnRenderAtUnity)
{
    if (! capturesPresent())
        GTEST_SKIP() << "no shared captures";

    const auto description = amplifierCaptureReadExample (GetParam());
    const auto& input = suvel::test::sharedRender ("input.wav");
    const auto& expected = suvel::test::sharedRender ("input__" + juce::String (GetParam()) + ".wav");
    ASSERT_EQ (expected.size(), input.size());

    AmplifierStage stage;
    stage.prepare (48000.0);
    CapturePlayer player;
    player.prepare (description, 48000.0, stage.getLatency(), {});
    EXPECT_EQ (player.getAddedLatency(), 0);
    stage.setCapturePlayer (&player);

    const auto [left, right] = amplifierCaptureRun (stage, unitySettings(), input, input);
    EXPECT_TRUE (stage.didRunMono());

    const auto latency = (size_t) stage.getLatency();
    double worst = 0.0;
    for (size_t i = 0; i + latency < input.size(); ++i)
        worst = std::max (worst, (double) std::abs (left[i + latency] - expected[i]));

    EXPECT_LT (worst, 5.0e-5);
    EXPECT_EQ (std::memcmp (left.data(), right.data(), left.size() * sizeof (float)), 0);
}

INSTANTIATE_TEST_SUITE_P (Examples, AmplifierCapture, ::testing::Values ("wavenet", "lstm", "wavenet_a1_standard"));

// The same signal on both sides runs the capture once; what comes out is bit for bit the
// two-channel computation's, over a mono stretch and a stereo one after it.
TEST (AmplifierCaptureChannels, MonoShortcutGivesTheTwoChannelResult)
{
    if (! capturesPresent())
        GTEST_SKIP() << "no shared captures";

    const auto description = amplifierCaptureReadExample ("wavenet");
    auto left = suvel::test::whiteNoise (24000, 0.3f, 3);
    auto right = left;
    const auto noise = suvel::test::whiteNoise (12000, 0.05f, 4);
    for (size_t i = 0; i < noise.size(); ++i)
        right[12000 + i] += noise[i];

    auto settings = unitySettings();
    settings.bass = 7.0f;
    settings.treble = 3.0f;

    std::pair<std::vector<float>, std::vector<float>> results[2];
    bool ranMono[2] {};

    for (int allowed = 0; allowed < 2; ++allowed)
    {
        AmplifierStage stage;
        stage.prepare (48000.0);
        stage.setMonoShortcut (allowed == 1);
        CapturePlayer player;
        player.prepare (description, 48000.0, stage.getLatency(), {});
        stage.setCapturePlayer (&player);

        // The first half is mono.
        std::vector<float> l1 (left.begin(), left.begin() + 12000), r1 (right.begin(), right.begin() + 12000);
        auto first = amplifierCaptureRun (stage, settings, l1, r1);
        ranMono[allowed] = stage.didRunMono();
        std::vector<float> l2 (left.begin() + 12000, left.end()), r2 (right.begin() + 12000, right.end());
        auto second = amplifierCaptureRun (stage, settings, l2, r2);
        EXPECT_FALSE (stage.didRunMono());

        first.first.insert (first.first.end(), second.first.begin(), second.first.end());
        first.second.insert (first.second.end(), second.second.begin(), second.second.end());
        results[allowed] = std::move (first);
    }

    EXPECT_FALSE (ranMono[0]);
    EXPECT_TRUE (ranMono[1]);
    // Before the sides part, the left capture has seen what the right one would have: the mono
    // stretch alone is exact for the right side; the left side is exact throughout.
    EXPECT_EQ (std::memcmp (results[0].first.data(), results[1].first.data(), left.size() * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (results[0].second.data(), results[1].second.data(), 12000 * sizeof (float)), 0);
}

// Master sets the capture's output level, and the amp switched off gives the aligned input.
TEST (AmplifierCaptureControls, MasterAndSwitch)
{
    if (! capturesPresent())
        GTEST_SKIP() << "no shared captures";

    // A capture that is close to linear at low level shows the gains directly.
    const auto description = amplifierCaptureReadExample ("lstm");
    const auto input = suvel::test::whiteNoise (9600, 0.001f, 11);

    const auto rms = [] (const std::vector<float>& x)
    {
        double sum = 0.0;
        for (size_t i = x.size() / 2; i < x.size(); ++i)
            sum += (double) x[i] * x[i];
        return std::sqrt (sum / (double) (x.size() - x.size() / 2));
    };

    const auto levelWith = [&] (AmplifierStage::Settings settings)
    {
        AmplifierStage stage;
        stage.prepare (48000.0);
        CapturePlayer player;
        player.prepare (description, 48000.0, stage.getLatency(), {});
        stage.setCapturePlayer (&player);
        return rms (amplifierCaptureRun (stage, settings, input, input).first);
    };

    // Against the silent output's level the small signal's part is what moves.
    auto base = unitySettings();
    const double unity = levelWith (base);
    auto master = base;
    master.masterDb = { -12.0f, -12.0f };
    EXPECT_NEAR (20.0 * std::log10 (levelWith (master) / unity), -12.0, 0.01);

    auto off = base;
    off.enabled = { 0.0f, 0.0f };
    AmplifierStage stage;
    stage.prepare (48000.0);
    CapturePlayer player;
    player.prepare (description, 48000.0, stage.getLatency(), {});
    stage.setCapturePlayer (&player);
    const auto bypassed = amplifierCaptureRun (stage, off, input, input).first;
    const auto latency = (size_t) stage.getLatency();
    for (size_t i = 0; i + latency < input.size(); i += 97)
        ASSERT_EQ (bypassed[i + latency], input[i]);
}

// The file's loudness brings the output to one level; its input level, when asked, moves the input.
TEST (AmplifierCaptureControls, LevelOffsetsFromTheFile)
{
    suvel::CaptureDescription description;
    description.loudness = -10.0;
    description.inputLevelDbu = 18.0;

    const auto normalised = CapturePlayer::levelOffsets (description, true, true);
    EXPECT_DOUBLE_EQ (normalised.outputDb, CapturePlayer::normalisedLoudnessDb + 10.0);
    EXPECT_DOUBLE_EQ (normalised.inputDb, CapturePlayer::interfaceLevelDbu - 18.0);

    const auto raw = CapturePlayer::levelOffsets (description, false, false);
    EXPECT_EQ (raw.outputDb, 0.0);
    EXPECT_EQ (raw.inputDb, 0.0);

    description.loudness.reset();
    description.inputLevelDbu.reset();
    const auto silentFile = CapturePlayer::levelOffsets (description, true, true);
    EXPECT_EQ (silentFile.outputDb, 0.0);
    EXPECT_EQ (silentFile.inputDb, 0.0);
}

/** A sine through session rate -> capture rate -> session rate, as the capture path resamples. */
struct RoundTrip
{
    double session, capture;
};

class CaptureResampling : public ::testing::TestWithParam<RoundTrip>
{
};

// Flat within 0.1 dB to 20 kHz, delayed by exactly the latency reported.
TEST_P (CaptureResampling, RoundTripIsFlatAndLateByTheLatency)
{
    const auto [session, capture] = GetParam();
    const int latency = CapturePlayer::resamplingLatency (capture, session);
    ASSERT_GT (latency, 0);

    suvel::StreamingResampler there, back;
    there.prepare (session, capture, suvel::StreamingResampler::minimumDelay (session, capture), 512);
    back.prepare (capture, session, ((double) latency - suvel::StreamingResampler::minimumDelay (session, capture)) * capture / session,
                  there.getMaxOutputBlock());

    for (double frequency : { 100.0, 1000.0, 10000.0, 20000.0 })
    {
        there.reset();
        back.reset();
        const int length = (int) session / 2;
        std::vector<float> input ((size_t) length), output ((size_t) length);
        for (int i = 0; i < length; ++i)
            input[(size_t) i] = (float) (0.5 * std::sin (2.0 * 3.14159265358979 * frequency * i / session));

        std::vector<float> middle ((size_t) there.getMaxOutputBlock());
        for (int start = 0; start < length; start += 100)
        {
            const int n = std::min (100, length - start);
            const int m = there.process (input.data() + start, n, middle.data(), (int) middle.size());
            ASSERT_EQ (back.process (middle.data(), m, output.data() + start, n), n);
        }

        double error = 0.0, signal = 0.0;
        for (int i = length / 2; i < length; ++i)
        {
            const double e = (double) output[(size_t) i] - (double) input[(size_t) (i - latency)];
            error += e * e;
            signal += (double) input[(size_t) (i - latency)] * input[(size_t) (i - latency)];
        }

        // A gain error of 0.1 dB alone leaves a difference 38.7 dB below the signal.
        EXPECT_LT (10.0 * std::log10 (error / signal), -38.7) << frequency << " Hz";
    }
}

// What lies above the lower rate's half goes nowhere when coming down: below -90 dB.
TEST_P (CaptureResampling, NothingFoldsBackComingDown)
{
    const auto [session, capture] = GetParam();
    const double high = std::max (session, capture), low = std::min (session, capture);
    suvel::StreamingResampler down;
    down.prepare (high, low, suvel::StreamingResampler::minimumDelay (high, low), 512);

    const double frequency = 0.5 * low + 1000.0;
    if (frequency >= 0.5 * high)
        GTEST_SKIP();

    const int length = (int) high;
    std::vector<float> input ((size_t) length), output ((size_t) down.getMaxOutputBlock() * ((size_t) length / 512 + 2));
    for (int i = 0; i < length; ++i)
        input[(size_t) i] = (float) std::sin (2.0 * 3.14159265358979 * frequency * i / high);

    int made = 0;
    for (int start = 0; start < length; start += 512)
        made += down.process (input.data() + start, std::min (512, length - start), output.data() + made, down.getMaxOutputBlock());

    double peak = 0.0;
    for (int i = made / 4; i < made; ++i)
        peak = std::max (peak, (double) std::abs (output[(size_t) i]));

    EXPECT_LT (20.0 * std::log10 (peak + 1.0e-30), -90.0);
}

INSTANTIATE_TEST_SUITE_P (Rates, CaptureResampling,
                          ::testing::Values (RoundTrip { 44100.0, 48000.0 }, RoundTrip { 96000.0, 48000.0 },
                                             RoundTrip { 48000.0, 44100.0 }, RoundTrip { 88200.0, 48000.0 }),
                          [] (const ::testing::TestParamInfo<RoundTrip>& info)
                          { return std::to_string ((int) info.param.session) + "_" + std::to_string ((int) info.param.capture); });

} // namespace
