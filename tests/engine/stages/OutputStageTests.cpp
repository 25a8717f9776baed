/*
 * Drives the output stage through a fixture that prepares it at 48 kHz, checks its 48-sample
 * lookahead and feeds whole signals in 512-sample slices. A setup runs before each slice so the
 * dry pointers follow the slice. The tests check the limiter ceiling, the limiter's gain shape
 * around a single peak, the plain delay with the limiter off, dither rounding and its mean, the
 * mono modes, and the dry path at zero mix.
 */
#include "engine/stages/OutputStage.h"

#include "WhiteNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace
{

using suvel::OutputStage;
using OutputSettings = OutputStage::Settings;

constexpr double outputStageRate = 48000.0;
// 48 samples at 48 kHz: every output sample lags its input by 1 ms.
constexpr int lookahead = 48;

struct OutputFixture : public ::testing::Test
{
    // Settings are only stored here and applied per slice in run, so start must come before run.
    void start (const OutputSettings& s)
    {
        settings = s;
        stage.prepare (outputStageRate);
        ASSERT_EQ (stage.getLookahead(), lookahead);
    }

    /** Runs the stage over a stereo input in slices of 512; the wet chain and the aligned dry
        signal are the same unless a dry signal is given. */
    void run (const std::vector<float>& left, const std::vector<float>& right, float mix = 100.0f, float level = 1.0f,
              const std::vector<float>* dry = nullptr)
    {
        outLeft = left;
        outRight = right;
        settings.mix = suvel::SliceRamp::constant (mix);
        settings.levelGain = suvel::SliceRamp::constant (level);

        // The last slice takes whatever is left; for example, 48000 samples end with 48000 − 93 ×
        // 512 = 384.
        for (size_t start = 0; start < left.size(); start += 512)
        {
            // The dry pointers point into the caller's vectors for the length of the run; without
            // a separate dry signal, the input also serves as dry.
            settings.dryLeft = (dry != nullptr ? *dry : left).data() + start;
            settings.dryRight = (dry != nullptr ? *dry : right).data() + start;
            stage.setup (settings);
            stage.process ({ outLeft.data() + start, outRight.data() + start, (int) std::min<size_t> (512, left.size() - start) });
        }
    }

    static std::vector<float> noise (size_t n, float amplitude, unsigned seed)
    {
        return suvel::test::whiteNoise (n, amplitude, seed);
    }

    OutputStage stage;
    OutputSettings settings;
    std::vector<float> outLeft, outRight;
};

TEST_F (OutputFixture, LimiterHoldsTheCeiling)
{
    OutputSettings s;
    s.ceiling = -1.0f;
    start (s);
    // Noise of amplitude 4 at a level gain of 2 reaches up to 8, far above the ceiling.
    run (noise (48000, 4.0f, 1), noise (48000, 4.0f, 2), 100.0f, 2.0f);
    const float ceiling = std::pow (10.0f, -0.05f); // 0.89125
    for (size_t i = 0; i < outLeft.size(); ++i)
    {
        ASSERT_LE (std::abs (outLeft[i]), ceiling) << i;
        ASSERT_LE (std::abs (outRight[i]), ceiling) << i;
    }
}

TEST_F (OutputFixture, SinglePeakIsReducedOnItselfAndOnTheLookaheadBeforeIt)
{
    OutputSettings s;
    s.ceiling = 0.0f;
    start (s);
    // A faint bed makes the gain visible on every sample.
    const float bed = 0.001f;
    const int peakAt = 1000;
    std::vector<float> x (30000, bed);
    // A peak of 2.0 against a 0 dB ceiling needs a gain of 0.5, so the 48 samples before it come
    // out at half the bed and the peak itself comes out at exactly 1.0.
    x[(size_t) peakAt] = 2.0f;
    run (x, x);

    for (int i = 0; i < peakAt; ++i)
        ASSERT_FLOAT_EQ (outLeft[(size_t) (i + lookahead)], i < peakAt - lookahead ? bed : bed * 0.5f) << i;
    EXPECT_FLOAT_EQ (outLeft[(size_t) (peakAt + lookahead)], 1.0f);
    // Recovery towards 1 with an 80 ms time constant.
    const int later = peakAt + (int) (0.08 * outputStageRate);
    // After 80 ms (3840 samples) the gain has covered 1 − e^-1 of the way back from 0.5, leaving 1
    // − 0.5 × e^-1 ≈ 0.816.
    EXPECT_NEAR (outLeft[(size_t) (later + lookahead)] / bed, 1.0f - 0.5f * std::exp (-1.0f), 0.01f);
    EXPECT_EQ (outLeft, outRight);
}

TEST_F (OutputFixture, LimiterOffDelaysWithoutClipping)
{
    OutputSettings s;
    s.limiter = false;
    start (s);
    auto x = noise (2000, 3.0f, 3);
    run (x, x);
    // With the limiter off the output is the input shifted by the lookahead, bit for bit, with
    // zeros before it.
    for (size_t i = 0; i + lookahead < x.size(); ++i)
        ASSERT_EQ (outLeft[i + lookahead], x[i]);
    for (int i = 0; i < lookahead; ++i)
        ASSERT_EQ (outLeft[(size_t) i], 0.0f);
}

TEST_F (OutputFixture, DitherRoundsToItsStep)
{
    struct Case { int dither; double step; };
    // Steps of 2^-15 and 2^-23 are the least significant bits of 16- and 24-bit signed samples;
    // every output divided by its step must be a whole number.
    for (auto c : { Case { 1, 1.0 / 32768.0 }, Case { 2, 1.0 / 8388608.0 } })
    {
        OutputSettings s;
        s.limiter = false;
        s.dither = c.dither;
        start (s);
        run (noise (20000, 0.99f, 4), noise (20000, 0.99f, 5));
        for (size_t i = 0; i < outLeft.size(); ++i)
        {
            const double k = (double) outLeft[i] / c.step;
            ASSERT_EQ (k, std::round (k)) << c.dither << " at " << i;
            ASSERT_EQ ((double) outRight[i] / c.step, std::round ((double) outRight[i] / c.step));
        }
    }
}

TEST_F (OutputFixture, TwentyFourBitDitherStaysUnbiasedOnLoudSamples)
{
    constexpr double step = 1.0 / 8388608.0;
    for (float level : { 0.3f, 0.7f, 1.7f })
    {
        OutputSettings s;
        s.limiter = false;
        s.dither = 2;
        start (s);
        // Constant levels are used, one of them above 1.0 with the limiter off. At least two
        // distinct outputs show the dither is present, each output must stay within one step of
        // the level, and the mean must stay within 0.03 of a step.
        std::vector<float> steady (40000, level);
        run (steady, steady);
        std::set<float> values (outLeft.begin() + lookahead, outLeft.end());
        EXPECT_GE (values.size(), 2u) << level;
        double mean = 0.0;
        for (size_t i = lookahead; i < outLeft.size(); ++i)
        {
            ASSERT_LE (std::abs ((double) outLeft[i] - level), 1.0 * step + 1.0e-12) << level;
            mean += outLeft[i];
        }
        mean /= (double) (outLeft.size() - lookahead);
        // TPDF dither keeps the mean on the input; losing the noise in single precision biases it.
        EXPECT_NEAR (mean, (double) level, 0.03 * step) << level;
    }
}

TEST_F (OutputFixture, DitherNoiseRepeatsAfterReset)
{
    OutputSettings s;
    s.dither = 1;
    start (s);
    auto x = noise (3000, 0.5f, 6);
    run (x, x);
    auto first = outLeft;
    // Reset must restart the dither noise, so a second run over the same input gives identical
    // samples.
    stage.reset();
    run (x, x);
    EXPECT_EQ (first, outLeft);
}

TEST_F (OutputFixture, MonoDualMonoAndZeroWidthGiveEqualSides)
{
    OutputSettings mono, dual, narrow;
    mono.mono = true;
    dual.dualMono = true;
    narrow.width = 0.0f;
    for (const auto& s : { mono, dual, narrow })
    {
        start (s);
        run (noise (3000, 0.5f, 7), noise (3000, 0.5f, 8));
        EXPECT_EQ (outLeft, outRight);
        // This rules out passing by silence: equal sides must still carry signal.
        EXPECT_GT (*std::max_element (outLeft.begin(), outLeft.end()), 0.01f);
    }
}

TEST_F (OutputFixture, ZeroMixGivesTheDrySignalLevelledAndInverted)
{
    OutputSettings s;
    s.limiter = false;
    s.invert = true;
    start (s);
    auto wet = noise (3000, 0.5f, 9);
    auto dry = noise (3000, 0.5f, 10);
    // At zero mix with a level of 0.5 and inversion, each output on both sides is −0.5 times the
    // dry sample 48 samples earlier.
    run (wet, wet, 0.0f, 0.5f, &dry);
    for (size_t i = (size_t) lookahead; i < wet.size(); ++i)
    {
        ASSERT_FLOAT_EQ (outLeft[i], -0.5f * dry[i - lookahead]);
        ASSERT_FLOAT_EQ (outRight[i], -0.5f * dry[i - lookahead]);
    }
}

} // namespace
