/*
 * Drives the gate at 48 kHz in two ways: `feed` hands detected levels in dB straight to
 * `applyLevel`, one call per sample, and the sweep sends stereo samples through `processSample`,
 * so the detector's envelope decides. The checks cover the hysteresis (it opens only strictly
 * above threshold + 3 dB and counts its hold down only strictly below the threshold), the
 * attenuation a closed gate settles on, the return to exact unity when it reopens, the detector's
 * floor, and what `reset` clears.
 */
#include "engine/dsp/NoiseGate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using suvel::NoiseGate;

class NoiseGateTest : public ::testing::Test
{
protected:
    // Prepares before setup, since the hold in samples depends on the rate: 30 ms at 48 kHz gives
    // the 1440 the tests expect.
    void configure (float holdMs, float rangeDb = 60.0f)
    {
        NoiseGate::Settings settings;
        settings.thresholdDb = threshold;
        settings.attackMs = 1.0f;
        settings.holdMs = holdMs;
        settings.releaseMs = 10.0f;
        settings.rangeDb = rangeDb;
        gate.prepare (48000.0);
        gate.setup (settings);
    }

    // Skips the detector entirely, so each test states the exact level the gate sees on every
    // sample.
    void feed (float levelDb, int samples)
    {
        for (int i = 0; i < samples; ++i)
            gate.applyLevel (levelDb);
    }

    // Shared by `configure` and by the expected levels, so the tests move with it.
    const float threshold = -60.0f;
    NoiseGate gate;
};

TEST_F (NoiseGateTest, OpensOnlyAboveThreeDecibelsOverTheThreshold)
{
    configure (30.0f);
    // A thousand samples at exactly threshold + 3 dB stay shut, which shows the opening test is a
    // strict greater-than.
    feed (threshold + 3.0f, 1000);
    EXPECT_FALSE (gate.isOpen()) << "exactly +3 dB must not open";

    feed (threshold + 3.01f, 1);
    EXPECT_TRUE (gate.isOpen());
    // Opening loads the hold counter with the full hold length in samples.
    EXPECT_EQ (gate.getHoldCounter(), 1440); // 30 ms at 48 kHz
}

TEST_F (NoiseGateTest, LevelAtTheThresholdNeitherClosesNorCountsDown)
{
    configure (30.0f);
    feed (-40.0f, 1);
    ASSERT_TRUE (gate.isOpen());

    // Five thousand samples at exactly the threshold leave the counter at 1440, so only a level
    // strictly under the threshold counts down.
    feed (threshold, 5000);
    EXPECT_TRUE (gate.isOpen());
    EXPECT_EQ (gate.getHoldCounter(), 1440);

    // 1440 samples below use up the hold and the gate stays open; it closes on the sample after
    // the counter reaches zero.
    feed (threshold - 0.01f, 1440);
    EXPECT_TRUE (gate.isOpen()) << "the hold lasts 1440 samples";
    feed (threshold - 0.01f, 1);
    EXPECT_FALSE (gate.isOpen());
}

TEST_F (NoiseGateTest, ZeroHoldClosesOnTheFirstSampleBelow)
{
    configure (0.0f);
    feed (-40.0f, 1);
    ASSERT_TRUE (gate.isOpen());
    feed (threshold - 0.01f, 1);
    EXPECT_FALSE (gate.isOpen());
}

TEST_F (NoiseGateTest, ClosedGainSettlesOnTheRangeShare)
{
    struct Case { float belowDb; float rangeDb; float expectedDb; };
    // The expected gain is -range × min(below, 6) / 6: for example, 3 dB below with a 20 dB range
    // gives -20 × 3 / 6 = -10 dB.
    const Case cases[] = {
        { 0.0f, 60.0f, 0.0f },    // closed at the threshold: no attenuation yet
        { 3.0f, 60.0f, -30.0f },  // half-way down the 6 dB slope: half the range
        { 6.0f, 60.0f, -60.0f },  // full range from 6 dB below
        { 30.0f, 60.0f, -60.0f },
        { 3.0f, 20.0f, -10.0f },
        { 10.0f, 0.0f, 0.0f },    // no range, no attenuation
    };

    for (const auto& c : cases)
    {
        configure (0.0f, c.rangeDb);
        // One second at a fixed level, with no hold, is long enough for the 10 ms release to
        // settle on its target.
        feed (threshold - c.belowDb, 48000);
        EXPECT_FALSE (gate.isOpen());
        EXPECT_NEAR (gate.getGainDb(), c.expectedDb, 0.01f) << "below " << c.belowDb << " range " << c.rangeDb;
    }
}

