/*
 * Checks the amplifier stage's structure and edge cases: one latency across its oversampled amps,
 * the crossfade when the oversampling choice changes, the bypass and blend paths, how settings map
 * to gains, which voicings run, and its behaviour with silence, non-finite input, loud input and
 * the edges of the rate range. amplifierStageRun drives a stage in slices, calling setup before
 * each process, and asserts that both channels come out equal. The fixture prepares one stage at
 * 48 kHz. Tests that compare several runs call reset between them so each run starts from the same
 * state.
 */
#include "engine/stages/AmplifierStage.h"
#include "DspMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using suvel::AmplifierStage;
namespace t = suvel::test;

constexpr double amplifierStageRate = 48000.0;

/** Runs a mono signal (fed to both channels) through the amplifier in slices; returns the left output,
    after checking that the right one is the same. */
std::vector<float> amplifierStageRun (AmplifierStage& amp, const AmplifierStage::Settings& settings, const std::vector<float>& input,
                        int sliceSize = 512)
{
    auto left = input, right = input;

    // The slice size is a parameter so tests can use slices that do not line up with 512, such as
    // 300.
    for (size_t start = 0; start < input.size(); start += (size_t) sliceSize)
    {
        const int n = (int) std::min<size_t> ((size_t) sliceSize, input.size() - start);
        amp.setup (settings);
        amp.process ({ left.data() + start, right.data() + start, n });
    }

    // Both channels are fed the same signal, so they must match sample for sample.
    for (size_t i = 0; i < input.size(); ++i)
        EXPECT_EQ (left[i], right[i]) << i;

    return left;
}

class AmplifierStageTest : public ::testing::Test
{
protected:
    void SetUp() override { amp.prepare (amplifierStageRate); }

    AmplifierStage amp;
    AmplifierStage::Settings settings;
};

TEST_F (AmplifierStageTest, EveryAmpIsAlignedToOneLatency)
{
    const int latency = amp.getLatency();
    ASSERT_GT (latency, 1);

    for (int s = 0; s < AmplifierStage::numAmps; ++s)
    {
        // Amp s oversamples by 1 << s, so index 0 runs at the base rate.
        EXPECT_EQ (amp.getAmp (s).getRatio(), 1 << s);
        // Each amp's own latency, which may be fractional, must sit at least one sample below the
        // stage's common latency.
        EXPECT_LE (amp.getAmp (s).getLatency(), latency - 1.0);
    }

    // A 1 kHz tone comes out in the same phase from every amp: one sample of skew would already
    // leave a difference of 13 % of the amplitude.
    settings.gain = suvel::SliceRamp::constant (0.0f);
    // 9600 samples are 0.2 s; the comparison uses the second half, after the start-up transient.
    const auto input = t::makeSine (1000.0, amplifierStageRate, 9600, 0.05f);
    std::vector<float> outputs[AmplifierStage::numAmps];

    for (int s = 0; s < AmplifierStage::numAmps; ++s)
    {
        settings.oversampling = s;
        amp.reset();
        outputs[s] = amplifierStageRun (amp, settings, input);
        EXPECT_EQ (amp.getLatency(), latency);
    }

    // Amp 1 is the reference; 4800 samples hold exactly 100 periods of 1 kHz at 48 kHz.
    const double amplitude = t::toneAmplitude (outputs[1].data() + 4800, 4800, 1000.0, amplifierStageRate);
    ASSERT_GT (amplitude, 0.001);

    for (int s = 0; s < AmplifierStage::numAmps; ++s)
    {
        double worst = 0.0;

        for (size_t i = 4800; i < input.size(); ++i)
            worst = std::max (worst, (double) std::abs (outputs[s][i] - outputs[1][i]));

        // A 5 % limit is well inside the 2π·1000/48000 ≈ 13 % that one sample of skew would give.
        EXPECT_LT (worst, 0.05 * amplitude) << "amp " << s;
    }
}

