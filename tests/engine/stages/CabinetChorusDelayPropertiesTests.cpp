/*
 * Runs the cabinet, chorus and delay stages through one parameterised property suite. Each make
 * function pairs a shared stage and fixed, demanding settings in a StageUnderTest, whose lambdas
 * prepare the stage and process a slice sample by sample after calling setup. run feeds stereo
 * buffers in slices of at most 512. The three properties are: silence in gives exact silence out
 * at three rates, full-scale noise gives finite output under each stage's bound, and a NaN or
 * infinite sample gives the same output as a zero in its place.
 */
#include "engine/stages/CabinetStage.h"
#include "engine/stages/ChorusStage.h"
#include "engine/stages/DelayStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace suvel
{
namespace
{

// One stage behind a common face: prepare at a rate, then stereo slices of at most 512.
struct StageUnderTest
{
    const char* name;
    std::function<void (double)> prepare;
    std::function<void (float*, float*, int)> processSlice;
    float bound; // no output sample of a +-1 input may exceed this
};

StageUnderTest makeCabinet()
{
    // A shared_ptr lets both lambdas, which std::function stores by copy, reach the same stage.
    auto stage = std::make_shared<CabinetStage>();
    CabinetSettings s;
    s.room = 100.0f;
    s.roomSize = 2.0f;
    s.mic1 = 2.0f;
    s.position1 = 0.0f;
    return { "cabinet", [stage] (double rate) { stage->prepare (rate); },
             [stage, s] (float* l, float* r, int n)
             {
                 // Settings are applied once per slice, before its samples.
                 stage->setup (s);
                 for (int i = 0; i < n; ++i)
                     stage->process (l[i], r[i], 100.0f, 1.0f, 3.98f); // +12 dB level
             },
             24.0f };
}

StageUnderTest makeChorus()
{
    auto stage = std::make_shared<ChorusStage>();
    ChorusSettings s;
    s.depth = 100.0f;
    s.rate = 8.0f;
    return { "chorus", [stage] (double rate) { stage->prepare (rate); },
             [stage, s] (float* l, float* r, int n)
             {
                 stage->setup (s);
                 for (int i = 0; i < n; ++i)
                     stage->process (l[i], r[i], 70.0f, 1.0f);
             },
             4.0f };
}

StageUnderTest makeDelay()
{
    auto stage = std::make_shared<DelayStage>();
    DelaySettings s;
    s.enabled = 1.0f;
    // Feedback at 85 with a 30 setting for unsynced time; the bound of 12 allows for the repeats
    // building up.
    s.feedback = 85.0f;
    s.sync = 0.0f;
    s.time = 30.0f;
    s.duck = 0.0f;
    return { "delay", [stage] (double rate) { stage->prepare (rate); },
             [stage, s] (float* l, float* r, int n)
             {
                 stage->setup (s);
                 for (int i = 0; i < n; ++i)
                     stage->process (l[i], r[i], 60.0f, 1.0f);
             },
             12.0f };
}

class StageProperties : public ::testing::TestWithParam<std::function<StageUnderTest()>>
{
protected:
    // The last slice takes whatever is left, so buffer lengths need not be multiples of 512.
    static void run (StageUnderTest& stage, std::vector<float>& left, std::vector<float>& right)
    {
        for (size_t start = 0; start < left.size(); start += 512)
            stage.processSlice (left.data() + start, right.data() + start,
                                (int) std::min<size_t> (512, left.size() - start));
    }

    static void fillNoise (std::vector<float>& x, unsigned seed)
    {
        // Each seed gives a fixed sequence, and the tests give the two channels different seeds.
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
        for (auto& v : x)
            v = uniform (random);
    }
};

TEST_P (StageProperties, SilenceInGivesSilenceOut)
{
    auto stage = GetParam()();
    for (double rate : { 44100.0, 48000.0, 192000.0 })
    {
        // The same stage is prepared again at each rate, so each rate's run begins from what
        // prepare leaves.
        stage.prepare (rate);
        std::vector<float> left (20000, 0.0f), right (20000, 0.0f);
        run (stage, left, right);
        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_TRUE (left[i] == 0.0f && right[i] == 0.0f) << stage.name << " at " << i;
    }
}

TEST_P (StageProperties, LoudNoiseGivesFiniteBoundedOutput)
{
    auto stage = GetParam()();
    stage.prepare (48000.0);
    std::vector<float> left (96000), right (96000);
    fillNoise (left, 1);
    fillNoise (right, 2);
    run (stage, left, right);
    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << stage.name << " at " << i;
        ASSERT_LT (std::max (std::abs (left[i]), std::abs (right[i])), stage.bound) << stage.name << " at " << i;
    }
}

// A NaN or infinite input sample is taken as silence: the output stays finite and equals the
// output of the same signal with a zero in its place.
TEST_P (StageProperties, RecoversFromNonFiniteInput)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        // A fresh stage and reference for each bad value, so the NaN run cannot affect the
        // infinity run.
        auto stage = GetParam()();
        auto reference = GetParam()();
        stage.prepare (48000.0);
        reference.prepare (48000.0);

        std::vector<float> left (24000), right (24000);
        fillNoise (left, 3);
        fillNoise (right, 4);
        // The zeros go in before the copy, so the reference holds zeros exactly where the bad
        // values go.
        left[5000] = 0.0f;
        right[7000] = 0.0f;
        auto refLeft = left, refRight = right;
        left[5000] = bad;
        // The right side gets the negated value, so the infinity case covers negative infinity
        // too.
        right[7000] = -bad;

        run (stage, left, right);
        run (reference, refLeft, refRight);
        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << stage.name << " at " << i;
            // Exact equality on both sides shows the bad samples changed nothing, neither then nor
            // later.
            ASSERT_EQ (left[i], refLeft[i]) << stage.name << " at " << i;
            ASSERT_EQ (right[i], refRight[i]) << stage.name << " at " << i;
        }
    }
}

std::string stageName (const ::testing::TestParamInfo<std::function<StageUnderTest()>>& stage)
{
    // Names each instantiation after its stage, e.g. "cabinet".
    return stage.param().name;
}

INSTANTIATE_TEST_SUITE_P (CabinetChorusDelay, StageProperties,
                          ::testing::Values (makeCabinet, makeChorus, makeDelay), stageName);

} // namespace
} // namespace suvel
