/*
 * Checks that WaveNet captures built from the newer config options (post-stack heads, dilated head
 * kernels, a skip 1x1 without the layer 1x1, FiLM blocks, gating and activation lists) load,
 * pre-warm for their receptive field, and play. build reads the config once with no weights, so
 * that the reader fails and names the weight count it needs. It then fills that many seeded normal
 * weights, reads again and creates the model. Each case then runs through two parameterised tests:
 * how long an impulse moves the output, and whether the output is the same for any block size.
 */
#include "engine/capture/CaptureModelFactory.h"
#include "engine/capture/CaptureReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

/** A WaveNet using the newer options, as a config text, with the receptive field they give. */
struct OptionsCase
{
    const char* name;
    const char* config;
    // Each term is (kernel size − 1) × dilation. The head's kernels count as well.
    int receptiveField; // as the pre-warm counts it: every layer's look-back added
    int reach;          // how long an impulse really moves the output
};

// Worked example, first case: kernel 3 at dilations 1 and 4 gives 2 + 8, and head kernels 3 and 2
// give 2 + 1, so 13. In the last case the arrays give 2 + 4 + 10 and then 1 × 7, which is 23.
const OptionsCase optionsCases[] = {
    { "post-stack head",
      R"({"layers": [{"input_size": 1, "condition_size": 1, "channels": 4, "kernel_size": 3, "dilations": [1, 4],
                      "activation": "Tanh", "head_size": 2, "head_bias": true}],
          "head": {"channels": 3, "out_channels": 1, "kernel_sizes": [3, 2], "activation": "SiLU"}, "head_scale": 0.5})",
      2 + 8 + 2 + 1, 13 },
    { "head kernel with dilation",
      R"({"layers": [{"input_size": 1, "condition_size": 1, "channels": 3, "kernel_sizes": [2, 5], "dilations": [3, 2],
                      "activation": ["Fasttanh", "Hardswish"], "head": {"out_channels": 1, "kernel_size": 4, "bias": true, "head_dilation": 3}}],
          "head": null, "head_scale": 0.1})",
      3 + 8 + 9, 20 },
    { "skip 1x1 without layer 1x1",
      R"({"layers": [{"input_size": 1, "condition_size": 1, "channels": 4, "kernel_size": 2, "dilations": [1, 2, 4],
                      "activation": "ReLU", "layer1x1": {"active": false}, "head1x1": {"active": true, "out_channels": 2, "groups": 2},
                      "head_size": 1, "head_bias": false}],
          "head": null, "head_scale": 0.3})",
      7, 4 }, // without the residual 1x1 each layer sees the array's input alone
    { "blended with every FiLM",
      R"({"layers": [{"input_size": 1, "condition_size": 1, "channels": 4, "bottleneck": 2, "kernel_size": 3, "dilations": [1, 3],
                      "activation": {"type": "LeakyHardtanh", "min_val": -0.5, "max_val": 0.8}, "gating_mode": "blended",
                      "secondary_activation": "Sigmoid", "groups_input": 2,
                      "conv_pre_film": true, "conv_post_film": {"shift": false}, "input_mixin_pre_film": true,
                      "input_mixin_post_film": true, "activation_pre_film": true, "activation_post_film": {"groups": 1},
                      "layer1x1_post_film": true, "head_size": 1, "head_bias": true}],
          "head": null, "head_scale": 0.2})",
      8, 8 },
    { "gated and plain layers with a PReLU",
      R"({"layers": [{"input_size": 1, "condition_size": 1, "channels": 3, "bottleneck": 2, "kernel_size": 3, "dilations": [1, 2, 5],
                      "activation": {"type": "PReLU", "negative_slopes": [0.1, 0.3]}, "gating_mode": ["gated", "none", "blended"],
                      "secondary_activation": ["ReLU", null, "Softsign"], "head_size": 2, "head_bias": false},
                     {"input_size": 3, "condition_size": 1, "channels": 2, "kernel_size": 2, "dilations": [7],
                      "activation": "Sigmoid", "gated": true, "head_size": 1, "head_bias": true}],
          "head": null, "head_scale": 0.4})",
      16 + 7, 23 },
};