TEST_F (NoiseGateTest, OpeningReturnsToUnityGain)
{
    configure (0.0f);
    feed (-100.0f, 48000);
    ASSERT_NEAR (gate.getGainDb(), -60.0f, 0.01f);
    float gain = 0.0f;

    // -20 dB is far above the -57 dB opening level, so the gate opens and glides back from -60 dB
    // within the second.
    for (int i = 0; i < 48000; ++i)
        gain = gate.applyLevel (-20.0f);

    EXPECT_NEAR (gain, 1.0f, 1.0e-5f);

    // The glide lands on 0 dB itself rather than creeping on through subnormal values, which cost
    // many times a normal sample where flush-to-zero is not set (as here).
    EXPECT_EQ (gate.getGainDb(), 0.0f);
    EXPECT_EQ (gain, 1.0f);
}

TEST_F (NoiseGateTest, SignalSweepSwitchesExactlyAtTheDetectedLevels)
{
    // A slow swell from -110 dBFS to -10 dBFS and back: the gate must open on the first sample whose
    // detected level passes threshold + 3 dB and close on the first one under the threshold.
    for (float thresholdDb : { -90.0f, -60.0f, -20.0f })
    {
        NoiseGate::Settings settings;
        settings.thresholdDb = thresholdDb;
        settings.holdMs = 0.0f;
        gate.prepare (48000.0);
        gate.setup (settings);
        int opened = 0, closed = 0;

        for (int i = 0; i < 96000; ++i)
        {
            // A triangle in dB: it rises 100 dB over 48000 samples to a peak of -10 dB at the
            // middle, then falls back.
            const float db = -110.0f + 100.0f * (float) (i < 48000 ? i : 96000 - i) / 48000.0f;
            // The sign alternates on every sample, so only the magnitude can carry the level.
            const float x = std::pow (10.0f, db / 20.0f) * ((i % 2) ? 1.0f : -1.0f);
            const bool wasOpen = gate.isOpen();
            gate.processSample (x, 0.5f * x);
            // The detected level in dB, taken after the sample, is what each branch below holds
            // against the thresholds.
            const float level = NoiseGate::levelDb (gate.getEnvelope());

            if (gate.isOpen() && ! wasOpen)
            {
                ++opened;
                EXPECT_GT (level, thresholdDb + 3.0f);
            }
            else if (! gate.isOpen() && wasOpen)
            {
                ++closed;
                EXPECT_LT (level, thresholdDb);
            }
            else if (gate.isOpen())
            {
                EXPECT_GE (level, thresholdDb) << "an open gate with no hold closes under the threshold";
            }
            else
            {
                EXPECT_LE (level, thresholdDb + 3.0f);
            }
        }

        // A single opening and a single closing on a slow sweep show the 3 dB gap keeps the gate
        // from chattering at the crossing.
        EXPECT_EQ (opened, 1) << thresholdDb;
        EXPECT_EQ (closed, 1) << thresholdDb;
        EXPECT_LT (gate.getGainDb(), -30.0f) << "closing towards the range";
    }
}

TEST_F (NoiseGateTest, DetectorLevelIsFloored)
{
    // A zero envelope gives the -180 dB floor instead of minus infinity; 20 log10(0.5) ≈ -6.0206.
    EXPECT_FLOAT_EQ (NoiseGate::levelDb (0.0f), -180.0f);
    EXPECT_NEAR (NoiseGate::levelDb (0.5f), -6.0206f, 1.0e-3f);
}

TEST_F (NoiseGateTest, ResetClosesWithUnityGainAndAnEmptyDetector)
{
    configure (30.0f);
    // A single sample this loud already lifts the envelope past -57 dB, so the gate opens at once.
    gate.processSample (0.5f, -0.7f);
    ASSERT_TRUE (gate.isOpen());
    gate.reset();
    EXPECT_FALSE (gate.isOpen());
    EXPECT_EQ (gate.getGainDb(), 0.0f);
    EXPECT_EQ (gate.getEnvelope(), 0.0f);
    EXPECT_EQ (gate.getHoldCounter(), 0);
}

} // namespace
