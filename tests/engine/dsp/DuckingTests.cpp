#include "engine/dsp/Ducking.h"
#include "engine/stages/DelayStage.h"
#include "engine/stages/ReverbStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace suvel
{
namespace
{

float fromDb (double db) { return (float) std::pow (10.0, db / 20.0); }
double toDb (float gain) { return 20.0 * std::log10 ((double) gain); }

// Not at all below -36 dBFS, the full depth from -12 dBFS up, and in between a share of the depth
// that grows linearly with the level in dB, never rising as the level rises.
TEST (DuckingCurve, LowersByAShareOfTheDepthThatGrowsFromMinus36ToMinus12Dbfs)
{
    for (float depth : { 1.0f, 4.0f, 6.0f, 12.0f, 24.0f })
    {
        const auto curve = DuckingCurve::forDepth (depth);

        for (double level : { -120.0, -60.0, -40.0, -36.001 })
            EXPECT_EQ (curve.gain (fromDb (level)), 1.0f) << depth << " dB at " << level << " dBFS";
        EXPECT_EQ (curve.gain (0.0f), 1.0f);

        for (double level : { -12.0, -11.999, -6.0, 0.0, 12.0 })
            EXPECT_NEAR (toDb (curve.gain (fromDb (level))), -depth, 1.0e-4) << depth << " dB at " << level << " dBFS";

        float previous = 1.0f;
        for (double level = -50.0; level <= 6.0; level += 0.01)
        {
            const float gain = curve.gain (fromDb (level));
            ASSERT_LE (gain, previous) << depth << " dB at " << level << " dBFS";
            previous = gain;

            if (level > -36.0 && level < -12.0)
            {
                const double expectedDb = -depth * (level + 36.0) / 24.0;
                ASSERT_NEAR (toDb (gain), expectedDb, 1.0e-3) << depth << " dB at " << level << " dBFS";
            }
        }
    }
}

TEST (DuckingCurve, NoDepthLeavesEveryLevelAlone)
{
    const auto curve = DuckingCurve::forDepth (0.0f);
    std::vector<float> levels { 0.0f, 0.01f, 0.1f, 0.5f, 1.0f, 8.0f };
    curve.apply (levels.data(), (int) levels.size());

    for (float gain : levels)
        EXPECT_EQ (gain, 1.0f);
}

/** Samples from the start of a step of the follower's input until its envelope has covered
    1 - 1/e of the step: its time constant. */
int samplesToCover (Ducking& ducking, float from, float to)
{
    const float target = to + (from - to) / (float) std::exp (1.0);
    for (int i = 1; i < 1000000; ++i)
    {
        float envelope;
        ducking.follow (&to, &to, &envelope, 1);
        if (from < to ? envelope >= target : envelope <= target)
            return i;
    }
    return -1;
}

// The envelope rises with a 5 ms and falls with a 150 ms time constant, at every rate (within the
// rounding of a float coefficient this close to 1, and of a float envelope that stalls just short
// of its level).
TEST (Ducking, FollowerAttacksInFiveAndReleasesInOneHundredFiftyMilliseconds)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        Ducking ducking;
        ducking.prepare (rate);

        EXPECT_NEAR (samplesToCover (ducking, 0.0f, 0.5f), rate * 0.005, 1.0 + rate * 0.005 * 0.002) << rate;

        const float settled = 0.5f;
        float envelope;
        for (int i = 0; i < (int) rate; ++i)
            ducking.follow (&settled, &settled, &envelope, 1);
        EXPECT_NEAR (ducking.getEnvelope(), settled, 1.0e-4f);

        EXPECT_NEAR (samplesToCover (ducking, ducking.getEnvelope(), 0.0f), rate * 0.15, 1.0 + rate * 0.15 * 0.002) << rate;

        ducking.reset();
        EXPECT_EQ (ducking.getEnvelope(), 0.0f);
    }
}

TEST (Ducking, FollowsTheLouderSide)
{
    Ducking sides, both;
    sides.prepare (48000.0);
    both.prepare (48000.0);
    sides.setDepth (12.0f);
    both.setDepth (12.0f);

    const int n = 4096;
    std::vector<float> quiet (n), loud (n), sidesGain (n), bothGain (n);
    for (int i = 0; i < n; ++i)
    {
        loud[(size_t) i] = 0.3f * (float) std::sin (0.01 * i);
        quiet[(size_t) i] = 0.1f * loud[(size_t) i];
    }

    sides.process (quiet.data(), loud.data(), sidesGain.data(), n);
    both.process (loud.data(), loud.data(), bothGain.data(), n);
    EXPECT_EQ (sidesGain, bothGain);
    EXPECT_LT (bothGain.back(), fromDb (-6.0)); // ducking well under way
}

