// Properties every stage of the chain shares, checked on each of them through the stage contract:
// silence stays silence, loud noise gives finite bounded output, a non-finite input sample leaves
// nothing behind, a reset returns the stage to its fresh state, and the slice length does not
// change the sound.

#include "engine/stages/AmplifierStage.h"
#include "engine/stages/CabinetStage.h"
#include "engine/stages/ChorusStage.h"
#include "engine/stages/DelayStage.h"
#include "engine/stages/InputStage.h"
#include "engine/stages/ModulationStage.h"
#include "engine/stages/OutputStage.h"
#include "engine/stages/ReverbStage.h"

#include "WhiteNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace suvel
{
namespace
{

constexpr double chainStageTestRate = 48000.0;

/** How each stage is exercised: settings with every part of it busy, the largest output sample that
    inputs within +-1 may give, and whether a non-finite input sample counts exactly as silence (the
    stages that guard their input) or may pass through as one non-finite output sample (the others,
    which the engine's guard protects). */
template <typename Stage>
struct StageUnderTest;

template <>
struct StageUnderTest<InputStage>
{
    static constexpr const char* name = "Input";
    static constexpr float bound = 64.0f;
    static constexpr bool silencesNonFiniteInput = true;

    static InputStage::Settings settings()
    {
        InputStage::Settings s;
        s.trimGain = SliceRamp::constant (16.0f); // +24 dB, the top of the trim
        s.impedanceMOhm = 2.2f;
        s.gate.thresholdDb = -50.0f;
        return s;
    }
};

template <>
struct StageUnderTest<AmplifierStage>
{
    static constexpr const char* name = "Amplifier";
    static constexpr float bound = 8.0f;
    static constexpr bool silencesNonFiniteInput = true;

    static AmplifierStage::Settings settings()
    {
        AmplifierStage::Settings s;
        s.gain = SliceRamp::constant (10.0f);
        s.masterDb = SliceRamp::constant (6.0f);
        s.channel = SliceRamp::constant (0.6f); // both voicings
        s.bass = s.middle = s.treble = s.presence = 10.0f;
        s.oversampling = 2;
        s.blend = SliceRamp::constant (80.0f);
        return s;
    }
};

template <>
struct StageUnderTest<CabinetStage>
{
    static constexpr const char* name = "Cabinet";
    static constexpr float bound = 24.0f;
    static constexpr bool silencesNonFiniteInput = true;

    static CabinetStage::Settings settings()
    {
        CabinetStage::Settings s;
        s.room = 100.0f;
        s.roomSize = 2.0f;
        s.mic1 = 2.0f;
        s.position1 = 0.0f;
        s.levelGain = SliceRamp::constant (3.98f); // +12 dB
        return s;
    }
};

template <>
struct StageUnderTest<ChorusStage>
{
    static constexpr const char* name = "Chorus";
    static constexpr float bound = 4.0f;
    static constexpr bool silencesNonFiniteInput = true;

    static ChorusStage::Settings settings()
    {
        ChorusStage::Settings s;
        s.depth = 100.0f;
        s.rate = 8.0f;
        s.mix = SliceRamp::constant (70.0f);
        s.enabled = SliceRamp::constant (1.0f);
        return s;
    }
};

template <>
struct StageUnderTest<ModulationStage>
{
    static constexpr const char* name = "Modulation";
    static constexpr float bound = 4.0f;
    static constexpr bool silencesNonFiniteInput = false;

    static ModulationStage::Settings settings()
    {
        ModulationStage::Settings s;
        s.tremoloDepth = 60.0f;
        s.tremoloRate = 17.0f;
        s.motion = 100.0f;
        s.width = 200.0f;
        return s;
    }
};

template <>
struct StageUnderTest<DelayStage>
{
    static constexpr const char* name = "Delay";
    static constexpr float bound = 12.0f;
    static constexpr bool silencesNonFiniteInput = true;

    static DelayStage::Settings settings()
    {
        DelayStage::Settings s;
        s.sync = false;
        s.time = 30.0f;
        s.feedback = 85.0f;
        s.duck = 0.0f;
        s.mix = SliceRamp::constant (60.0f);
        s.enabled = SliceRamp::constant (1.0f);
        return s;
    }
};

template <>
struct StageUnderTest<ReverbStage>
{
    static constexpr const char* name = "Reverb";
    static constexpr float bound = 8.0f;
    static constexpr bool silencesNonFiniteInput = false;

    static ReverbStage::Settings settings()
    {
        ReverbStage::Settings s;
        s.type = 2;
        s.size = 100.0f;
        s.decay = 12.0f;
        s.highCut = 18000.0f;
        s.shimmer = 100.0f;
        s.mix = SliceRamp::constant (100.0f);
        s.enabled = SliceRamp::constant (1.0f);
        return s;
    }
};

template <>
struct StageUnderTest<OutputStage>
{
    static constexpr const char* name = "Output";
    static constexpr float bound = 1.0f;
    static constexpr bool silencesNonFiniteInput = false;

    static OutputStage::Settings settings()
    {
        OutputStage::Settings s; // no dry signal: at a mix of 100 % the chain alone is heard
        s.ceiling = -0.1f;
        s.levelGain = SliceRamp::constant (3.0f);
        return s;
    }
};

struct ChainStageStereo
{
    std::vector<float> left, right;
};

ChainStageStereo noise (size_t length, unsigned seed)
{
    return { test::whiteNoise (length, 1.0f, seed), test::whiteNoise (length, 1.0f, seed + 1000) };
}

template <typename Stage>
class ChainStage : public ::testing::Test
{
protected:
    using Case = StageUnderTest<Stage>;

    static std::unique_ptr<Stage> prepared (double rate = chainStageTestRate)
    {
        auto stage = std::make_unique<Stage>();
        stage->prepare (rate);
        return stage;
    }

    /** Runs a signal through the stage in place, in slices, as the engine does. */
    static void run (Stage& stage, ChainStageStereo& signal, int sliceSize = maxSliceSize)
    {
        const auto settings = Case::settings();

        for (size_t start = 0; start < signal.left.size(); start += (size_t) sliceSize)
        {
            const int n = (int) std::min ((size_t) sliceSize, signal.left.size() - start);
            runStage (stage, settings, { signal.left.data() + start, signal.right.data() + start, n });
        }
    }
};

struct StageNames
{
    template <typename Stage>
    static std::string GetName (int) { return StageUnderTest<Stage>::name; }
};

using Stages = ::testing::Types<InputStage, AmplifierStage, CabinetStage, ChorusStage, ModulationStage, DelayStage,
                                ReverbStage, OutputStage>;
TYPED_TEST_SUITE (ChainStage, Stages, StageNames);

TYPED_TEST (ChainStage, SilenceInGivesSilenceOut)
{
    for (double rate : { 44100.0, 48000.0, 192000.0 })
    {
        auto stage = TestFixture::prepared (rate);
        ChainStageStereo silence { std::vector<float> (20000, 0.0f), std::vector<float> (20000, 0.0f) };
        TestFixture::run (*stage, silence);

        for (size_t i = 0; i < silence.left.size(); ++i)
            ASSERT_TRUE (silence.left[i] == 0.0f && silence.right[i] == 0.0f) << rate << " Hz at " << i;
    }
}

TYPED_TEST (ChainStage, LoudNoiseGivesFiniteBoundedOutput)
{
    auto stage = TestFixture::prepared();
    auto signal = noise (96000, 1);
    TestFixture::run (*stage, signal);

    for (size_t i = 0; i < signal.left.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (signal.left[i]) && std::isfinite (signal.right[i])) << i;
        ASSERT_LT (std::max (std::abs (signal.left[i]), std::abs (signal.right[i])), TestFixture::Case::bound) << i;
    }
}

// A NaN or infinite input sample counts as silence in a stage that guards its input: the output
// equals that of the same signal with a zero in its place. In the others it may pass through as one
// non-finite output sample, and everything after it is finite and bounded again.
TYPED_TEST (ChainStage, NonFiniteInputLeavesNothingBehind)
{
    constexpr size_t badLeft = 5000, badRight = 7000;

    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        auto stage = TestFixture::prepared();
        auto reference = TestFixture::prepared();
        auto signal = noise (24000, 3);
        signal.left[badLeft] = signal.right[badRight] = 0.0f;
        auto expected = signal;
        signal.left[badLeft] = signal.right[badRight] = bad;

        TestFixture::run (*stage, signal);
        TestFixture::run (*reference, expected);
        int nonFinite = 0;

        for (size_t i = 0; i < signal.left.size(); ++i)
        {
            if (TestFixture::Case::silencesNonFiniteInput)
            {
                ASSERT_EQ (signal.left[i], expected.left[i]) << bad << " at " << i;
                ASSERT_EQ (signal.right[i], expected.right[i]) << bad << " at " << i;
                continue;
            }

            for (float x : { signal.left[i], signal.right[i] })
            {
                if (std::isfinite (x))
                {
                    ASSERT_LT (std::abs (x), TestFixture::Case::bound) << bad << " at " << i;
                    continue;
                }

                ++nonFinite;
                ASSERT_LT (i, badRight + 100) << bad << ": still non-finite long after the bad sample";
            }
        }

        EXPECT_LE (nonFinite, 4) << bad; // at most one per bad sample and channel
    }
}

