/*
 * Checks the reverb network through ReverbRig, which processes single samples and repeats setup
 * only when the enabled, mix or bypass values change, as a new slice would. quietSettings gives an
 * unfiltered, undelayed, unducked, fully wet setting, and measureRt60 derives a decay time from an
 * impulse response. The tests cover line lengths and gains, measured decay against the parameter,
 * stability over long tails, shimmer and ducking while disabled, predelay onset, clearing the
 * tails, and how the network moves between settings over 100 ms while it rings.
 */
#include "engine/stages/ReverbStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

using suvel::ReverbStage;
using ReverbSettings = ReverbStage::Settings;

constexpr double reverbStageRate = 48000.0;

/** A reverb run one sample at a time with the settings of its last setup. */
struct ReverbRig
{
    explicit ReverbRig (const ReverbSettings& s, double sampleRate = reverbStageRate)
    {
        reverb.prepare (sampleRate);
        setup (s);
    }

    void setup (const ReverbSettings& s)
    {
        settings = s;
        reverb.setup (settings);
    }

    /** One sample; other enabled, mix or bypass values than the last ones take a setup, as a new slice would. */
    void process (float& l, float& r, float enabled = 1.0f, float mix = 100.0f, float bypass = 0.0f)
    {
        // Comparing with the current values keeps setup from running on every sample.
        if (enabled != settings.enabled.end || mix != settings.mix.end || bypass != settings.bypassAmount)
        {
            settings.enabled = suvel::SliceRamp::constant (enabled);
            settings.mix = suvel::SliceRamp::constant (mix);
            settings.bypassAmount = bypass;
            reverb.setup (settings);
        }

        reverb.process ({ &l, &r, 1 });
    }

    // Feeds a unit impulse on the left only and keeps the left output; enabled is passed on, and
    // mix stays at 100.
    std::vector<float> impulseResponse (int length, float enabled = 1.0f)
    {
        std::vector<float> out ((size_t) length);
        for (int i = 0; i < length; ++i)
        {
            float l = i == 0 ? 1.0f : 0.0f, r = 0.0f;
            process (l, r, enabled);
            out[(size_t) i] = l;
        }
        return out;
    }

    ReverbStage reverb;
    ReverbSettings settings;
};

ReverbSettings quietSettings (int type, float size, float decay)
{
    ReverbSettings s;
    s.type = type;
    s.size = size;
    s.decay = decay;
    s.predelay = 0.0f;
    s.lowCut = 20.0f;
    s.highCut = 18000.0f;
    s.duck = 0.0f;
    s.mix = suvel::SliceRamp::constant (100.0f);
    s.enabled = suvel::SliceRamp::constant (1.0f);
    return s;
}

// Returns the index of the first sample whose magnitude exceeds 1e-12, or -1 for a silent
// response.
int reverbStageFirstNonZero (const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs (x[i]) > 1.0e-12f)
            return (int) i;
    return -1;
}

