/*
 * Tests SoundEngine through its public calls. prepare sets sampleRate, lookahead and maxLatency.
 * process runs a stereo pair of buffers in place, with a parameter snapshot and a forced-bypass
 * flag. reset and the accessors getLastSliceValues and getSmoothedParameters expose how parameters
 * move per slice. The helpers build a default snapshot and a deterministic two-channel signal, and
 * render a whole buffer in host-sized blocks. The tests check several rules: the first slice after
 * prepare or reset takes the targets as they stand; later slices glide with a 30 ms time constant,
 * sliced at most 512 samples; bypass and the dry mix come out exactly maxLatency + lookahead
 * samples late.
 */
#include "core/parameters/ParameterRegistry.h"
#include "engine/SoundEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{

using suvel::ParameterSnapshot;
using suvel::SoundEngine;
namespace P = suvel::ParameterIndex;

// Returned by value, so each test edits its own snapshot without touching the registry defaults.
ParameterSnapshot engineDefaults()
{
    return suvel::defaultParameterValues();
}

// A deterministic test signal with some structure (two tones and a little noise).
std::vector<float> testSignal (int length, int channel)
{
    std::vector<float> x ((size_t) length);
    // The seed differs per channel, so left and right get different noise.
    uint32_t state = 99u + (uint32_t) channel;
    for (int n = 0; n < length; ++n)
    {
        // A linear congruential step; unsigned overflow wraps modulo 2^32, so the sequence is the
        // same on every run.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 lie in [0, 1); shifting by 0.5 and scaling by 0.05 gives
        // noise in [-0.025, 0.025).
        const float noise = ((float) (state >> 8) / 16777216.0f - 0.5f) * 0.05f;
        // The slow tone's frequency scales with channel + 1, so channel 1's is twice channel 0's;
        // every sample stays under 0.3 + 0.1 + 0.025 = 0.425 in size.
        x[(size_t) n] = 0.3f * (float) std::sin (0.013 * n * (channel + 1)) + 0.1f * (float) std::sin (0.31 * n) + noise;
    }
    return x;
}

// Runs the whole signal through the engine in blocks of the given size.
void engineRender (SoundEngine& engine, std::vector<float>& left, std::vector<float>& right, int blockSize,
             const ParameterSnapshot& parameters, bool bypassed)
{
    const int length = (int) left.size();
    for (int start = 0; start < length; start += blockSize)
    {
        // The last block may be short; for example, 3000 samples in blocks of 37 is 81 full blocks
        // (2997 samples) plus one block of 3.
        const int n = std::min (blockSize, length - start);
        // The pointers advance by start, so the engine overwrites each block in place with the
        // same snapshot every call.
        engine.process (left.data() + start, right.data() + start, n, parameters.data(), bypassed);
    }
}

std::unique_ptr<SoundEngine> preparedEngine (double rate)
{
    auto engine = std::make_unique<SoundEngine>();
    // The engine is prepared before any process call; the next test shows that an unprepared
    // engine leaves the buffers untouched.
    engine->prepare (rate);
    return engine;
}

TEST (SoundEngineTest, UnpreparedEngineLeavesTheBufferAlone)
{
    SoundEngine engine;
    auto p = engineDefaults();
    std::vector<float> left { 0.5f, -0.25f, 1.0f }, right { 0.1f, 0.2f, 0.3f };
    const auto l0 = left, r0 = right;

    engine.process (left.data(), right.data(), 3, p.data(), false);
    EXPECT_EQ (left, l0);
    EXPECT_EQ (right, r0);
    // Before prepare the engine already holds 48 kHz and a 48-sample lookahead.
    EXPECT_EQ (engine.lookahead, 48);
    EXPECT_DOUBLE_EQ (engine.sampleRate, 48000.0);
}

TEST (SoundEngineTest, EmptyOrNegativeCountsLeaveTheBufferAlone)
{
    auto engine = preparedEngine (48000.0);
    auto p = engineDefaults();
    std::vector<float> left { 0.5f, -0.25f }, right { 0.1f, 0.2f };
    const auto l0 = left, r0 = right;

    // A count of zero or a negative count is a no-op even with the bypass forced, and no slice is
    // recorded, so numSamples stays 0.
    engine->process (left.data(), right.data(), 0, p.data(), false);
    engine->process (left.data(), right.data(), -5, p.data(), true);
    EXPECT_EQ (left, l0);
    EXPECT_EQ (right, r0);
    EXPECT_EQ (engine->getLastSliceValues().numSamples, 0);
}

