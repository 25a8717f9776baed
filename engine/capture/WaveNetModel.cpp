#include "WaveNetModel.h"

#include "CaptureReader.h"
#include "MatrixKernels.h"

#include <algorithm>
#include <cstring>


namespace suvel
{
using capturekernels::multiplyAdd;
using capturekernels::paddedFrame;

namespace
{
/** Hands out the flat weight list in file order. */
class WeightCursor
{
public:
    explicit WeightCursor (const std::vector<float>& weightsToRead) : weights (weightsToRead) {}

    float next() noexcept
    {
        jassert (index < weights.size());
        return index < weights.size() ? weights[index++] : 0.0f;
    }

    /** A rows x columns matrix stored row-major in the file, kept column-major with each
        column padded with zeros to `stride` rows. */
    std::vector<float> transposed (int rows, int columns, int stride)
    {
        std::vector<float> result ((size_t) (stride * columns), 0.0f);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                result[(size_t) (c * stride + r)] = next();
        return result;
    }

    /** size values, padded with zeros to stride. */
    std::vector<float> vector (int size, int stride)
    {
        std::vector<float> result ((size_t) stride, 0.0f);
        for (int i = 0; i < size; ++i)
            result[(size_t) i] = next();
        return result;
    }

private:
    const std::vector<float>& weights;
    size_t index = 0;
};

} // namespace

WaveNetModel::WaveNetModel (const CaptureDescription& description)
{
    WeightCursor weights (description.weights);
    int receptiveField = 0;

    for (const auto& shape : description.layerArrays)
    {
        LayerArray array;
        array.shape = shape;
        const int c = shape.channels;
        array.width = shape.gated ? 2 * c : c;
        array.stride = paddedFrame (c);
        array.widthStride = paddedFrame (array.width);
        array.headStride = paddedFrame (shape.headSize);
        array.rechannel = weights.transposed (c, shape.inputSize, array.stride);

        for (size_t l = 0; l < shape.dilations.size(); ++l)
        {
            Layer layer;
            const int dilation = shape.dilations[l], k = shape.kernelSizeOf (l);
            layer.dilation = dilation;
            layer.kernelSize = k;
            layer.activation = shape.activationOf (l);
            layer.fused = capturekernels::findLayerFunction (c, shape.gated, layer.activation.kind);
            layer.conv.assign ((size_t) (k * c * array.widthStride), 0.0f);
            for (int o = 0; o < array.width; ++o)
                for (int i = 0; i < c; ++i)
                    for (int tap = 0; tap < k; ++tap)
                        layer.conv[(size_t) ((tap * c + i) * array.widthStride + o)] = weights.next();
            layer.convBias = weights.vector (array.width, array.widthStride);
            layer.mixin = weights.vector (array.width, array.widthStride);
            layer.residual = weights.transposed (c, c, array.stride);
            layer.residualBias = weights.vector (c, array.stride);
            layer.history.channels = array.stride;
            layer.history.lookBack = dilation * (k - 1);
            array.layers.push_back (std::move (layer));
        }

        const int headTaps = shape.headKernelSize;
        array.head.assign ((size_t) (headTaps * c * array.headStride), 0.0f);
        for (int o = 0; o < shape.headSize; ++o)
            for (int i = 0; i < c; ++i)
                for (int tap = 0; tap < headTaps; ++tap)
                    array.head[(size_t) ((tap * c + i) * array.headStride + o)] = weights.next();
        array.headSum.channels = array.stride;
        array.headSum.lookBack = shape.headDilation * (headTaps - 1);
        array.headBias = shape.headBias ? weights.vector (shape.headSize, array.headStride)
                                        : std::vector<float> ((size_t) array.headStride, 0.0f);
        receptiveField += shape.receptiveField();
        arrays.push_back (std::move (array));
    }

    headScale = weights.next();
    prewarm = 1 + receptiveField;
}

void WaveNetModel::History::allocate (int maxBlockSize)
{
    // Room for several blocks, so that the look-back is moved back only now and then.
    capacity = lookBack + std::max (maxBlockSize, 4096);
    data.assign ((size_t) capacity * (size_t) channels, 0.0f);
    position = lookBack;
}

void WaveNetModel::History::clear()
{
    std::fill (data.begin(), data.end(), 0.0f);
    position = lookBack;
}

void WaveNetModel::History::beginBlock (int numSamples) noexcept
{
    if (position + numSamples > capacity)
    {
        std::memmove (data.data(), frame (-lookBack), (size_t) lookBack * (size_t) channels * sizeof (float));
        position = lookBack;
    }
}

void WaveNetModel::allocate (int maxBlockSize)
{
    const auto frames = (size_t) maxBlockSize;

    for (auto& array : arrays)
    {
        for (auto& layer : array.layers)
            layer.history.allocate (maxBlockSize);

        const auto c = (size_t) array.stride;
        array.headSum.allocate (maxBlockSize);
        array.lastOutput.assign (frames * c, 0.0f);
        array.headOutput.assign (frames * (size_t) array.headStride, 0.0f);
        array.z.assign (2 * (size_t) array.widthStride, 0.0f);
        array.activated.assign (2 * c, 0.0f);
    }
}

void WaveNetModel::restoreInitialState()
{
    for (auto& array : arrays)
    {
        for (auto& layer : array.layers)
            layer.history.clear();
        array.headSum.clear();
    }
}

void WaveNetModel::process (const float* input, float* output, int numSamples) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    jassert (numSamples <= getMaxBlockSize());

    const float* arrayInput = input;
    int inputStride = 1;
    const float* headInput = nullptr;