TYPED_TEST (ChainStage, ResetReturnsToTheFreshState)
{
    auto used = TestFixture::prepared();
    auto fresh = TestFixture::prepared();
    auto before = noise (30000, 5);
    TestFixture::run (*used, before);
    used->reset();

    auto a = noise (20000, 7), b = a;
    TestFixture::run (*used, a);
    TestFixture::run (*fresh, b);

    for (size_t i = 0; i < a.left.size(); ++i)
    {
        ASSERT_EQ (a.left[i], b.left[i]) << i;
        ASSERT_EQ (a.right[i], b.right[i]) << i;
    }
}

// Oscillators, envelopes and oversamplers carry over from slice to slice: long slices sound like
// many short ones.
TYPED_TEST (ChainStage, SliceLengthDoesNotChangeTheSound)
{
    auto sliced = TestFixture::prepared();
    auto single = TestFixture::prepared();
    auto a = noise (6000, 9), b = a;
    for (auto* channel : { &a.left, &a.right, &b.left, &b.right })
        for (auto& x : *channel)
            x *= 0.5f;

    TestFixture::run (*sliced, a);
    TestFixture::run (*single, b, 1);

    for (size_t i = 0; i < a.left.size(); ++i)
    {
        ASSERT_NEAR (a.left[i], b.left[i], 2.0e-6f) << i;
        ASSERT_NEAR (a.right[i], b.right[i], 2.0e-6f) << i;
    }
}

} // namespace
} // namespace suvel