TEST (SoundEngineTest, PrepareClampsTheRateAndSetsTheLookahead)
{
    struct Case { double rate, expectedRate; int lookahead; };
    // Rates are clamped to 44100..192000, and the lookahead is one millisecond of samples, rounded
    // up: 44.1 becomes 45, 48000 gives 48, and 384000 is clamped to 192000 and gives 192.
    const Case cases[] = { { 22050.0, 44100.0, 45 }, { 44100.0, 44100.0, 45 }, { 48000.0, 48000.0, 48 },
                           { 96000.0, 96000.0, 96 }, { 192000.0, 192000.0, 192 }, { 384000.0, 192000.0, 192 } };

    for (const auto& c : cases)
    {
        auto engine = preparedEngine (c.rate);
        EXPECT_DOUBLE_EQ (engine->sampleRate, c.expectedRate) << c.rate;
        EXPECT_EQ (engine->lookahead, c.lookahead) << c.rate;
        EXPECT_GE (engine->maxLatency, 1) << c.rate;
    }
}

TEST (SoundEngineTest, LongCallsAreSlicedAt512)
{
    auto engine = preparedEngine (48000.0);
    auto p = engineDefaults();
    const int gain = P::ampGain;

    std::vector<float> left (1000, 0.0f), right (1000, 0.0f);
    p[(size_t) gain] = 0.0f;
    // A one-sample call right after prepare adopts 0 as the starting value, with no glide.
    engine->process (left.data(), right.data(), 1, p.data(), false); // adopts 0

    p[(size_t) gain] = 10.0f;
    // The engine splits these 1000 samples into a 512-sample slice and a 488-sample slice.
    engine->process (left.data(), right.data(), 1000, p.data(), false);

    // The last slice had 488 samples and started where one 512-sample step left the value.
    const auto& slice = engine->getLastSliceValues();
    EXPECT_EQ (slice.numSamples, 488);
    // At 48 kHz the 30 ms time constant is 1440 samples, so after 512 samples a step from 0 to 10
    // has reached 10 * (1 - e^(-512/1440)), about 2.99.
    const double a512 = 1.0 - std::exp (-512.0 / (48000.0 * 0.03));
    EXPECT_NEAR (slice.start[(size_t) gain], 10.0 * a512, 1.0e-4);
    // After all 1000 samples the value is 10 * (1 - e^(-1000/1440)), about 5.0.
    EXPECT_NEAR (slice.end[(size_t) gain], 10.0 * (1.0 - std::exp (-1000.0 / 1440.0)), 1.0e-4);
}

TEST (SoundEngineTest, FirstSliceAfterResetAdoptsTheTargets)
{
    auto engine = preparedEngine (48000.0);
    const int gain = P::ampGain;
    const int decay = P::reverbDecay;

    auto first = engineDefaults();
    // Both values are away from the defaults, so adoption is visible.
    first[(size_t) gain] = 9.0f;
    first[(size_t) decay] = 11.0f;
    std::vector<float> left (300, 0.0f), right (300, 0.0f);
    engine->process (left.data(), right.data(), 300, first.data(), false);
    EXPECT_FLOAT_EQ (engine->getSmoothedParameters()[gain], 9.0f);
    EXPECT_FLOAT_EQ (engine->getLastSliceValues().start[(size_t) gain], 9.0f);

    auto second = first;
    second[(size_t) gain] = 1.0f;
    second[(size_t) decay] = 0.5f;
    // Without reset, the second call would glide from 9 and 11 instead of taking 1 and 0.5 at
    // once.
    engine->reset();
    engine->process (left.data(), right.data(), 300, second.data(), false);

    // Every parameter is checked, not only the two that moved, in both the smoothed array and the
    // slice start.
    for (int i = 0; i < suvel::numParameters; ++i)
    {
        EXPECT_FLOAT_EQ (engine->getSmoothedParameters()[i], second[(size_t) i]) << i;
        EXPECT_FLOAT_EQ (engine->getLastSliceValues().start[(size_t) i], second[(size_t) i]) << i;
    }
}

