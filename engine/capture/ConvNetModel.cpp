#include "ConvNetModel.h"

#include "ConvNetLayout.h"

#include <cmath>

namespace suvel
{
using capturekernels::paddedFrame;

ConvNetModel::ConvNetModel (const CaptureDescription& description)
{
    const auto& shape = description.convNet;
    channels = shape.channels;
    stride = paddedFrame (channels);
    activation = shape.activation;
    batchnorm = shape.batchnorm;
    product = capturekernels::findMatrixVectorFunction();
    squash = capturekernels::findSquashFunction();

    size_t index = 0;
    const auto next = [&] { return description.weights[index++]; };
    prewarm = 1;

    for (size_t i = 0; i < shape.dilations.size(); ++i)
    {
        const auto layout = convNetBlockWeights (shape, i);
        [[maybe_unused]] const auto start = index;
        Block block;
        block.dilation = shape.dilations[i];
        block.inputs = layout.inputs;
        block.current.assign ((size_t) (layout.inputs * stride), 0.0f);
        block.past.assign ((size_t) (layout.inputs * stride), 0.0f);
        for (int o = 0; o < channels; ++o)
            for (int c = 0; c < layout.inputs; ++c)
            {
                block.past[(size_t) (c * stride + o)] = next();
                block.current[(size_t) (c * stride + o)] = next();
            }

        block.bias.assign ((size_t) stride, 0.0f);
        block.scale.assign ((size_t) stride, 0.0f);
        block.offset.assign ((size_t) stride, 0.0f);
        if (shape.batchnorm)
        {
            std::vector<float> mean, variance, weight, shift;
            for (auto* part : { &mean, &variance, &weight, &shift })
                for (int o = 0; o < channels; ++o)
                    part->push_back (next());
            const float epsilon = next();
            for (int o = 0; o < channels; ++o)
            {
                block.scale[(size_t) o] = weight[(size_t) o] / std::sqrt (variance[(size_t) o] + epsilon);
                block.offset[(size_t) o] = shift[(size_t) o] - block.scale[(size_t) o] * mean[(size_t) o];
            }
        }
        else
            for (int o = 0; o < channels; ++o)
                block.bias[(size_t) o] = next();

        jassert ((juce::int64) (index - start) == layout.count());
        block.input.channels = i == 0 ? 1 : stride;
        block.input.lookBack = block.dilation;
        prewarm += block.dilation;
        blocks.push_back (std::move (block));
    }

    head.assign ((size_t) (channels * 8), 0.0f);
    for (int c = 0; c < channels; ++c)
        head[(size_t) (c * 8)] = next();
    headBias = next();
    jassert (index == description.weights.size());
    ones.assign ((size_t) stride, 1.0f);
    zeros.assign ((size_t) stride, 0.0f);
}

void ConvNetModel::allocate (int maxBlockSize)
{
    for (auto& block : blocks)
        block.input.allocate (maxBlockSize);
    lastFrames.assign ((size_t) maxBlockSize * (size_t) stride, 0.0f);
    headFrame.assign (8, 0.0f);
}

void ConvNetModel::restoreInitialState()
{
    for (auto& block : blocks)
        block.input.clear();
}

void ConvNetModel::process (const float* input, float* output, int numSamples) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    jassert (numSamples <= getMaxBlockSize());

    auto& first = blocks.front().input;
    first.beginBlock (numSamples);
    std::copy (input, input + numSamples, first.frame (0));

    const bool tanh = activation.kind == CaptureActivation::Kind::tanh;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        auto& block = blocks[i];
        FrameHistory* next = i + 1 < blocks.size() ? &blocks[i + 1].input : nullptr;
        if (next != nullptr)
            next->beginBlock (numSamples);

        for (int t = 0; t < numSamples; ++t)
        {
            float* z = next != nullptr ? next->frame (t) : lastFrames.data() + (size_t) t * (size_t) stride;
            product (block.current.data(), block.input.frame (t), block.bias.data(), z, block.inputs, stride);
            product (block.past.data(), block.input.frame (t - block.dilation), z, z, block.inputs, stride);
            if (batchnorm)
                for (int j = 0; j < stride; ++j)
                    z[j] = z[j] * block.scale[(size_t) j] + block.offset[(size_t) j];
            if (tanh)
                squash (z, ones.data(), zeros.data(), stride);
            else
                for (int j = 0; j < channels; ++j)
                    z[j] = activation (z[j], j);
        }
        block.input.position += numSamples;
    }

    for (int t = 0; t < numSamples; ++t)
    {
        product (head.data(), lastFrames.data() + (size_t) t * (size_t) stride, zeros.data(), headFrame.data(), channels, 8);
        output[t] = headFrame[0] + headBias;
    }
}

} // namespace suvel