TEST (ReverbStage, EveryLineLengthIsOddAndFitsItsLine)
{
    // Sweeps six rates, three types, sizes 0 to 100 and every line; each length must be odd and at
    // most 0.15 s plus 4 samples, for example 7204 samples at 48 kHz.
    for (double sampleRate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
        for (int type = 0; type < 3; ++type)
            for (int size = 0; size <= 100; ++size)
                for (int k = 0; k < ReverbStage::numLines; ++k)
                {
                    const int length = ReverbStage::lineLengthFor (type, (float) size, sampleRate, k);
                    ASSERT_EQ (length % 2, 1) << sampleRate << " type " << type << " size " << size << " line " << k;
                    ASSERT_LE (length - 1, (int) (0.15 * sampleRate) + 8 - 5);
                }
}

TEST (ReverbStage, ShortHallDecayGivesTheLongestLineAPerPassGainOfAboutOnePercent)
{
    ReverbStage reverb;
    reverb.prepare (reverbStageRate);
    reverb.setup (quietSettings (2, 100.0f, 0.2f));
    const int longest = reverb.getLineLength (7);
    EXPECT_NEAR (longest / reverbStageRate, 0.1293, 0.0001);
    // A 0.1293 s pass of a 0.2 s decay loses 60 × 0.1293 / 0.2 ≈ 38.8 dB, which is a gain of about
    // 0.0115.
    EXPECT_NEAR (reverb.getLineGain (7), 0.0115, 0.0005);
}

/** Decay time from the Schroeder backward integral of an impulse response, fitted from -5 to -25 dB. */
double measureRt60 (const std::vector<float>& ir)
{
    // energy[i] holds the energy from sample i to the end; the extra zero slot starts the backward
    // sum.
    std::vector<double> energy (ir.size() + 1, 0.0);
    for (size_t i = ir.size(); i-- > 0;)
        energy[i] = energy[i + 1] + (double) ir[i] * ir[i];

    const double total = energy[0];
    double t5 = -1, t25 = -1;
    for (size_t i = 0; i < ir.size(); ++i)
    {
        // The 1e-30 keeps log10 finite once the remaining energy reaches zero.
        const double db = 10.0 * std::log10 (energy[i] / total + 1.0e-30);
        if (t5 < 0 && db <= -5.0) t5 = (double) i / reverbStageRate;
        if (t25 < 0 && db <= -25.0) { t25 = (double) i / reverbStageRate; break; }
    }
    // The 20 dB span from -5 to -25 dB is tripled to give 60 dB; -1 marks a response that never
    // reached both points in order.
    return t25 > t5 && t5 >= 0 ? 3.0 * (t25 - t5) : -1.0;
}

TEST (ReverbStage, MeasuredDecayTimeFollowsTheDecayParameter)
{
    struct Case { int type; float size; float decay; };
    for (auto c : { Case { 0, 50.0f, 0.8f }, Case { 1, 50.0f, 2.0f }, Case { 2, 100.0f, 4.0f } })
    {
        ReverbRig rig (quietSettings (c.type, c.size, c.decay));
        // The response runs for 1.2 decay times, and the measured value may be off by up to 15 %.
        const auto ir = rig.impulseResponse ((int) (reverbStageRate * c.decay * 1.2));
        const double rt60 = measureRt60 (ir);
        EXPECT_NEAR (rt60, c.decay, c.decay * 0.15) << "type " << c.type;
    }
}

TEST (ReverbStage, NoTypeOrSizeGrowsOverTwelveSeconds)
{
    for (int type = 0; type < 3; ++type)
        for (float size : { 0.0f, 100.0f })
        {
            auto s = quietSettings (type, size, 12.0f);
            s.highCut = 18000.0f;
            ReverbRig rig (s);
            std::minstd_rand random (7);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

            // Half a second of full-scale noise, then listen to the tail second by second.
            double previous = 1.0e30;
            float loudest = 0.0f;
            for (int second = 0; second < 12; ++second)
            {
                double sum = 0.0;
                for (int i = 0; i < (int) reverbStageRate; ++i)
                {
                    const bool driving = second == 0 && i < (int) reverbStageRate / 2;
                    float l = driving ? noise (random) : 0.0f, r = driving ? noise (random) : 0.0f;
                    rig.process (l, r);
                    // Any NaN or infinity stops the test at once.
                    ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
                    sum += (double) l * l + (double) r * r;
                    loudest = std::max ({ loudest, std::abs (l), std::abs (r) });
                }
                // Each of seconds 1 to 11 must carry less energy than the second before it,
                // starting with the driven second 0.
                if (second >= 1)
                {
                    EXPECT_LT (sum, previous) << "type " << type << " size " << size << " second " << second;
                }
                previous = sum;
            }
            // Even a 12 s tail driven at full scale must stay below 4.
            EXPECT_LT (loudest, 4.0f);
        }
}

TEST (ReverbStage, ShimmerAddsNothingWhileTheReverbIsOff)
{
    auto withShimmer = quietSettings (1, 50.0f, 3.0f);
    withShimmer.shimmer = 100.0f;
    ReverbRig shimmering (withShimmer), plain (quietSettings (1, 50.0f, 3.0f));

    for (int i = 0; i < 20000; ++i)
    {
        const float x = 0.5f * (float) std::sin (2.0 * M_PI * 440.0 * i / reverbStageRate);
        float l1 = x, r1 = -x, l2 = x, r2 = -x;
        // Disabled at 40 % mix, both rigs must pass the sine through exactly, whether shimmer is
        // set or not.
        shimmering.process (l1, r1, 0.0f, 40.0f);
        plain.process (l2, r2, 0.0f, 40.0f);
        ASSERT_EQ (l1, x);
        ASSERT_EQ (r1, -x);
        ASSERT_EQ (l2, x);
    }
}

TEST (ReverbStage, PredelayMovesTheOnsetAndZeroFeedsTheCurrentSample)
{
    auto s = quietSettings (1, 50.0f, 2.0f);
    ReverbRig direct (s);
    s.predelay = 100.0f;
    ReverbRig delayed (s);

    const int onsetDirect = reverbStageFirstNonZero (direct.impulseResponse (12000));
    const int onsetDelayed = reverbStageFirstNonZero (delayed.impulseResponse (12000));
    // Lines are read before they are written, so the shortest line sets the onset.
    EXPECT_EQ (onsetDirect, direct.reverb.getLineLength (0));
    EXPECT_EQ (onsetDelayed - onsetDirect, 4800);
}

TEST (ReverbStage, DuckingFollowsTheDryLevel)
{
    // The left side holds the level the follower settles on; a faint tone on the right feeds the tail.
    struct Case { float level; float expectedDb; };
    // The left input sets the followed level: 0.5 is about -6 dBFS, 0.0630957 is -24 dBFS and 0.01
    // is -40 dBFS, which give 12, 6 and 0 dB of the 12 dB duck.
    for (auto c : { Case { 0.5f, -12.0f },      // above -12 dBFS: the full amount
                    Case { 0.0630957f, -6.0f }, // -24 dBFS: half of it
                    Case { 0.01f, 0.0f } })     // below -36 dBFS: untouched
    {
        auto s = quietSettings (2, 60.0f, 3.0f);
        ReverbRig open (s);
        s.duck = 12.0f;
        ReverbRig ducked (s);
        const float gain = std::pow (10.0f, c.expectedDb / 20.0f);

        for (int i = 0; i < 48000; ++i)
        {
            const float tone = 0.005f * (float) std::sin (2.0 * M_PI * 700.0 * i / reverbStageRate);
            float l1 = c.level, r1 = tone, l2 = c.level, r2 = tone;
            open.process (l1, r1);
            ducked.process (l2, r2);
            // Only the second half second is compared, once the follower has settled; the fully
            // wet outputs of the two rigs must then differ by the duck gain alone.
            if (i > 24000)
            {
                ASSERT_NEAR (r2, r1 * gain, 1.0e-3f * std::abs (r1) + 1.0e-9f) << c.level << " at " << i;
                ASSERT_NEAR (l2, l1 * gain, 1.0e-3f * std::abs (l1) + 1.0e-9f) << c.level << " at " << i;
            }
        }
    }
}

TEST (ReverbStage, ClearingTheTailsSilencesTheNetworkAtOnce)
{
    ReverbRig rig (quietSettings (2, 100.0f, 10.0f));
    rig.impulseResponse (5000);
    // After clearTails, silent input must give exact zeros, so no energy may remain in any line.
    rig.reverb.clearTails();
    for (int i = 0; i < 20000; ++i)
    {
        float l = 0, r = 0;
        rig.process (l, r);
        ASSERT_EQ (l, 0.0f);
        ASSERT_EQ (r, 0.0f);
    }
}

TEST (ReverbStage, DisabledKeepsTheTailAndRestoresTheDrySignal)
{
    ReverbRig rig (quietSettings (1, 50.0f, 3.0f));
    rig.impulseResponse (3000);
    float tail = 0.0f;
    for (int i = 0; i < 2000; ++i)
    {
        float l = 0.25f, r = 0.25f;
        // Disabled at half mix with a steady 0.25 input, any deviation from 0.25 comes from the
        // earlier impulse still ringing.
        rig.process (l, r, 0.0f, 50.0f);
        tail = std::max (tail, std::abs (l - 0.25f));
    }
    EXPECT_GT (tail, 1.0e-4f);
}

} // namespace