// A NaN or infinite dry sample counts as silence: the gains, during and after it, are those of
// the same signal with a zero in its place.
TEST (Ducking, NonFiniteDrySamplesCountAsSilence)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    for (float bad : { nan, inf, -inf })
    {
        for (int side = 0; side < 3; ++side) // left, right, both
        {
            Ducking poisoned, clean;
            for (auto* d : { &poisoned, &clean })
            {
                d->prepare (48000.0);
                d->setDepth (9.0f);
            }

            const int n = 24000;
            std::vector<float> left (n), right (n);
            for (int i = 0; i < n; ++i)
                left[(size_t) i] = right[(size_t) i] = 0.4f * (float) std::sin (0.03 * i);
            auto cleanLeft = left, cleanRight = right;

            for (int i = 6000; i < 15000; ++i) // long enough for the envelope to fall a long way
            {
                if (side != 1) { left[(size_t) i] = bad; cleanLeft[(size_t) i] = 0.0f; }
                if (side != 0) { right[(size_t) i] = bad; cleanRight[(size_t) i] = 0.0f; }
            }

            std::vector<float> poisonedGain (n), cleanGain (n);
            for (int start = 0; start < n; start += 512)
            {
                const int count = std::min (512, n - start);
                poisoned.process (left.data() + start, right.data() + start, poisonedGain.data() + start, count);
                clean.process (cleanLeft.data() + start, cleanRight.data() + start, cleanGain.data() + start, count);
            }

            for (int i = 0; i < n; ++i)
                ASSERT_EQ (poisonedGain[(size_t) i], cleanGain[(size_t) i]) << bad << " side " << side << " at " << i;
        }
    }
}

/** The delay and the reverb run on loud playing with a 200 ms stretch of non-finite samples
    (or silence, for the reference), in slices. */
struct StereoRun
{
    std::vector<float> left, right;
};

StereoRun loudPlayingWithAGap (float gapValue)
{
    const int n = 48000;
    StereoRun run { std::vector<float> (n), std::vector<float> (n) };
    for (int i = 0; i < n; ++i)
    {
        const float x = 0.5f * (float) std::sin (2.0 * M_PI * 330.0 * i / 48000.0);
        const bool inGap = i >= 12000 && i < 21600;
        run.left[(size_t) i] = inGap ? gapValue : x;
        run.right[(size_t) i] = inGap ? gapValue : 0.8f * x;
    }
    return run;
}

template <typename Stage>
StereoRun runUser (const typename Stage::Settings& settings, StereoRun run)
{
    Stage stage;
    stage.prepare (48000.0);
    for (size_t start = 0; start < run.left.size(); start += 512)
    {
        const int n = (int) std::min<size_t> (512, run.left.size() - start);
        runStage (stage, settings, { run.left.data() + start, run.right.data() + start, n });
    }
    return run;
}

// Both users of the ducking come out of a stretch of non-finite playing exactly as out of the same
// stretch of silence: their followers recover alike.
TEST (Ducking, BothUsersRecoverFromNonFiniteInputAsFromSilence)
{
    DelayStage::Settings delay; // repeats every dotted eighth at 120 BPM
    delay.duck = 12.0f;
    delay.mix = SliceRamp::constant (100.0f);
    delay.enabled = SliceRamp::constant (1.0f);

    ReverbStage::Settings reverb;
    reverb.decay = 4.0f;
    reverb.duck = 12.0f;
    reverb.mix = SliceRamp::constant (100.0f);
    reverb.enabled = SliceRamp::constant (1.0f);

    const auto silence = loudPlayingWithAGap (0.0f);
    const size_t afterGap = 21600;

    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        const auto poisoned = loudPlayingWithAGap (bad);
        const StereoRun outputs[2][2] { { runUser<DelayStage> (delay, poisoned), runUser<DelayStage> (delay, silence) },
                                        { runUser<ReverbStage> (reverb, poisoned), runUser<ReverbStage> (reverb, silence) } };

        for (int user = 0; user < 2; ++user)
        {
            const auto& out = outputs[user][0];
            const auto& reference = outputs[user][1];
            for (size_t i = afterGap; i < out.left.size(); ++i)
            {
                ASSERT_EQ (out.left[i], reference.left[i]) << (user == 0 ? "delay" : "reverb") << ", " << bad << " at " << i;
                ASSERT_EQ (out.right[i], reference.right[i]) << (user == 0 ? "delay" : "reverb") << ", " << bad << " at " << i;
            }
        }
    }
}

} // namespace
} // namespace suvel