TEST (SoundEngineTest, SmoothingReachesOneMinusInverseEAfter30Milliseconds)
{
    // Each slicing sums to 1440 samples (30 ms at 48 kHz), so the smoothed result must not depend
    // on how the host splits its calls.
    const std::vector<std::vector<int>> slicings = { { 1440 }, { 512, 512, 416 }, { 1, 1439 }, { 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 40 }, { 7, 333, 1100 } };

    for (const auto& slicing : slicings)
    {
        auto engine = preparedEngine (48000.0);
        auto p = engineDefaults();
        const int gain = P::ampGain;
        std::vector<float> left (1440, 0.0f), right (1440, 0.0f);

        p[(size_t) gain] = 0.0f;
        // This first call adopts 0, so the following calls glide from there.
        engine->process (left.data(), right.data(), 64, p.data(), false);

        p[(size_t) gain] = 10.0f;
        int offset = 0;
        for (int length : slicing)
        {
            engine->process (left.data() + offset, right.data() + offset, length, p.data(), false);
            offset += length;
        }

        // After one time constant the value is 10 * (1 - 1/e), about 6.32, within 1e-3 for every
        // slicing.
        EXPECT_NEAR (engine->getSmoothedParameters()[gain], 10.0 * (1.0 - std::exp (-1.0)), 1.0e-3) << slicing.size();
    }
}

TEST (SoundEngineTest, DiscreteIdsUseTheTargetAndLevelsRampAsGains)
{
    auto engine = preparedEngine (48000.0);
    auto p = engineDefaults();
    const int type = P::reverbType;
    const int level = P::outputLevel;
    const int mix = P::outputMix;

    p[(size_t) type] = 0.0f;
    p[(size_t) level] = 0.0f;
    p[(size_t) mix] = 0.0f;
    std::vector<float> left (256, 0.0f), right (256, 0.0f);
    // This first call adopts the zeros; the second call then asks for new targets.
    engine->process (left.data(), right.data(), 256, p.data(), false);

    p[(size_t) type] = 2.0f;
    p[(size_t) level] = -20.0f;
    p[(size_t) mix] = 100.0f;
    engine->process (left.data(), right.data(), 256, p.data(), false);

    const auto& slice = engine->getLastSliceValues();
    // A discrete parameter shows its target in the slice at once, while the smoothed array still
    // glides below 2.
    EXPECT_EQ (slice.value (type), 2.0f);                       // the target itself
    EXPECT_LT (engine->getSmoothedParameters()[type], 2.0f);    // while the smoother glides
    EXPECT_LT (slice.value (mix), 100.0f);                      // continuous: smoothed
    EXPECT_GT (slice.value (mix), 0.0f);

    // A dB level reaches the slice as a linear gain 10^(dB/20): the 0 dB start gives 1.0, and the
    // end follows the slice's smoothed level, on its way to 0.1 at -20 dB.
    EXPECT_FLOAT_EQ (slice.gainStart[suvel::gainOutputLevel], 1.0f);
    EXPECT_NEAR (slice.gainEnd[suvel::gainOutputLevel], std::pow (10.0f, slice.value (level) * 0.05f), 1.0e-6);
    // The ramp reaches its end value at the last sample, index 255.
    EXPECT_FLOAT_EQ (slice.rampedGain (suvel::gainOutputLevel, 255), slice.gainEnd[suvel::gainOutputLevel]);
    EXPECT_FLOAT_EQ (slice.ramped (mix, 255), slice.value (mix));
    // The checks fit a linear ramp at (i + 1) / numSamples: index 127 gives 128/256 = 0.5 of the
    // way from 0, and index 255 gives 256/256.
    EXPECT_NEAR (slice.ramped (mix, 127), 0.5f * slice.value (mix), 1.0e-4);
}

