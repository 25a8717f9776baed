/*
 * Tests for the chorus stage check a fixed delay at depth 0, the sweep range and the offset
 * between channels through getDelay and getPhase, exact bypass, and output that does not depend on
 * slicing. runChorus copies one mono signal into both channels and runs a fresh stage at 48 kHz.
 * It calls setup before each 512-sample slice.
 */
#include "engine/stages/ChorusStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace suvel
{
namespace
{

// At this rate 12 ms is 576 samples and 6 ms is 288.
constexpr double chorusStageTestRate = 48000.0;

// Runs a freshly prepared chorus on the same mono signal in both channels, slices of 512.
void runChorus (ChorusStage::Settings settings, const std::vector<float>& in, std::vector<float>& left,
                std::vector<float>& right, float mix = 100.0f, float enabled = 1.0f)
{
    ChorusStage stage;
    stage.prepare (chorusStageTestRate);
    const int n = (int) in.size();
    left = in;
    right = in;
    settings.mix = SliceRamp::constant (mix);
    settings.enabled = SliceRamp::constant (enabled);

    for (int start = 0; start < n; start += 512)
    {
        stage.setup (settings);
        stage.process ({ left.data() + start, right.data() + start, std::min (512, n - start) });
    }
}

// Returns the first index of largest magnitude in [from, to), since the comparison is strict; it
// returns from when the range is empty.
size_t peakIndex (const std::vector<float>& x, size_t from, size_t to)
{
    size_t best = from;
    for (size_t i = from; i < to; ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;
    return best;
}

// Depth 0 leaves a fixed 12 ms delay: every impulse comes back the same, 576 samples later.
TEST (ChorusStage, DepthZeroIsAFixedTwelveMillisecondDelay)
{
    // The second impulse is far past the first one's 576-sample delay, and 9001 + 8000 still fits
    // in 20000 samples.
    std::vector<float> in (20000, 0.0f);
    in[0] = 1.0f;
    in[9001] = 1.0f;

    ChorusStage::Settings s;
    s.depth = 0.0f;
    s.rate = 3.0f;
    s.lowCut = 20.0f;
    s.highCut = 20000.0f;
    std::vector<float> left, right;
    runChorus (s, in, left, right);

    for (const auto* out : { &left, &right })
    {
        // Nothing may arrive before the 12 ms delay.
        for (size_t i = 0; i < 576; ++i)
            ASSERT_EQ ((*out)[i], 0.0f) << i;
        // The peak is searched only before the second impulse.
        EXPECT_NEAR ((double) peakIndex (*out, 0, 9000), 576.0, 2.0);
        // A fixed delay is time-invariant, so the second impulse's response repeats the first
        // within 1e-6.
        for (size_t i = 0; i < 8000; ++i)
            ASSERT_NEAR ((*out)[i + 9001], (*out)[i], 1.0e-6f) << i;
    }

    // A sweeping chorus answers the two impulses differently.
    s.depth = 60.0f;
    runChorus (s, in, left, right);
    double difference = 0.0;
    for (size_t i = 0; i < 8000; ++i)
        difference += std::abs (left[i + 9001] - left[i]);
    EXPECT_GT (difference, 0.1);
}

TEST (ChorusStage, SweepsPlusMinusSixMillisecondsWithTheRightChannelAhead)
{
    ChorusStage stage;
    stage.prepare (chorusStageTestRate);
    ChorusStage::Settings s;
    s.depth = 100.0f;
    s.rate = 2.0f;
    s.mix = SliceRamp::constant (50.0f);
    s.enabled = SliceRamp::constant (1.0f);

    // Before any setup, channel 0 sits at the 576-sample centre.
    EXPECT_NEAR (stage.getDelay (0), 576.0, 1.0e-9);
    double minimum = 1.0e9, maximum = 0.0;

    // 60 × 400 samples make half a second, one full cycle at 2 Hz, so the extremes are reached.
    for (int slice = 0; slice < 60; ++slice)
    {
        stage.setup (s);
        for (int i = 0; i < 400; ++i)
        {
            const double phase = stage.getPhase();
            ASSERT_NEAR (stage.getDelay (0), chorusStageTestRate * (0.012 + 0.006 * std::sin (phase)), 1.0e-6);
            // The right channel's phase is π/2 ahead, a quarter cycle.
            ASSERT_NEAR (stage.getDelay (1), chorusStageTestRate * (0.012 + 0.006 * std::sin (phase + M_PI / 2)), 1.0e-6);
            minimum = std::min (minimum, stage.getDelay (0));
            maximum = std::max (maximum, stage.getDelay (0));
            float l = 0.0f, r = 0.0f;
            // A one-sample process advances the sweep by one sample between checks.
            stage.process ({ &l, &r, 1 });
        }
    }

    // 288 is 48000 × 0.006 and 864 is 48000 × 0.018, the centre ± 6 ms.
    EXPECT_NEAR (minimum, 288.0, 0.5);
    EXPECT_NEAR (maximum, 864.0, 0.5);
    // The phase stays wrapped into [0, 2π).
    EXPECT_GE (stage.getPhase(), 0.0);
    EXPECT_LT (stage.getPhase(), 2.0 * M_PI);
}

TEST (ChorusStage, OffOrDryPassesTheInputExactly)
{
    std::vector<float> in (3000);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (float) std::sin ((double) i * 0.05);

    struct Case { float mix, enabled; };
    // Switched off at full mix, and mix 0 while on, must both return the input unchanged.
    for (auto c : { Case { 100.0f, 0.0f }, Case { 0.0f, 1.0f } })
    {
        std::vector<float> left, right;
        runChorus (ChorusStage::Settings(), in, left, right, c.mix, c.enabled);
        EXPECT_EQ (left, in);
        EXPECT_EQ (right, in);
    }
}

// Between two setups (each takes the sweep afresh from its phase) the reads and the sweep do not
// depend on how the signal is sliced: the same output, bit for bit, and the same sweep position
// after it, for slices of one sample up to the longest.
TEST (ChorusStage, SlicingDoesNotChangeTheOutput)
{
    std::vector<float> in (9000);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (float) (std::sin ((double) i * 0.031) + 0.3 * std::sin ((double) i * 0.27));

    ChorusStage::Settings s;
    s.depth = 100.0f;
    s.rate = 4.5f;
    s.mix = SliceRamp::constant (50.0f);
    s.enabled = SliceRamp::constant (1.0f);

    std::vector<float> referenceLeft, referenceRight;
    double referencePhase = 0.0, referenceDelays[2] {};

    // 512 comes first and serves as the reference. 9000 is no multiple of 37, so the last slice
    // there is only 9 samples.
    for (int sliceSize : { 512, 1, 2, 37, 128 })
    {
        ChorusStage stage;
        stage.prepare (chorusStageTestRate);
        // Only one setup here, so the sweep runs on from a single starting phase across all
        // slices.
        stage.setup (s);
        std::vector<float> left = in, right = in;

        for (int start = 0; start < (int) in.size(); start += sliceSize)
        {
            stage.process ({ left.data() + start, right.data() + start, std::min (sliceSize, (int) in.size() - start) });
        }

        if (sliceSize == 512)
        {
            referenceLeft = left;
            referenceRight = right;
            referencePhase = stage.getPhase();
            referenceDelays[0] = stage.getDelay (0);
            referenceDelays[1] = stage.getDelay (1);
            continue;
        }

        EXPECT_EQ (left, referenceLeft) << "slices of " << sliceSize;
        EXPECT_EQ (right, referenceRight) << "slices of " << sliceSize;
        // Exact comparisons: the phase and delays must round identically however the samples are
        // grouped.
        EXPECT_EQ (stage.getPhase(), referencePhase) << "slices of " << sliceSize;
        EXPECT_EQ (stage.getDelay (0), referenceDelays[0]) << "slices of " << sliceSize;
        EXPECT_EQ (stage.getDelay (1), referenceDelays[1]) << "slices of " << sliceSize;
    }
}

} // namespace
} // namespace suvel