TEST_F (AmplifierStageTest, SwitchingAmpsCrossfadesOver100Milliseconds)
{
    const int latency = amp.getLatency();
    // Slices of 48 samples are 1 ms each, so the 4800-sample (100 ms) fade takes 100 slices.
    const std::vector<float> slice (48, 0.1f);
    settings.oversampling = 1;
    amplifierStageRun (amp, settings, slice);
    // The first run after prepare lands on amp 1 at full gain, with no fade.
    ASSERT_EQ (amp.getAmpGain (1), 1.0f);
    EXPECT_FALSE (amp.didAmpRun (3));

    settings.oversampling = 3;

    // The fade ends at slice 100; the remaining 10 slices check that it holds at 1.
    for (int k = 1; k <= 110; ++k)
    {
        const bool fadingOutBefore = amp.getAmpGain (1) > 0.0f;
        amplifierStageRun (amp, settings, slice);
        // For example, slice 25 gives 25 × 48 / 4800 = 0.25.
        const float expected = std::min (1.0f, (float) k * 48.0f / 4800.0f);
        EXPECT_NEAR (amp.getAmpGain (3), expected, 1.0e-4f) << "slice " << k;
        EXPECT_NEAR (amp.getAmpGain (1), 1.0f - expected, 1.0e-4f) << "slice " << k;
        EXPECT_NEAR (amp.getAmpGain (0) + amp.getAmpGain (1) + amp.getAmpGain (2) + amp.getAmpGain (3),
                     1.0f, 1.0e-6f);
        // The outgoing amp runs only in slices that begin with it still audible: at slice 100 it
        // starts at 0.01 and runs, and from slice 101 it stops.
        EXPECT_EQ (amp.didAmpRun (1), fadingOutBefore) << "slice " << k;
        EXPECT_TRUE (amp.didAmpRun (3));
        EXPECT_FALSE (amp.didAmpRun (0) || amp.didAmpRun (2));
        ASSERT_EQ (amp.getLatency(), latency);
    }

    EXPECT_EQ (amp.getAmpGain (3), 1.0f);
    EXPECT_FALSE (amp.didAmpRun (1));
}

TEST_F (AmplifierStageTest, ResetSelectsTheAmpWithoutAFade)
{
    const std::vector<float> slice (64, 0.0f);
    settings.oversampling = 2;
    // After reset the first setup selects amp 2 outright, so it is at full gain from the first
    // slice.
    amp.reset();
    amplifierStageRun (amp, settings, slice);
    EXPECT_EQ (amp.getAmpGain (2), 1.0f);
    EXPECT_TRUE (amp.didAmpRun (2));
    EXPECT_FALSE (amp.didAmpRun (1));
}

TEST_F (AmplifierStageTest, DisabledAmplifierGivesTheInputDelayedExactly)
{
    // Disabled, with the level, blend, channel and gain all set high, to show that none of them
    // reaches the output.
    settings.enabled = suvel::SliceRamp::constant (0.0f);
    settings.levelGain = suvel::SliceRamp::constant (4.0f);
    settings.blend = suvel::SliceRamp::constant (50.0f);
    settings.channel = suvel::SliceRamp::constant (1.0f);
    settings.gain = suvel::SliceRamp::constant (10.0f);
    const int latency = amp.getLatency();
    const auto input = t::makeSine (330.0, amplifierStageRate, 3000, 0.7f);
    const auto out = amplifierStageRun (amp, settings, input, 300);

    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (out[i], i < (size_t) latency ? 0.0f : input[i - (size_t) latency]) << i;
}

TEST_F (AmplifierStageTest, ZeroBlendGivesTheLevelledDelayedInput)
{
    // With zero blend only the levelled dry path is heard, so even gain 10 leaves the output at
    // 0.5 times the delayed input.
    settings.blend = suvel::SliceRamp::constant (0.0f);
    settings.levelGain = suvel::SliceRamp::constant (0.5f);
    settings.gain = suvel::SliceRamp::constant (10.0f);
    const int latency = amp.getLatency();
    const auto input = t::makeSine (330.0, amplifierStageRate, 3000, 0.7f);
    const auto out = amplifierStageRun (amp, settings, input);

    for (size_t i = (size_t) latency; i < input.size(); ++i)
        ASSERT_NEAR (out[i], 0.5f * input[i - (size_t) latency], 1.0e-6f) << i;
}