namespace
{

struct TypeDecayCase
{
    const char* what;
    int type;
    float size, decay;
    // The expected decay of the fresh network for this setting, checked within 10 %.
    double rt60; // measured on this network as it was before it learnt to move smoothly
    int fromType;
    float fromSize; // the setting it moves from while a noise burst rings
};

class ReverbTypeDecay : public ::testing::TestWithParam<TypeDecayCase> {};

// Each type keeps its decay, also when the network got there by moving from another setting
// while it rang: once the move is over it is the new setting's network, sample for sample.
TEST_P (ReverbTypeDecay, DecaysAsBeforeFreshOrMoved)
{
    const auto c = GetParam();
    const int irLength = (int) (reverbStageRate * c.decay * 1.2);

    ReverbRig fresh (quietSettings (c.type, c.size, c.decay));
    const auto freshIr = fresh.impulseResponse (irLength);
    EXPECT_NEAR (measureRt60 (freshIr), c.rt60, 0.1 * c.rt60) << c.what;

    // The moved rig rings with half a second of noise at the other setting before the target
    // setting arrives; the move then starts at progress 0.
    ReverbRig moved (quietSettings (c.fromType, c.fromSize, c.decay));
    std::minstd_rand random (3);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    for (int i = 0; i < 24000; ++i)
    {
        float l = noise (random), r = noise (random);
        moved.process (l, r);
    }
    moved.setup (quietSettings (c.type, c.size, c.decay));
    EXPECT_EQ (moved.reverb.getMoveProgress(), 0.0f) << c.what;

    // Let the old tail die far below the response (60 dB per decay time), then listen.
    for (int i = 0; i < (int) (reverbStageRate * c.decay * 4.5); ++i)
    {
        // 4.5 decay times of silence at 60 dB per decay time let the old tail fall about 270 dB,
        // and by then the move must be complete.
        float l = 0.0f, r = 0.0f;
        moved.process (l, r);
    }
    EXPECT_EQ (moved.reverb.getMoveProgress(), 1.0f) << c.what;
    const auto movedIr = moved.impulseResponse (irLength);
    EXPECT_NEAR (measureRt60 (movedIr), c.rt60, 0.1 * c.rt60) << c.what;
    // Once the move is finished, the moved network must match the fresh one within 1e-5 on every
    // sample.
    for (int i = 0; i < irLength; ++i)
        ASSERT_NEAR (movedIr[(size_t) i], freshIr[(size_t) i], 1.0e-5f) << c.what << " at " << i;
}

INSTANTIATE_TEST_SUITE_P (Types, ReverbTypeDecay,
                          ::testing::Values (TypeDecayCase { "Room", 0, 50.0f, 2.0f, 1.7603, 2, 50.0f },
                                             TypeDecayCase { "Plate", 1, 50.0f, 2.0f, 1.7926, 0, 50.0f },
                                             TypeDecayCase { "Hall", 2, 50.0f, 2.0f, 1.8283, 0, 50.0f },
                                             TypeDecayCase { "small short Room", 0, 0.0f, 0.8f, 0.7154, 2, 100.0f },
                                             TypeDecayCase { "large long Hall", 2, 100.0f, 5.0f, 4.4247, 0, 0.0f }));

// A move lasts 100 ms; a setting that arrives meanwhile waits for it to end, and the first
// setting after a reset or a cleared tail is taken at once.
TEST (ReverbStage, MovesOneAtATimeOverAHundredMilliseconds)
{
    // A fresh rig takes its first setting at once, so progress starts at 1.
    ReverbRig rig (quietSettings (0, 50.0f, 2.0f));
    const int roomLongest = rig.reverb.getLineLength (7);
    EXPECT_EQ (rig.reverb.getMoveProgress(), 1.0f);

    const auto run = [&rig] (int samples)
    {
        for (int i = 0; i < samples; ++i)
        {
            float l = 0.1f, r = -0.1f;
            rig.process (l, r);
        }
    };

    rig.setup (quietSettings (2, 50.0f, 2.0f));
    // A new setting starts a move at progress 0 and already reports the target's line lengths.
    EXPECT_EQ (rig.reverb.getMoveProgress(), 0.0f);
    const int hallLongest = rig.reverb.getLineLength (7);
    EXPECT_EQ (hallLongest, ReverbStage::lineLengthFor (2, 50.0f, reverbStageRate, 7));

    run (2400);
    // 2400 samples are half of the 4800-sample move at 48 kHz.
    EXPECT_NEAR (rig.reverb.getMoveProgress(), 0.5f, 1.0e-3f);
    rig.setup (quietSettings (1, 50.0f, 2.0f)); // waits
    EXPECT_EQ (rig.reverb.getLineLength (7), hallLongest);

    // 2400 + 2399 samples leave one sample of the move, so a setting that arrives now still waits.
    run (2399);
    rig.setup (quietSettings (1, 50.0f, 2.0f));
    EXPECT_EQ (rig.reverb.getLineLength (7), hallLongest) << "one sample of the move is left";
    run (1);
    EXPECT_EQ (rig.reverb.getMoveProgress(), 1.0f);
    // With the move finished, the waiting setting is taken and a new move begins.
    rig.setup (quietSettings (1, 50.0f, 2.0f));
    EXPECT_EQ (rig.reverb.getMoveProgress(), 0.0f);
    EXPECT_EQ (rig.reverb.getLineLength (7), ReverbStage::lineLengthFor (1, 50.0f, reverbStageRate, 7));

    rig.reverb.clearTails();
    // Clearing the tails ends any move at once.
    EXPECT_EQ (rig.reverb.getMoveProgress(), 1.0f);

    rig.reverb.reset();
    // After reset the first setting is again taken without a move.
    rig.setup (quietSettings (0, 50.0f, 2.0f));
    EXPECT_EQ (rig.reverb.getMoveProgress(), 1.0f);
    EXPECT_EQ (rig.reverb.getLineLength (7), roomLongest);
}

} // namespace
