/*
 * Exercises the modulation stage one stereo sample at a time: each test fills the settings, calls
 * prepare with the rate and then setup, and reads the processed samples back as the gains applied
 * to a constant input. Tremolo timing, stereo width as mid/side scaling, the motion panner and a
 * blend of zero that must leave the input bit-exact are each checked on their own.
 */
#include "engine/stages/ModulationStage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using suvel::ModulationStage;
using ModulationSettings = ModulationStage::Settings; // blend 100 % and switched on

constexpr double modulationStageRate = 48000.0;

// At 120 BPM a quarter note lasts 0.5 s, so the synced rate is 2 Hz whatever tremoloRate holds; at
// 48 kHz one period is 24000 samples, which puts crests at 6000 and 30000 and troughs at 18000 and
// 42000.
TEST (ModulationStage, SyncedQuarterTremoloAt120BpmOpensAndClosesTwicePerSecond)
{
    ModulationSettings s;
    s.tremoloDepth = 100.0f;
    s.tremoloSync = true;
    s.tremoloDivision = 8; // "1/4"
    s.bpm = 120.0f;
    s.tremoloRate = 11.0f; // ignored while synced
    ModulationStage stage;
    stage.prepare (modulationStageRate);
    stage.setup (s);
    EXPECT_DOUBLE_EQ (stage.getTremoloRate(), 2.0);

    std::vector<float> gain;
    for (int i = 0; i < 48000; ++i)
    {
        float l = 1.0f, r = 1.0f;
        stage.process ({ &l, &r, 1 });
        gain.push_back (l);
        ASSERT_EQ (l, r);
    }
    // The sine starts at mid level and reaches its trough three quarters into each 0.5 s period.
    EXPECT_NEAR (gain[0], 0.5f, 1.0e-6f);
    for (int trough : { 18000, 42000 })
        EXPECT_NEAR (gain[(size_t) trough], 0.0f, 1.0e-6f);
    for (int crest : { 6000, 30000 })
        EXPECT_NEAR (gain[(size_t) crest], 1.0f, 1.0e-6f);
    // Only downward crossings of 0.01 are counted, so each trough counts once: two troughs in one
    // second at 2 Hz.
    int closings = 0;
    for (size_t i = 1; i < gain.size(); ++i)
        closings += gain[i] < 0.01f && gain[i - 1] >= 0.01f ? 1 : 0;
    EXPECT_EQ (closings, 2);
}

TEST (ModulationStage, FreeTremoloUsesItsOwnRate)
{
    ModulationSettings s;
    s.tremoloRate = 5.0f;
    ModulationStage stage;
    stage.prepare (modulationStageRate);
    stage.setup (s);
    EXPECT_DOUBLE_EQ (stage.getTremoloRate(), 5.0);
}

TEST (ModulationStage, WidthScalesTheSideSignal)
{
    struct Case { float width; float sideGain; };
    // Width is a percentage applied to the side signal: 0 gives mono, 100 leaves the side as it is
    // and 200 doubles it, while mid stays at 0.5.
    for (auto c : { Case { 0.0f, 0.0f }, Case { 100.0f, 1.0f }, Case { 200.0f, 2.0f } })
    {
        ModulationSettings s;
        s.width = c.width;
        ModulationStage stage;
        stage.prepare (modulationStageRate);
        stage.setup (s);
        float l = 0.75f, r = 0.25f; // mid 0.5, side 0.25
        stage.process ({ &l, &r, 1 });
        EXPECT_FLOAT_EQ ((l + r) * 0.5f, 0.5f) << c.width;
        EXPECT_FLOAT_EQ ((l - r) * 0.5f, 0.25f * c.sideGain) << c.width;
    }
}

TEST (ModulationStage, MotionPansAgainstItselfAtItsCrest)
{
    ModulationSettings s;
    s.motion = 100.0f;
    ModulationStage stage;
    stage.prepare (modulationStageRate);
    stage.setup (s);
    // A quarter period of a 0.18 Hz sine at 48 kHz is 48000 / 0.72 ≈ 66667 samples; at that crest
    // the left gain is 1 − 0.5 and the right 1 + 0.5.
    const int crest = (int) std::lround (modulationStageRate / (4.0 * 0.18));
    float l = 1.0f, r = 1.0f;
    for (int i = 0; i <= crest; ++i)
    {
        l = 1.0f;
        r = 1.0f;
        stage.process ({ &l, &r, 1 });
    }
    EXPECT_NEAR (l, 0.5f, 1.0e-3f);
    EXPECT_NEAR (r, 1.5f, 1.0e-3f);
}

TEST (ModulationStage, ZeroAmountPassesTheSignalUntouched)
{
    ModulationSettings s;
    s.tremoloDepth = 100.0f;
    s.motion = 100.0f;
    s.width = 0.0f;
    // With blend at zero the output must equal the input exactly, even with full depth, full
    // motion and zero width.
    s.blend = suvel::SliceRamp::constant (0.0f);
    ModulationStage stage;
    stage.prepare (modulationStageRate);
    stage.setup (s);
    for (int i = 0; i < 1000; ++i)
    {
        float l = 0.3f, r = -0.6f;
        stage.process ({ &l, &r, 1 });
        ASSERT_EQ (l, 0.3f);
        ASSERT_EQ (r, -0.6f);
    }
}

} // namespace