TEST_F (AmplifierStageTest, SilenceGivesExactSilenceInEveryAmpAndVoicing)
{
    const std::vector<float> silence (2048, 0.0f);

    for (int s = 0; s < AmplifierStage::numAmps; ++s)
    {
        for (float channel : { 0.0f, 0.4f, 1.0f })
        {
            settings.oversampling = s;
            settings.channel = suvel::SliceRamp::constant (channel);
            // Maximum gain and master would bring out any offset or leftover state as a nonzero
            // sample.
            settings.gain = suvel::SliceRamp::constant (10.0f);
            settings.masterDb = suvel::SliceRamp::constant (6.0f);
            amp.reset();

            for (float x : amplifierStageRun (amp, settings, silence))
                ASSERT_EQ (x, 0.0f) << "amp " << s << " channel " << channel;
        }
    }
}

TEST (AmplifierStageSettingsTest, GainAndToneControlsMapToTheirRanges)
{
    struct Case { float gain, master, tone; double cleanDb, driveDb, masterDb, toneDb, presenceDb; };
    // Worked mapping: gain 0, 5 and 10 give clean -6, 6 and 18 dB and drive 6, 24 and 42 dB, so
    // clean gains 2.4 dB per step and drive 3.6. Tone 0 to 10 maps to -12 to 12 dB, presence to -8
    // to 8 dB, and master passes through in dB.
    const Case cases[] = {
        { 0.0f, -24.0f, 0.0f, -6.0, 6.0, -24.0, -12.0, -8.0 },
        { 10.0f, 6.0f, 10.0f, 18.0, 42.0, 6.0, 12.0, 8.0 },
        { 5.0f, 0.0f, 5.0f, 6.0, 24.0, 0.0, 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        AmplifierStage::Settings settings;
        settings.gain = suvel::SliceRamp::constant (c.gain);
        settings.masterDb = suvel::SliceRamp::constant (c.master);
        settings.bass = settings.middle = settings.treble = settings.presence = c.tone;
        // makeSliceSettings is static, so no prepared stage is needed.
        const auto s = AmplifierStage::makeSliceSettings (settings);
        auto db = [] (float gain) { return 20.0 * std::log10 ((double) gain); };
        EXPECT_NEAR (db (s.driveEnd[suvel::OversampledAmp::clean]), c.cleanDb, 1.0e-4) << c.gain;
        EXPECT_NEAR (db (s.driveEnd[suvel::OversampledAmp::drive]), c.driveDb, 1.0e-4) << c.gain;
        EXPECT_NEAR (db (s.masterEnd), c.masterDb, 1.0e-4) << c.master;
        EXPECT_NEAR (s.bassDb, c.toneDb, 1.0e-5);
        EXPECT_NEAR (s.middleDb, c.toneDb, 1.0e-5);
        EXPECT_NEAR (s.trebleDb, c.toneDb, 1.0e-5);
        EXPECT_NEAR (s.presenceDb, c.presenceDb, 1.0e-5);
    }
}

TEST_F (AmplifierStageTest, VoicingsRunOnlyWhileTheyAreHeard)
{
    struct Case { float start, end; bool clean, drive; };
    const Case cases[] = {
        { 0.0f, 0.0f, true, false },
        { 1.0f, 1.0f, false, true },
        { 0.0f, 0.3f, true, true },          // a switch in progress mixes both
        { 0.7f, 0.7f, true, true },
        { 1.0f - 6.0e-8f, 1.0f - 6.0e-8f, false, true }, // a smoother stalled an ulp short of Drive
        { 1.0e-30f, 1.0e-30f, true, false },
    };
    // 512 samples make exactly one slice per case.
    const auto input = t::makeSine (220.0, amplifierStageRate, 512, 0.3f);

    for (const auto& c : cases)
    {
        // The channel ramps from start to end across the slice; the fixture's stage is not reset,
        // so state carries over between cases.
        settings.channel = { c.start, c.end };
        amplifierStageRun (amp, settings, input);
        // Only amp 1 (2x oversampling) is checked.
        EXPECT_EQ (amp.getAmp (1).didVoicingRun (suvel::OversampledAmp::clean), c.clean) << c.start << " " << c.end;
        EXPECT_EQ (amp.getAmp (1).didVoicingRun (suvel::OversampledAmp::drive), c.drive) << c.start << " " << c.end;
    }
}

TEST_F (AmplifierStageTest, NonFiniteInputIsSilencedAndTheStateStaysClean)
{
    settings.channel = suvel::SliceRamp::constant (1.0f);
    const auto input = t::makeSine (440.0, amplifierStageRate, 4096, 0.5f);
    auto poisoned = input, zeroed = input;
    poisoned[700] = std::numeric_limits<float>::quiet_NaN();
    poisoned[701] = std::numeric_limits<float>::infinity();
    // The reference puts zeros where the poisoned run has NaN and infinity, so any difference
    // would show that non-finite input leaked into the state.
    zeroed[700] = zeroed[701] = 0.0f;

    for (int s = 0; s < AmplifierStage::numAmps; ++s)
    {
        settings.oversampling = s;
        amp.reset();
        const auto out = amplifierStageRun (amp, settings, poisoned);
        amp.reset();
        const auto reference = amplifierStageRun (amp, settings, zeroed);

        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ (out[i], reference[i]) << "amp " << s << " sample " << i;
    }
}

TEST_F (AmplifierStageTest, LoudInputStaysFiniteAndBounded)
{
    // A fixed seed keeps the noise the same on every run.
    juce::Random random (3);
    std::vector<float> noise (19200);

    for (auto& x : noise)
        x = (random.nextFloat() * 2.0f - 1.0f) * 8.0f;

    settings.gain = suvel::SliceRamp::constant (10.0f);
    settings.masterDb = suvel::SliceRamp::constant (6.0f);
    settings.bass = settings.middle = settings.treble = settings.presence = 10.0f;

    for (int s = 0; s < AmplifierStage::numAmps; ++s)
    {
        for (float channel : { 0.0f, 1.0f })
        {
            settings.oversampling = s;
            settings.channel = suvel::SliceRamp::constant (channel);
            amp.reset();

            for (float x : amplifierStageRun (amp, settings, noise))
            {
                ASSERT_TRUE (std::isfinite (x));
                // Even with every control at maximum the output stays below the input's own ±8
                // limit.
                ASSERT_LT (std::abs (x), 8.0f) << "amp " << s << " channel " << channel;
            }
        }
    }
}

TEST (AmplifierStageRatesTest, EveryAmpWorksAtTheEdgesOfTheRateRange)
{
    // At 192 kHz the 8x amp runs at 1.5 MHz, where the 10 Hz high-passes sit closest to the unit circle.
    for (double sampleRate : { 44100.0, 192000.0 })
    {
        AmplifierStage amp;
        amp.prepare (sampleRate);
        AmplifierStage::Settings settings;
        settings.gain = suvel::SliceRamp::constant (0.0f);
        // Half a second of tone at the rate under test.
        const auto input = t::makeSine (1000.0, sampleRate, (int) sampleRate / 2, 0.05f);
        double firstAmplitude = 0.0;

        for (int s = 0; s < AmplifierStage::numAmps; ++s)
        {
            settings.oversampling = s;
            amp.reset();
            const auto out = amplifierStageRun (amp, settings, input);

            for (float x : out)
                ASSERT_TRUE (std::isfinite (x));

            // 4410 samples at 44.1 kHz and 19200 at 192 kHz, i.e. 100 and 400 periods.
            const int tail = (int) sampleRate / 10; // a whole number of 1 kHz periods
            const double amplitude = t::toneAmplitude (out.data() + out.size() - (size_t) tail, tail, 1000.0, sampleRate);

            if (s == 0)
                firstAmplitude = amplitude;

            EXPECT_GT (amplitude, 0.001) << sampleRate << " Hz, amp " << s;
            // Every oversampling factor must pass the tone within 2 % of the amp 0 level.
            EXPECT_NEAR (amplitude, firstAmplitude, 0.02 * firstAmplitude) << sampleRate << " Hz, amp " << s;
        }
    }
}

} // namespace
