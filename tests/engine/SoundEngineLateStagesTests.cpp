// The modulation, reverb and output stages as the sound engine runs them.
#include "core/parameters/ParameterRegistry.h"
#include "engine/SoundEngine.h"

#include "WhiteNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{

using suvel::ParameterSnapshot;
using suvel::SoundEngine;

constexpr double engineLateStagesRate = 48000.0;
namespace P = suvel::ParameterIndex;

// Each test gets a fresh engine prepared at 48 kHz and a default snapshot with dither off, so
// renders are repeatable and can be compared exactly.
struct LateStagesFixture : public ::testing::Test
{
    LateStagesFixture()
    {
        engine->prepare (engineLateStagesRate);
        set (P::outputDither, 0.0f);
    }

    void set (int index, float value)
    {
        parameters[(size_t) index] = value;
    }

    static std::vector<float> noise (size_t n, float amplitude, unsigned seed)
    {
        return suvel::test::whiteNoise (n, amplitude, seed);
    }

    /** Renders in blocks of 300 samples (slices of several lengths). */
    void render (std::vector<float>& left, std::vector<float>& right, SoundEngine& e, bool bypassed = false)
    {
        // The last block is shorter when the length is not a multiple of 300; 4000 samples, for
        // example, give 13 full blocks and one of 100.
        for (size_t start = 0; start < left.size(); start += 300)
        {
            const int n = (int) std::min<size_t> (300, left.size() - start);
            // Every block reads the fixture's current snapshot, so parameters changed between
            // render calls apply from the next call on.
            e.process (left.data() + start, right.data() + start, n, parameters.data(), bypassed);
        }
    }

    void render (std::vector<float>& left, std::vector<float>& right) { render (left, right, *engine); }

    // The delay the engine puts on the signal, used as the expected offset of the dry signal.
    int latency() const { return engine->maxLatency + engine->lookahead; }

    ParameterSnapshot parameters = suvel::defaultParameterValues();
    std::unique_ptr<SoundEngine> engine = std::make_unique<SoundEngine>();
};

TEST_F (LateStagesFixture, LimiterHoldsTheCeilingOnALoudInput)
{
    // +24 dB of trim and +12 dB of output level push full-scale noise far past the ceiling, so the
    // limiter has to act throughout.
    set (P::inputTrim, 24.0f);
    set (P::outputLevel, 12.0f);
    set (P::outputLimiter, 1.0f);
    set (P::outputCeiling, -1.0f);
    set (P::reverbEnabled, 1.0f);
    auto left = noise (48000, 1.0f, 1), right = noise (48000, 1.0f, 2);
    render (left, right);
    const float ceiling = std::pow (10.0f, -0.05f); // 0.89125
    for (size_t i = 0; i < left.size(); ++i)
    {
        // ASSERT stops at the first sample over the ceiling and reports its index.
        ASSERT_LE (std::abs (left[i]), ceiling) << i;
        ASSERT_LE (std::abs (right[i]), ceiling) << i;
    }
}

TEST_F (LateStagesFixture, ZeroOutputMixGivesTheRawInputLateAndLevelled)
{
    // With the mix at 0 the output must be the input delayed by latency() and scaled by the output
    // level. The trim, the fully wet reverb and the limiter being off show that nothing else leaks
    // in.
    set (P::outputMix, 0.0f);
    set (P::outputLevel, -6.0f);
    set (P::outputLimiter, 0.0f);
    set (P::reverbEnabled, 1.0f);
    set (P::reverbMix, 100.0f);
    set (P::inputTrim, 12.0f);
    const auto inLeft = noise (6000, 0.5f, 3), inRight = noise (6000, 0.5f, 4);
    auto left = inLeft, right = inRight;
    render (left, right);
    // -6 dB gives 10^-0.3, about 0.501.
    const float gain = std::pow (10.0f, -6.0f * 0.05f);
    for (size_t i = 0; i < left.size(); ++i)
    {
        const bool early = i < (size_t) latency();
        // The index i - latency() is only evaluated once i is past the latency, so it never wraps
        // below zero.
        ASSERT_NEAR (left[i], early ? 0.0f : inLeft[i - (size_t) latency()] * gain, 1.0e-6f) << i;
        ASSERT_NEAR (right[i], early ? 0.0f : inRight[i - (size_t) latency()] * gain, 1.0e-6f) << i;
    }
}

