/*
 * Builds and runs a stack of dilated two-tap convolution blocks followed by a head with one
 * output. The constructor reads the flat weight list in a fixed order: for each block its
 * interleaved past and current taps, then either batch-norm statistics or a bias; after the blocks
 * come the head taps and the head bias. In process each block writes straight into the next
 * block's FrameHistory, so every block reads its own current frame and the frame one dilation
 * back. The last block writes into lastFrames, which the head reduces to one value a sample.
 * allocate must run before process, and restoreInitialState zeroes every history.
 */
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
    frameProduct = capturekernels::findFrameProductFunction();
    squash = capturekernels::findSquashFunction();

    size_t index = 0;
    // Consumes the weights strictly in file order; index ends equal to the weight count, which the
    // assertion after the head checks.
    const auto next = [&] { return description.weights[index++]; };
    // Grows by each block's dilation, so dilations 1, 2 and 4 give a prewarm of 8.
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
                // The file gives, for each output and then each input, the past tap before the
                // current one; both are stored input-major at c * stride + o, so with stride 8,
                // input 1 and output 3 land at index 11.
                block.past[(size_t) (c * stride + o)] = next();
                block.current[(size_t) (c * stride + o)] = next();
            }

        block.bias.assign ((size_t) stride, 0.0f);
        if (shape.batchnorm)
        {
            std::vector<float> mean, variance, weight, shift;
            // Order in the file: all means, then all variances, weights and shifts, each channels
            // long, followed by one epsilon.
            for (auto* part : { &mean, &variance, &weight, &shift })
                for (int o = 0; o < channels; ++o)
                    part->push_back (next());
            const float epsilon = next();
            // Folded into the taps and the bias: one pass a frame fewer.
            for (int o = 0; o < channels; ++o)
            {
                // weight * (conv - mean) / sqrt(variance + epsilon) + shift equals scale * conv +
                // (shift - scale * mean); e.g. weight 2, variance 3, epsilon 1 gives scale 1, and
                // mean 0.5 with shift 0 gives bias -0.5.
                const float scale = weight[(size_t) o] / std::sqrt (variance[(size_t) o] + epsilon);
                block.bias[(size_t) o] = shift[(size_t) o] - scale * mean[(size_t) o];
                for (int c = 0; c < layout.inputs; ++c)
                {
                    block.current[(size_t) (c * stride + o)] *= scale;
                    block.past[(size_t) (c * stride + o)] *= scale;
                }
            }
        }
        else
            for (int o = 0; o < channels; ++o)
                block.bias[(size_t) o] = next();

        jassert ((juce::int64) (index - start) == layout.count());
        // The first block reads the mono input, one float a frame; later blocks read the previous
        // block's padded frames.
        block.input.channels = i == 0 ? 1 : stride;
        // Keeps exactly one dilation of past frames, which is as far back as frame (-dilation)
        // reaches.
        block.input.lookBack = block.dilation;
        prewarm += block.dilation;
        blocks.push_back (std::move (block));
    }

    // Eight rows per input column with only row 0 set, so the head's single output sits in lane 0
    // of each eight-float frame.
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
    headFrames.assign ((size_t) maxBlockSize * 8, 0.0f);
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

    // The input is copied into the first block's history as one-float frames.
    auto& first = blocks.front().input;
    first.beginBlock (numSamples);
    std::copy (input, input + numSamples, first.frame (0));

    const bool tanh = activation.kind == CaptureActivation::Kind::tanh;
    capturekernels::FrameProduct pass;
    pass.rows = stride;
    pass.numFrames = numSamples;

    for (size_t i = 0; i < blocks.size(); ++i)
    {
        auto& block = blocks[i];
        FrameHistory* next = i + 1 < blocks.size() ? &blocks[i + 1].input : nullptr;
        if (next != nullptr)
            next->beginBlock (numSamples);

        // beginBlock must run before frame (0) is taken, because it may move the history back to
        // the start of its buffer.
        float* out = next != nullptr ? next->frame (0) : lastFrames.data();
        pass.columns = block.inputs;
        pass.inputStride = block.input.channels;
        pass.output = out;
        pass.outputStride = stride;

        // First pass: out = bias + current taps times this frame; initialStride 0 reuses the same
        // bias for every frame.
        pass.matrix = block.current.data();
        pass.input = block.input.frame (0);
        pass.initial = block.bias.data();
        pass.initialStride = 0;
        frameProduct (pass);

        // Second pass starts from the first pass's result and adds the past taps times the frame
        // one dilation back, so the two passes must stay in this order.
        pass.matrix = block.past.data();
        pass.input = block.input.frame (-block.dilation);
        pass.initial = out;
        pass.initialStride = stride;
        frameProduct (pass);

        if (tanh)
            for (int t = 0; t < numSamples; ++t)
                squash (out + (size_t) t * (size_t) stride, ones.data(), zeros.data(), stride);
        else
            for (int t = 0; t < numSamples; ++t)
                for (int j = 0; j < channels; ++j)
                    out[(size_t) t * (size_t) stride + (size_t) j] = activation (out[(size_t) t * (size_t) stride + (size_t) j], j);

        // Advancing afterwards makes this block's frames the look-back for the next call.
        block.input.position += numSamples;
    }

    // The head pass starts from zeros and sums channels inputs into eight-row frames.
    pass.matrix = head.data();
    pass.columns = channels;
    pass.rows = 8;
    pass.input = lastFrames.data();
    pass.inputStride = stride;
    pass.initial = zeros.data();
    pass.initialStride = 0;
    pass.output = headFrames.data();
    pass.outputStride = 8;
    frameProduct (pass);
    for (int t = 0; t < numSamples; ++t)
        output[t] = headFrames[(size_t) t * 8] + headBias;
}

} // namespace suvel
