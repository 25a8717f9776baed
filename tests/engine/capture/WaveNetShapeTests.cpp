/*
 * Checks two-array WaveNets with the channel counts and dilations of the trainer's presets, plus a
 * few custom shapes. buildRandom turns a Shape into a config through layerArray. It fills it with
 * seeded random weights, whose count must agree with countWeights, and then reads the config and
 * builds the model. The model's pre-warm must be the receptive field plus one. Each shape then
 * runs through an impulse-length test and a block-size test.
 */
#include "engine/capture/CaptureModelFactory.h"
#include "engine/capture/CaptureReader.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

// Condition size is fixed at 1. countWeights relies on this, counting one mixin weight per
// convolution output.
juce::var layerArray (int inputSize, int channels, int headSize, bool headBias, juce::Array<juce::var> dilations,
                      int kernelSize, const char* activation, bool gated)
{
    auto* array = new juce::DynamicObject();
    array->setProperty ("input_size", inputSize);
    array->setProperty ("condition_size", 1);
    array->setProperty ("channels", channels);
    array->setProperty ("head_size", headSize);
    array->setProperty ("head_bias", headBias);
    array->setProperty ("kernel_size", kernelSize);
    array->setProperty ("dilations", dilations);
    array->setProperty ("activation", activation);
    array->setProperty ("gated", gated);
    return array;
}

// Doubles from first up to last, inclusive. For example, 128 to 512 gives 128, 256 and 512, and 1
// to 512 gives ten values.
juce::Array<juce::var> powersOfTwo (int first, int last)
{
    juce::Array<juce::var> result;
    for (int d = first; d <= last; d *= 2)
        result.add (d);
    return result;
}

struct Shape
{
    const char* name;
    int channels;
    juce::Array<juce::var> firstDilations, secondDilations;
    int kernelSize;
    const char* activation;
    bool gated;
    int weights;       // as the trainer's presets have them; 0: counted from the file format
    // This is (kernel − 1) × the sum of all dilations. For "standard", 2 × 1023 per array over two
    // arrays gives 4092. For "gated", 2 × (7 + 24) gives 62.
    int receptiveField;
};

/** The weights a two-array shape has in the file format: per array the rechannel, per layer the
    convolution with its bias, the mixin and the residual 1x1 with its bias, then the head. */
int countWeights (const Shape& shape)
{
    int total = 1; // head scale
    // Half the channels is both the first array's head size and the second array's channel count.
    const int head = shape.channels / 2;
    const struct { int inputs, channels, heads, layers; bool bias; } arrays[] = {
        { 1, shape.channels, head, shape.firstDilations.size(), false },
        { shape.channels, head, 1, shape.secondDilations.size(), true },
    };
    for (const auto& a : arrays)
    {
        // A gated layer has twice as many convolution outputs, z, as channels.
        const int z = shape.gated ? 2 * a.channels : a.channels;
        // Per layer, this counts the convolution weights and their z biases, z mixin weights, the
        // channels × channels residual 1x1 and its channels biases. Worked example, "standard":
        // the first array gives 16 + 10 × 1072 + 128 = 10864, the second gives 128 + 10 × 280 + 8
        // + 1 = 2937, and adding the head scale makes 13802.
        total += a.channels * a.inputs + a.layers * (z * a.channels * shape.kernelSize + z + z + a.channels * a.channels + a.channels)
                 + a.heads * a.channels + (a.bias ? a.heads : 0);
    }
    return total;
}

std::vector<Shape> shapes()
{
    // The lite-family second array has 13 dilations: 128, 256 and 512, then 1 through 512.
    auto liteSecond = powersOfTwo (128, 512);
    liteSecond.addArray (powersOfTwo (1, 512));

    return {
        { "standard", 16, powersOfTwo (1, 512), powersOfTwo (1, 512), 3, "Tanh", false, 13802, 4092 },
        { "lite", 12, powersOfTwo (1, 64), liteSecond, 3, "Tanh", false, 6554, 4092 },
        { "feather", 8, powersOfTwo (1, 64), liteSecond, 3, "Tanh", false, 3026, 4092 },
        { "nano", 4, powersOfTwo (1, 64), liteSecond, 3, "Tanh", false, 842, 4092 },
        { "gated", 4, { 1, 2, 4 }, { 8, 16 }, 3, "Tanh", true, 0, 62 },
        { "kernel 5 ReLU", 4, { 1, 3, 9 }, { 27 }, 5, "ReLU", false, 0, 160 },
        { "kernel 2 Softsign", 2, { 5, 700 }, { 1 }, 2, "Softsign", false, 0, 706 },
    };
}