TEST_F (LateStagesFixture, MonoDualMonoAndZeroWidthGiveEqualSides)
{
    struct Case { int index; float value; };
    for (auto c : { Case { P::outputMono, 1.0f }, Case { P::outputRouting, 1.0f }, Case { P::outputWidth, 0.0f } })
    {
        // Dither off: each side draws its own noise.
        parameters = suvel::defaultParameterValues();
        set (P::outputDither, 0.0f);
        set (P::reverbEnabled, 1.0f);
        set (P::modMotion, 100.0f);
        set (c.index, c.value);
        engine->prepare (engineLateStagesRate);
        auto left = noise (4000, 0.5f, 5), right = noise (4000, 0.5f, 6);
        render (left, right);
        // Exact equality on the whole vector, not a tolerance.
        EXPECT_EQ (left, right) << c.index;
    }
}

TEST_F (LateStagesFixture, ShimmerAddsNothingWhileTheReverbIsOff)
{
    set (P::reverbEnabled, 0.0f);
    set (P::reverbMix, 60.0f);
    auto plainLeft = noise (20000, 0.5f, 7), plainRight = noise (20000, 0.5f, 8);
    // Copied before plainLeft is processed in place, so both renders receive the same input.
    auto left = plainLeft, right = plainRight;
    render (plainLeft, plainRight);

    set (P::modShimmer, 100.0f);
    // A fresh engine, so the shimmer render starts from the same state the plain render did.
    auto shimmering = std::make_unique<SoundEngine>();
    shimmering->prepare (engineLateStagesRate);
    render (left, right, *shimmering);
    // The two outputs must match exactly: shimmer at 100 may change nothing while the reverb is
    // off, even with a reverb mix set.
    EXPECT_EQ (left, plainLeft);
    EXPECT_EQ (right, plainRight);
}

TEST_F (LateStagesFixture, SixteenBitDitherLeavesWholeSteps)
{
    set (P::outputDither, 1.0f);
    set (P::reverbEnabled, 1.0f);
    auto left = noise (10000, 0.7f, 9), right = noise (10000, 0.7f, 10);
    render (left, right);
    for (size_t i = 0; i < left.size(); ++i)
    {
        // On the 16-bit grid each sample times 32768 is a whole number (0.25 gives 8192). The
        // product is exact in double, so an exact comparison is possible.
        const double k = (double) left[i] * 32768.0;
        ASSERT_EQ (k, std::round (k)) << i;
        ASSERT_EQ ((double) right[i] * 32768.0, std::round ((double) right[i] * 32768.0)) << i;
    }
}

TEST_F (LateStagesFixture, FullBypassSilencesTheReverbTail)
{
    set (P::reverbEnabled, 1.0f);
    // A 12 s decay on a fully wet reverb leaves a long tail after the input stops. The limiter is
    // off so it cannot hide what remains.
    set (P::reverbMix, 100.0f);
    set (P::reverbDecay, 12.0f);
    set (P::outputLimiter, 0.0f);
    auto left = noise (24000, 0.5f, 11), right = noise (24000, 0.5f, 12);
    render (left, right);

    std::vector<float> silenceLeft (4800, 0.0f), silenceRight (4800, 0.0f);
    // 4800 samples (0.1 s) of silence with the bypass flag set.
    render (silenceLeft, silenceRight, *engine, true);

    std::vector<float> afterLeft (24000, 0.0f), afterRight (24000, 0.0f);
    // Not bypassed again, so any tail left in the reverb would now be heard.
    render (afterLeft, afterRight);
    float loudest = 0.0f;
    for (size_t i = 0; i < afterLeft.size(); ++i)
        loudest = std::max ({ loudest, std::abs (afterLeft[i]), std::abs (afterRight[i]) });
    // Only the short filter and room states of the earlier stages may still ring, far below the tail.
    EXPECT_LT (loudest, 1.0e-6f);
}

TEST_F (LateStagesFixture, ReverbTailOutlivesTheInputWithoutTheBypass)
{
    set (P::reverbEnabled, 1.0f);
    set (P::reverbMix, 100.0f);
    set (P::reverbDecay, 4.0f);
    auto left = noise (24000, 0.5f, 13), right = noise (24000, 0.5f, 14);
    render (left, right);
    std::vector<float> afterLeft (24000, 0.0f), afterRight (24000, 0.0f);
    render (afterLeft, afterRight);
    float loudest = 0.0f;
    for (size_t i = 12000; i < afterLeft.size(); ++i)
        loudest = std::max (loudest, std::abs (afterLeft[i]));
    EXPECT_GT (loudest, 1.0e-3f);
}

} // namespace