/** The capture with seeded random weights, as many as the reader says the shape needs. */
std::unique_ptr<suvel::CaptureModel> build (const OptionsCase& options, int blockSize)
{
    // The weights list starts empty, so the first read fails and reports how many weights the
    // shape needs.
    auto root = juce::JSON::parse (R"({"version": "0.6.0", "architecture": "WaveNet", "sample_rate": 48000, "weights": []})");
    // The config text is parsed on its own and placed under the root, so each case holds only its
    // config.
    root.getDynamicObject()->setProperty ("config", juce::JSON::parse (options.config));

    suvel::CaptureDescription description;
    juce::String status;
    // The failed read's status carries the count after "needs ". If those words are missing, the
    // substring is empty and the count parses as 0, which the next check catches.
    EXPECT_FALSE (suvel::readCaptureJson (root, description, status));
    const auto needed = status.fromFirstOccurrenceOf ("needs ", false, false).getIntValue();
    EXPECT_GT (needed, 0) << status;

    // The fixed seed gives every build of one case the same weights. The block test needs this,
    // because it compares separately built models sample for sample.
    std::mt19937 random (5);
    std::normal_distribution<float> normal (0.0f, 0.5f);
    juce::Array<juce::var> weights;
    for (int i = 0; i < needed; ++i)
        weights.add (normal (random));
    root.getDynamicObject()->setProperty ("weights", weights);

    // A non-empty status means the read failed. In that case null is returned, and the tests stop
    // at their ASSERT_NE.
    EXPECT_TRUE (suvel::readCaptureJson (root, description, status)) << status;
    if (status.isNotEmpty())
        return {};

    auto model = suvel::createCaptureModel (description);
    // The pre-warm runs one sample more than the receptive field.
    EXPECT_EQ (model->prewarmSamples(), options.receptiveField + 1);
    // prepare is given the block size before any process call.
    model->prepare (blockSize);
    return model;
}

// Feeds the input in blockSize pieces and lets the last piece be shorter. For example, 5000
// samples in blocks of 300 make 16 full blocks and one block of 200.
std::vector<float> waveNetOptionsRender (suvel::CaptureModel& model, const std::vector<float>& input, int blockSize)
{
    std::vector<float> output (input.size());
    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
        model.process (input.data() + start, output.data() + start, (int) std::min ((size_t) blockSize, input.size() - start));
    return output;
}

class WaveNetOptions : public ::testing::TestWithParam<OptionsCase>
{
};

// Silence gives one steady value; an impulse moves the output at once and exactly as long as
// the options make it reach, within the pre-warm, and the model comes back to where it was.
TEST_P (WaveNetOptions, AnImpulseLastsAsLongAsTheLayersReach)
{
    const auto& options = GetParam();
    auto model = build (options, 64);
    ASSERT_NE (model, nullptr);

    // The impulse sits at 100, and 300 extra samples follow the receptive field, so the whole
    // reach fits inside the buffer.
    const int length = options.receptiveField + 300;
    std::vector<float> silence ((size_t) length, 0.0f), impulse = silence;
    impulse[100] = 0.5f;

    // After the pre-warm, silence must give one constant value from the first sample on.
    const auto steady = waveNetOptionsRender (*model, silence, 64);
    for (auto sample : steady)
        ASSERT_EQ (sample, steady.front());

    // The same model renders the impulse, continuing from its silent state rather than being
    // rebuilt.
    const auto response = waveNetOptionsRender (*model, impulse, 64);
    EXPECT_NE (response[100], steady.front());
    // The output must still differ exactly reach samples after the impulse, so the reach is not
    // overstated.
    EXPECT_NE (response[(size_t) (100 + options.reach)], steady.front());
    for (int t = 0; t < length; ++t)
    {
        ASSERT_TRUE (std::isfinite (response[(size_t) t]));
        // Outside [100, 100 + reach], every sample must equal the steady value. This also shows
        // that the model settles back after the impulse.
        if (t < 100 || t > 100 + options.reach)
        {
            EXPECT_EQ (response[(size_t) t], steady.front()) << "sample " << t;
        }
    }
}

// State carries across blocks: any cut of the stream gives the same samples.
TEST_P (WaveNetOptions, TheOutputDoesNotDependOnTheBlocks)
{
    const auto& options = GetParam();
    std::mt19937 random (3);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::vector<float> input (5000);
    for (auto& sample : input)
        sample = uniform (random);

    // The reference renders 5000 samples in two calls, one of 4096 and one of 904.
    auto whole = build (options, 4096);
    ASSERT_NE (whole, nullptr);
    const auto expected = waveNetOptionsRender (*whole, input, 4096);

    for (int blockSize : { 1, 17, 300 })
    {
        auto model = build (options, blockSize);
        // The output vectors are compared for exact float equality. Any state lost at a block edge
        // would show up here.
        EXPECT_EQ (waveNetOptionsRender (*model, input, blockSize), expected) << "block " << blockSize;
    }
}

// Spaces and hyphens become underscores, because gtest names may only hold letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P (Options, WaveNetOptions, ::testing::ValuesIn (optionsCases),
                          [] (const ::testing::TestParamInfo<OptionsCase>& info)
                          { return juce::String (info.param.name).replaceCharacters (" -", "__").toStdString(); });

} // namespace