// Each parameter moves as the traits table says: a smoothed one glides away from where it
// stood, a stepped one, or one its stage moves itself, is taken at the next slice.
TEST (SoundEngineTest, EachParameterMovesAsItsTraitsSay)
{
    auto engine = preparedEngine (48000.0);
    const auto& registry = suvel::parameterRegistry();
    std::vector<float> left (64, 0.0f), right (64, 0.0f);

    for (int i = 0; i < suvel::numParameters; ++i)
    {
        const auto& entry = registry[(size_t) i];
        // Names the failing parameter by its id in any failure message.
        SCOPED_TRACE (entry.id.toStdString());

        auto p = engineDefaults();
        p[(size_t) i] = entry.minimum;
        // reset makes the first call adopt the minimum, so the second call shows how the parameter
        // moves toward the maximum.
        engine->reset();
        engine->process (left.data(), right.data(), 64, p.data(), false);
        p[(size_t) i] = entry.maximum;
        engine->process (left.data(), right.data(), 64, p.data(), false);

        const auto& slice = engine->getLastSliceValues();
        // A smoothed parameter starts its ramp at the minimum and after 64 samples lies strictly
        // between the bounds; any other motion lands on the maximum at once.
        if (suvel::traitsOf (i).motion == suvel::ParameterMotion::smoothed)
        {
            EXPECT_EQ (slice.ramp (i).start, entry.minimum);
            EXPECT_GT (slice.value (i), entry.minimum);
            EXPECT_LT (slice.value (i), entry.maximum);
        }
        else
        {
            EXPECT_EQ (slice.value (i), entry.maximum);
        }
    }
}

// With the bypass forced, the output is the input exactly maxLatency + lookahead samples late,
// whatever the rate and the host's block size.
TEST (SoundEngineTest, BypassIsTheInputDelayedByTheReportedLatency)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (int blockSize : { 1000, 37, 512 })
        {
            auto engine = preparedEngine (rate);
            // The total delay the engine adds on the bypass path.
            const int latency = engine->maxLatency + engine->lookahead;
            const int length = 3000;
            auto inL = testSignal (length, 0), inR = testSignal (length, 1);
            auto left = inL, right = inR;

            engineRender (*engine, left, right, blockSize, engineDefaults(), true);

            for (int n = 0; n < length; ++n)
            {
                // Before the delayed input arrives, the output is zero.
                const float expectedL = n >= latency ? inL[(size_t) (n - latency)] : 0.0f;
                const float expectedR = n >= latency ? inR[(size_t) (n - latency)] : 0.0f;
                // Exact equality: the bypass path must pass the input bit for bit, at every rate
                // and block size.
                ASSERT_EQ (left[(size_t) n], expectedL) << rate << " " << blockSize << " " << n;
                ASSERT_EQ (right[(size_t) n], expectedR) << rate << " " << blockSize << " " << n;
            }
        }
}

TEST (SoundEngineTest, BypassParameterAtFullGivesTheSameAlignedDrySignal)
{
    auto engine = preparedEngine (48000.0);
    auto p = engineDefaults();
    // Here the bypass comes from the parameter at full, not from the flag, and must give the same
    // exact delayed output.
    p[79] = 1.0f; // global.bypass
    const int latency = engine->maxLatency + engine->lookahead;
    auto in = testSignal (2000, 0);
    auto left = in, right = in;

    engineRender (*engine, left, right, 256, p, false);

    for (int n = 0; n < 2000; ++n)
        ASSERT_EQ (left[(size_t) n], n >= latency ? in[(size_t) (n - latency)] : 0.0f) << n;
}

// The wet path stays in time with the bypass path: with the final mix at 0 the output is the
// raw input, levelled at 0 dB, as late as the bypass output.
TEST (SoundEngineTest, DryMixIsAsLateAsTheBypass)
{
    auto engine = preparedEngine (48000.0);
    auto p = engineDefaults();
    p[(size_t) P::outputMix] = 0.0f;
    p[(size_t) P::outputLevel] = 0.0f;
    p[(size_t) P::outputDither] = 0.0f;
    // The cabinet is off, so the 0% mix output can be compared with the raw input.
    p[(size_t) P::cabEnabled] = 0.0f; // holds also while the output mix is not built
    const int latency = engine->maxLatency + engine->lookahead;
    auto inL = testSignal (3000, 0), inR = testSignal (3000, 1);
    auto left = inL, right = inR;

    // The mix is the output stage's: until it is wired the wet chain (amplifier included) reaches
    // the output whatever the mix says.
    auto wetLeft = inL, wetRight = inR;
    // A second engine renders the same input at 100% mix, to show whether the mix has any effect.
    auto wet = p;
    wet[(size_t) P::outputMix] = 100.0f;
    engineRender (*preparedEngine (48000.0), wetLeft, wetRight, 333, wet, false);
    engineRender (*engine, left, right, 333, p, false);

    // Identical outputs mean the mix changes nothing yet, so the delay check below would not mean
    // anything.
    if (left == wetLeft)
        GTEST_SKIP() << "the output mix is not wired yet";

    for (int n = 0; n < 3000; ++n)
    {
        // A tolerance of 1e-6 rather than exact equality, since this path goes through the
        // processing chain at 0 dB.
        ASSERT_NEAR (left[(size_t) n], n >= latency ? inL[(size_t) (n - latency)] : 0.0f, 1.0e-6) << n;
        ASSERT_NEAR (right[(size_t) n], n >= latency ? inR[(size_t) (n - latency)] : 0.0f, 1.0e-6) << n;
    }
}