    for (auto& array : arrays)
    {
        processArray (array, arrayInput, inputStride, input, headInput, numSamples);
        arrayInput = array.lastOutput.data();
        inputStride = array.stride;
        headInput = array.headOutput.data();
    }

    // The last array has one head channel; output may alias input, which is no longer read.
    const auto headStride = (size_t) arrays.back().headStride;
    for (int t = 0; t < numSamples; ++t)
        output[t] = headScale * headInput[(size_t) t * headStride];
}

void WaveNetModel::processArray (LayerArray& array, const float* input, int inputStride, const float* condition,
                                 const float* headInput, int numSamples) noexcept
{
    const int c = array.shape.channels;
    const int stride = array.stride, widthStride = array.widthStride, heads = array.headStride;
    const int inputs = array.shape.inputSize;
    float* z = array.z.data();
    float* activated = array.activated.data();
    const float* taps[2][captureLimits::maxKernelSize];

    array.headSum.beginBlock (numSamples);
    float* headSum = array.headSum.frame (0);
    if (headInput != nullptr)
        std::copy (headInput, headInput + (size_t) numSamples * (size_t) stride, headSum);
    else
        std::fill (headSum, headSum + (std::ptrdiff_t) numSamples * stride, 0.0f);

    auto& first = array.layers.front().history;
    first.beginBlock (numSamples);
    for (int t = 0; t < numSamples; ++t)
    {
        float* frame = first.frame (t);
        std::fill (frame, frame + stride, 0.0f);
        multiplyAdd (array.rechannel.data(), input + (size_t) t * (size_t) inputStride, frame, inputs, stride);
    }

    for (size_t l = 0; l < array.layers.size(); ++l)
    {
        auto& layer = array.layers[l];
        const bool last = l + 1 == array.layers.size();
        History* next = last ? nullptr : &array.layers[l + 1].history;
        if (next != nullptr)
            next->beginBlock (numSamples);

        const int k = layer.kernelSize;
        const auto& activation = layer.activation;

        if (layer.fused != nullptr)
        {
            capturekernels::LayerPass pass;
            pass.conv = layer.conv.data();
            pass.convBias = layer.convBias.data();
            pass.mixin = layer.mixin.data();
            pass.residual = layer.residual.data();
            pass.residualBias = layer.residualBias.data();
            pass.input = layer.history.frame (0);
            pass.condition = condition;
            pass.headSum = headSum;
            pass.output = next != nullptr ? next->frame (0) : array.lastOutput.data();
            pass.channels = c;
            pass.stride = stride;
            pass.kernelSize = k;
            pass.dilation = layer.dilation;
            pass.numSamples = numSamples;
            pass.slope = activation.slope;
            layer.fused (pass);
            layer.history.position += numSamples;
            continue;
        }

        // Two frames at a time share each weight load; an odd last frame goes alone.
        for (int t = 0; t < numSamples; t += 2)
        {
            const int frames = std::min (2, numSamples - t);

            for (int f = 0; f < frames; ++f)
            {
                const float x = condition[t + f];
                float* zf = z + f * widthStride;
                for (int o = 0; o < widthStride; ++o)
                    zf[o] = layer.convBias[(size_t) o] + layer.mixin[(size_t) o] * x;
                for (int tap = 0; tap < k; ++tap)
                    taps[f][tap] = layer.history.frame (t + f - layer.dilation * (k - 1 - tap));
            }

            if (frames == 2)
                capturekernels::multiplyAddPair (layer.conv.data(), taps[0], taps[1], k, c, z, z + widthStride, widthStride);
            else
                multiplyAdd (layer.conv.data(), taps[0], k, c, z, widthStride);

            float* outs[2] = {};
            for (int f = 0; f < frames; ++f)
            {
                float* zf = z + f * widthStride;
                float* af = activated + f * stride;
                if (activation.kind == CaptureActivation::Kind::tanh)
                    capturekernels::tanhInPlace (zf, c);
                else
                    activation.apply (zf, c);
                std::copy (zf, zf + c, af);
                if (array.shape.gated)
                    for (int o = 0; o < c; ++o)
                        af[o] *= CaptureActivation::sigmoid (zf[c + o]);

                float* sum = headSum + (size_t) (t + f) * (size_t) stride;
                for (int o = 0; o < c; ++o)
                    sum[o] += af[o];

                const float* current = layer.history.frame (t + f);
                outs[f] = next != nullptr ? next->frame (t + f) : array.lastOutput.data() + (size_t) (t + f) * (size_t) stride;
                for (int o = 0; o < stride; ++o)
                    outs[f][o] = current[o] + layer.residualBias[(size_t) o];
            }

            const float* sources[2] = { activated, activated + stride };
            if (frames == 2)
                capturekernels::multiplyAddPair (layer.residual.data(), sources, sources + 1, 1, c, outs[0], outs[1], stride);
            else
                multiplyAdd (layer.residual.data(), activated, outs[0], c, stride);
        }

        layer.history.position += numSamples;
    }

    const int headTaps = array.shape.headKernelSize, headDilation = array.shape.headDilation;
    for (int t = 0; t < numSamples; ++t)
    {
        float* out = array.headOutput.data() + (size_t) t * (size_t) heads;
        std::copy (array.headBias.begin(), array.headBias.end(), out);
        for (int tap = 0; tap < headTaps; ++tap)
            taps[0][tap] = array.headSum.frame (t - headDilation * (headTaps - 1 - tap));
        multiplyAdd (array.head.data(), taps[0], headTaps, c, out, heads);
    }
    array.headSum.position += numSamples;
}

} // namespace suvel
