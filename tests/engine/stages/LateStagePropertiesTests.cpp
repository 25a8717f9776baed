// Properties every stage of the later chain shares: silence stays silence, noise gives finite
// bounded output, and a NaN input sample does not poison what follows.
#include "engine/stages/ModulationStage.h"
#include "engine/stages/OutputStage.h"
#include "engine/stages/ReverbStage.h"
#include "engine/stages/ShimmerStage.h"

#include "WhiteNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>

namespace
{

// All four stages are prepared at 48 kHz.
constexpr double rate = 48000.0;

// Describes one stage for the parameterized tests. name also becomes the suffix of each test's
// name.
struct StageUnderTest
{
    const char* name;
    // make builds a new stage on each call. The closure it returns holds a shared_ptr, so the
    // stage lives as long as the closure, and each test gets its own untouched stage.
    std::function<std::function<void (float&, float&)>()> make; // builds a fresh prepared stage
    float bound;                                                 // largest output for inputs within +-1
};

// Each entry prepares its stage and sets it up with strong settings, such as a long reverb decay
// and wide modulation, so the property tests push it hard.
std::vector<StageUnderTest> stages()
{
    return {
        { "shimmer",
          [] {
              auto s = std::make_shared<suvel::ShimmerStage>();
              s->prepare (rate);
              s->setup();
              return std::function<void (float&, float&)> ([s] (float& l, float& r) {
                  // The input is copied first, because the shimmer takes separate input and output
                  // pointers and writes its result into l and r.
                  const float in[2] { l, r };
                  s->process (&in[0], &in[1], &l, &r, 1);
              });
          },
          4.0f },
        { "reverb",
          [] {
              auto s = std::make_shared<suvel::ReverbStage>();
              s->prepare (rate);
              suvel::ReverbSettings settings;
              settings.type = 2;
              settings.size = 100.0f;
              settings.decay = 12.0f;
              settings.highCut = 18000.0f;
              s->setup (settings);
              return std::function<void (float&, float&)> ([s] (float& l, float& r) {
                  // A zero sample is fed as the second pair of inputs.
                  const float none = 0.0f;
                  s->process (&l, &r, &none, &none, 1, 1.0f, suvel::SliceRamp::constant (100.0f, 1),
                              suvel::SliceRamp::constant (1.0f, 1));
              });
          },
          8.0f },
        { "modulation",
          [] {
              auto s = std::make_shared<suvel::ModulationStage>();
              s->prepare (rate);
              suvel::ModulationSettings settings;
              settings.tremoloDepth = 60.0f;
              settings.motion = 100.0f;
              settings.width = 200.0f;
              s->setup (settings);
              return std::function<void (float&, float&)> ([s] (float& l, float& r) {
                  s->process (&l, &r, 1, suvel::SliceRamp::constant (100.0f, 1), suvel::SliceRamp::constant (1.0f, 1));
              });
          },
          4.0f },
        { "output",
          [] {
              auto s = std::make_shared<suvel::OutputStage>();
              s->prepare (rate, 48);
              suvel::OutputSettings settings;
              // A ceiling of -0.1 dBFS keeps the output under 1.0, the bound given for this stage.
              settings.ceiling = -0.1f;
              s->setup (settings);
              return std::function<void (float&, float&)> ([s] (float& l, float& r) {
                  // The dry pair is copied before process overwrites l and r.
                  const float dry[2] { l, r };
                  s->process (&l, &r, &dry[0], &dry[1], 1, suvel::SliceRamp::constant (100.0f, 1),
                              suvel::SliceRamp::constant (3.0f, 1));
              });
          },
          1.0f },
    };
}

class LateStageProperties : public ::testing::TestWithParam<StageUnderTest> {};

TEST_P (LateStageProperties, SilenceStaysSilent)
{
    auto process = GetParam().make();
    // 20000 samples of silence must come out as exact zeros, with no residue or self-oscillation.
    for (int i = 0; i < 20000; ++i)
    {
        float l = 0.0f, r = 0.0f;
        process (l, r);
        ASSERT_EQ (l, 0.0f);
        ASSERT_EQ (r, 0.0f);
    }
}

TEST_P (LateStageProperties, NoiseGivesFiniteBoundedOutput)
{
    auto process = GetParam().make();
    // Fixed seeds keep the noise, and any failure index, the same from run to run.
    std::minstd_rand random (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int i = 0; i < 96000; ++i)
    {
        float l = noise (random), r = noise (random);
        process (l, r);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << i;
        // Two seconds of full-scale noise must stay finite and within the stage's bound at every
        // sample.
        ASSERT_LE (std::max (std::abs (l), std::abs (r)), GetParam().bound) << i;
    }
}

TEST_P (LateStageProperties, RecoversAfterANaNInput)
{
    auto process = GetParam().make();
    std::minstd_rand random (12);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int nonFinite = 0;
    for (int i = 0; i < 48000; ++i)
    {
        float l = noise (random), r = noise (random);
        // A single NaN is fed at sample 1000. Any non-finite output must come before sample 1100,
        // and at most one may occur in all.
        if (i == 1000)
            l = r = nan;
        process (l, r);
        if (! std::isfinite (l) || ! std::isfinite (r))
        {
            ++nonFinite;
            ASSERT_LT (i, 1100) << "still non-finite long after the NaN";
        }
    }
    // At most the NaN sample itself passes through (the engine's final guard zeroes it).
    EXPECT_LE (nonFinite, 1);
}

// The name generator gives each instance the stage's name instead of an index.
INSTANTIATE_TEST_SUITE_P (Stages, LateStageProperties, ::testing::ValuesIn (stages()),
                          [] (const auto& info) { return std::string (info.param.name); });

} // namespace

