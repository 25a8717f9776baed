// The cascaded oversampler against the framework's equiripple FIR oversampler with integer latency,
// at every factor the amplifier uses.

#include "WhiteNoise.h"
#include "engine/dsp/CascadedOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

constexpr int cascadedOversamplerMaxBlock = 512;
constexpr float cascadedOversamplerTolerance = 1.0e-6f; // float rounding on signals of about unit size

/** Both oversamplers side by side on the same stereo input; the oversampled signal is shaped by a
    tanh between up and down, so the downsamplers see more than the upsamplers made. */
struct CascadedOversamplerSideBySide
{
    explicit CascadedOversamplerSideBySide (int factorIndex)
        : reference (2, (size_t) factorIndex, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true),
          factor (1 << factorIndex)
    {
        reference.initProcessing (cascadedOversamplerMaxBlock);
        ours.prepare (2, factorIndex, cascadedOversamplerMaxBlock);
        oversampled.assign ((size_t) (factor * cascadedOversamplerMaxBlock), 0.0f);
    }

    void run (const float* left, const float* right, int n)
    {
        const float* inputs[] = { left, right };
        auto up = reference.processSamplesUp (juce::dsp::AudioBlock<const float> (inputs, 2, (size_t) n));
        ASSERT_EQ ((int) up.getNumSamples(), factor * n);

        float referenceOut[2][cascadedOversamplerMaxBlock];
        float* outputs[] = { referenceOut[0], referenceOut[1] };
        float ourOut[2][cascadedOversamplerMaxBlock];

        for (int c = 0; c < 2; ++c)
        {
            ours.upsample (c, inputs[c], oversampled.data(), n);

            for (int j = 0; j < factor * n; ++j)
            {
                ASSERT_NEAR (oversampled[(size_t) j], up.getSample (c, j), cascadedOversamplerTolerance) << "up, channel " << c << " sample " << j;
            }

            for (int j = 0; j < factor * n; ++j)
            {
                oversampled[(size_t) j] = std::tanh (3.0f * oversampled[(size_t) j]);
                up.setSample (c, j, oversampled[(size_t) j]);
            }

            ours.downsample (c, oversampled.data(), ourOut[c], n);
        }

        juce::dsp::AudioBlock<float> down (outputs, 2, (size_t) n);
        reference.processSamplesDown (down);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR (ourOut[c][i], referenceOut[c][i], cascadedOversamplerTolerance) << "down, channel " << c << " sample " << i;
    }

    juce::dsp::Oversampling<float> reference;
    suvel::CascadedOversampler ours;
    int factor;
    std::vector<float> oversampled;
};

class CascadedOversamplerTest : public ::testing::TestWithParam<int>
{
};

} // namespace

TEST_P (CascadedOversamplerTest, HasTheFrameworksFactorAndLatency)
{
    CascadedOversamplerSideBySide pair (GetParam());
    EXPECT_EQ (pair.ours.getFactor(), (int) pair.reference.getOversamplingFactor());
    EXPECT_EQ (pair.ours.getLatency(), pair.reference.getLatencyInSamples());

    // From 2x on the latency is a whole number of samples.
    if (GetParam() > 0)
    {
        EXPECT_EQ (pair.ours.getLatency(), std::floor (pair.ours.getLatency()));
    }
}

TEST_P (CascadedOversamplerTest, MatchesTheFrameworkOnNoiseInBlocksOfAnySizeAndAfterAReset)
{
    CascadedOversamplerSideBySide pair (GetParam());
    const auto left = suvel::test::whiteNoise (24000, 0.9f, 21);
    const auto right = suvel::test::whiteNoise (24000, 0.9f, 22);
    const int sizes[] = { 1, 7, 128, 512, 3, 64, 511, 2, 300, 37 };

    size_t start = 0;
    for (int block = 0; start + cascadedOversamplerMaxBlock <= left.size(); ++block)
    {
        const int n = sizes[block % 10];

        if (block == 40)
        {
            pair.reference.reset();
            pair.ours.reset();
        }

        pair.run (left.data() + start, right.data() + start, n);
        if (HasFatalFailure())
            return;

        start += (size_t) n;
    }
}

// One channel's state handed to the other: from then on the two channels give the same samples for
// the same input, and are seen to hold the same state; before, different histories are told apart.
TEST_P (CascadedOversamplerTest, CopiedChannelContinuesAsTheOriginal)
{
    suvel::CascadedOversampler oversampler;
    oversampler.prepare (2, GetParam(), cascadedOversamplerMaxBlock);
    const int factor = oversampler.getFactor();
    const auto first = suvel::test::whiteNoise (2048, 0.5f, 31);
    const auto second = suvel::test::whiteNoise (2048, 0.5f, 32);
    std::vector<float> up ((size_t) (factor * 256));
    float out[256];

    EXPECT_TRUE (oversampler.channelsMatch (0, 1));

    for (int start = 0; start < 1024; start += 256)
    {
        oversampler.upsample (0, first.data() + start, up.data(), 256);
        oversampler.downsample (0, up.data(), out, 256);
        oversampler.upsample (1, second.data() + start, up.data(), 256);
        oversampler.downsample (1, up.data(), out, 256);
    }

    // 1x keeps nothing, so its channels always agree.
    EXPECT_EQ (oversampler.channelsMatch (0, 1), factor == 1);
    oversampler.copyChannel (0, 1);
    EXPECT_TRUE (oversampler.channelsMatch (0, 1));

    for (int start = 1024; start < 2048; start += 256)
    {
        std::vector<float> upLeft ((size_t) (factor * 256)), upRight ((size_t) (factor * 256));
        float outLeft[256], outRight[256];
        oversampler.upsample (0, first.data() + start, upLeft.data(), 256);
        oversampler.upsample (1, first.data() + start, upRight.data(), 256);
        ASSERT_EQ (upLeft, upRight);

        for (auto& x : upLeft)
            x = std::tanh (2.0f * x);

        oversampler.downsample (0, upLeft.data(), outLeft, 256);
        oversampler.downsample (1, upLeft.data(), outRight, 256);

        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (outLeft[i], outRight[i]) << start + i;
    }

    EXPECT_TRUE (oversampler.channelsMatch (0, 1));
}

INSTANTIATE_TEST_SUITE_P (Factors, CascadedOversamplerTest, ::testing::Values (0, 1, 2, 3),
                          [] (const auto& info) { return std::to_string (1 << info.param) + "x"; });