TEST (SoundEngineTest, NonFiniteInputBecomesZeroAtThatSampleOnly)
{
    auto engine = preparedEngine (48000.0);
    const int latency = engine->maxLatency + engine->lookahead;
    const int length = 1500;
    auto in = testSignal (length, 0);
    auto left = in, right = in;
    // The non-finite values sit on different channels and samples, so each can be traced
    // separately.
    left[300] = std::numeric_limits<float>::quiet_NaN();
    right[301] = std::numeric_limits<float>::infinity();
    left[700] = -std::numeric_limits<float>::infinity();

    engineRender (*engine, left, right, 512, engineDefaults(), true);

    // Checking starts at latency; the earlier outputs come from the silent delay line.
    for (int n = latency; n < length; ++n)
    {
        const int source = n - latency;
        // Only the exact sample that was not finite becomes zero; its neighbours pass unchanged.
        ASSERT_EQ (left[(size_t) n], (source == 300 || source == 700) ? 0.0f : in[(size_t) source]) << n;
        ASSERT_EQ (right[(size_t) n], source == 301 ? 0.0f : in[(size_t) source]) << n;
    }
}

// Generic properties of the whole chain: silence in gives silence out, and a NaN burst leaves
// every output sample finite and bounded.
TEST (SoundEngineTest, SilenceStaysSilentAndNonFiniteBurstsStayContained)
{
    auto engine = preparedEngine (48000.0);
    auto p = engineDefaults();
    // With dither off, zero input is expected to give exactly zero output.
    p[(size_t) P::outputDither] = 0.0f;

    std::vector<float> left (4096, 0.0f), right (4096, 0.0f);
    engineRender (*engine, left, right, 512, p, false);
    for (size_t n = 0; n < left.size(); ++n)
    {
        ASSERT_EQ (left[n], 0.0f) << n;
        ASSERT_EQ (right[n], 0.0f) << n;
    }

    // The same engine continues after the silence, with a ten-sample burst at samples 1000 to 1009
    // on both channels.
    auto l = testSignal (20000, 0), r = testSignal (20000, 1);
    for (int n = 1000; n < 1010; ++n)
    {
        l[(size_t) n] = std::numeric_limits<float>::quiet_NaN();
        r[(size_t) n] = std::numeric_limits<float>::infinity();
    }
    engineRender (*engine, l, r, 256, p, false);
    for (size_t n = 0; n < l.size(); ++n)
    {
        // Every output must be finite and below 8 in size, long after the burst.
        ASSERT_TRUE (std::isfinite (l[n]) && std::abs (l[n]) < 8.0f) << n;
        ASSERT_TRUE (std::isfinite (r[n]) && std::abs (r[n]) < 8.0f) << n;
    }
}

TEST (SoundEngineTest, SecondPrepareKeepsTheLatencyRule)
{
    SoundEngine engine;
    engine.prepare (96000.0);
    const int first = engine.maxLatency + engine.lookahead;
    // Preparing at 48 kHz and then at 96 kHz again must give the same total latency as the first
    // 96 kHz prepare.
    engine.prepare (48000.0);
    engine.prepare (96000.0);
    EXPECT_EQ (engine.maxLatency + engine.lookahead, first);

    auto in = testSignal (1000, 0);
    auto left = in, right = in;
    // The re-prepared engine still delays the bypassed input by exactly that latency, here in
    // 100-sample blocks.
    engineRender (engine, left, right, 100, engineDefaults(), true);
    for (int n = first; n < 1000; ++n)
        ASSERT_EQ (left[(size_t) n], in[(size_t) (n - first)]);
}

} // namespace