namespace
{

/** Runs a stereo signal through a block-processing stage in blocks of the given size. */
template <typename Process>
std::vector<float> inBlocks (int blockSize, Process&& process)
{
    // The fixed seeds give each call identical noise, so runs with different block sizes can be
    // compared sample by sample.
    auto left = suvel::test::whiteNoise (20000, 0.5f, 21), right = suvel::test::whiteNoise (20000, 0.5f, 22);
    for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
        process (left.data() + start, right.data() + start, (int) std::min<size_t> ((size_t) blockSize, left.size() - start));
    // The right channel is appended after the left, so one vector covers both channels in the
    // comparison.
    left.insert (left.end(), right.begin(), right.end());
    return left;
}

// The oscillators are rotated across a slice rather than evaluated per sample: a long slice
// must sound like many short ones.
TEST (LateStageOscillators, LongSlicesMatchSingleSamples)
{
    auto modulated = [] (int blockSize)
    {
        suvel::ModulationStage stage;
        stage.prepare (rate);
        suvel::ModulationSettings settings;
        settings.tremoloDepth = 100.0f;
        settings.tremoloRate = 17.0f;
        settings.motion = 100.0f;
        stage.setup (settings);
        return inBlocks (blockSize, [&] (float* l, float* r, int n) {
            stage.process (l, r, n, suvel::SliceRamp::constant (100.0f, n), suvel::SliceRamp::constant (1.0f, n));
        });
    };
    auto shimmered = [] (int blockSize)
    {
        suvel::ShimmerStage stage;
        stage.prepare (rate);
        return inBlocks (blockSize, [&] (float* l, float* r, int n) {
            std::vector<float> inL (l, l + n), inR (r, r + n);
            stage.process (inL.data(), inR.data(), l, r, n);
        });
    };

    // The unary plus turns the captureless lambdas into function pointers, so both can share one
    // initializer list.
    for (auto* render : { +modulated, +shimmered })
    {
        // One-sample blocks are the reference. Blocks of 512 must agree with them to within 2e-6
        // at every sample of both channels.
        const auto single = render (1), sliced = render (512);
        for (size_t i = 0; i < single.size(); ++i)
            ASSERT_NEAR (sliced[i], single[i], 2.0e-6f) << i;
    }
}

} // namespace