std::unique_ptr<suvel::CaptureModel> buildRandom (const Shape& shape, int blockSize)
{
    auto* config = new juce::DynamicObject();
    const int head = shape.channels / 2;
    config->setProperty ("layers", juce::Array<juce::var> {
        layerArray (1, shape.channels, head, false, shape.firstDilations, shape.kernelSize, shape.activation, shape.gated),
        layerArray (shape.channels, head, 1, true, shape.secondDilations, shape.kernelSize, shape.activation, shape.gated) });
    config->setProperty ("head", {});
    config->setProperty ("head_scale", 0.02);

    std::mt19937 random (7);
    std::normal_distribution<float> normal (0.0f, 0.4f);
    juce::Array<juce::var> weights;
    // Preset counts are used where they are given. The next check still requires them to equal the
    // formula, so each confirms the other.
    const int count = shape.weights > 0 ? shape.weights : countWeights (shape);
    EXPECT_EQ (count, countWeights (shape));
    for (int i = 0; i < count; ++i)
        weights.add (normal (random));

    auto* root = new juce::DynamicObject();
    root->setProperty ("version", "0.5.4");
    root->setProperty ("architecture", "WaveNet");
    root->setProperty ("config", config);
    root->setProperty ("weights", weights);

    suvel::CaptureDescription description;
    juce::String status;
    // Wrapping root in a var hands the object's lifetime to that reference-counted var.
    EXPECT_TRUE (suvel::readCaptureJson (juce::var (root), description, status)) << status;
    if (! status.isEmpty())
        return {};

    auto model = suvel::createCaptureModel (description);
    EXPECT_EQ (model->prewarmSamples(), shape.receptiveField + 1);
    model->prepare (blockSize);
    return model;
}

std::vector<float> waveNetShapeRender (suvel::CaptureModel& model, const std::vector<float>& input, int blockSize)
{
    std::vector<float> output (input.size());
    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
        model.process (input.data() + start, output.data() + start, (int) std::min ((size_t) blockSize, input.size() - start));
    return output;
}

class WaveNetShape : public ::testing::TestWithParam<Shape>
{
};

// After the pre-warm the model sits in its silent steady state; an impulse then moves the output
// at once and for no longer than the receptive field, and the model is back where it was.
TEST_P (WaveNetShape, AnImpulseLastsNoLongerThanTheReceptiveField)
{
    const auto& shape = GetParam();
    auto model = buildRandom (shape, 64);
    ASSERT_NE (model, nullptr);

    // The window is the receptive field plus 200 samples, with the impulse placed at 100.
    const int length = shape.receptiveField + 200;
    std::vector<float> silence ((size_t) length, 0.0f), impulse = silence;
    impulse[100] = 0.5f;

    const auto steady = waveNetShapeRender (*model, silence, 64);
    for (auto sample : steady)
        ASSERT_EQ (sample, steady.front());

    // The model keeps running from its silent steady state into the impulse.
    const auto response = waveNetShapeRender (*model, impulse, 64);
    for (int t = 0; t < length; ++t)
    {
        const bool moved = response[(size_t) t] != steady.front();
        const bool mayMove = t >= 100 && t <= 100 + shape.receptiveField;
        // This requires the output to move at t = 100, and allows it to move only inside [100, 100
        // + receptive field]. Within that window a sample may move or stay put, since random
        // weights can leave a sample unchanged.
        EXPECT_EQ (moved, t == 100 || (moved && mayMove)) << "sample " << t;
    }
}

// State carries across blocks: any cut of the stream gives the same samples.
TEST_P (WaveNetShape, TheOutputDoesNotDependOnTheBlocks)
{
    const auto& shape = GetParam();
    std::mt19937 random (3);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::vector<float> input (9000);
    for (auto& sample : input)
        sample = uniform (random);

    // The reference renders the 9000 samples in blocks of 4096, 4096 and 808.
    auto whole = buildRandom (shape, 4096);
    ASSERT_NE (whole, nullptr);
    const auto expected = waveNetShapeRender (*whole, input, 4096);

    for (int blockSize : { 1, 17, 300 })
    {
        auto model = buildRandom (shape, blockSize);
        EXPECT_EQ (waveNetShapeRender (*model, input, blockSize), expected) << "block " << blockSize;
    }
}

// Only spaces occur in these names, so only spaces are replaced to make valid gtest names.
INSTANTIATE_TEST_SUITE_P (Shapes, WaveNetShape, ::testing::ValuesIn (shapes()),
                          [] (const ::testing::TestParamInfo<Shape>& info)
                          { return juce::String (info.param.name).replaceCharacter (' ', '_').toStdString(); });

} // namespace
