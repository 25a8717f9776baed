#include "WaveNetModel.h"

#include "CaptureReader.h"
#include "WaveNetLayout.h"

#include <algorithm>
#include <cstring>


namespace suvel
{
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

    /** A block's rows x columns x taps weights, stored in the file group by group
        ([group][row][column][tap] within each group), kept as [tap][column][row] with each column
        padded with zeros to `stride` rows; the entries between groups stay zero. The block's bias
        is read apart. */
    std::vector<float> grouped (const WaveNetWeightBlock& block, int stride)
    {
        const int rows = block.rows, columns = block.columns, taps = block.taps;
        std::vector<float> result ((size_t) (taps * columns * stride), 0.0f);
        const int rowsPerGroup = rows / block.groups, columnsPerGroup = columns / block.groups;
        for (int g = 0; g < block.groups; ++g)
            for (int r = 0; r < rowsPerGroup; ++r)
                for (int c = 0; c < columnsPerGroup; ++c)
                    for (int tap = 0; tap < taps; ++tap)
                    {
                        const int row = g * rowsPerGroup + r, column = g * columnsPerGroup + c;
                        result[(size_t) ((tap * columns + column) * stride + row)] = next();
                    }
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

    bool finished() const noexcept { return index == weights.size(); }

private:
    const std::vector<float>& weights;
    size_t index = 0;
};

} // namespace

WaveNetModel::WaveNetModel (const CaptureDescription& description)
{
    if (description.conditionModel != nullptr)
    {
        conditionModel = std::make_unique<WaveNetModel> (*description.conditionModel);
        conditionStride = paddedFrame (conditionModel->outputs);
    }

    WeightCursor weights (description.weights);
    int receptiveField = 0;
    product = capturekernels::findMatrixVectorFunction();

    const auto readMatrix = [&] (const WaveNetWeightBlock& block)
    {
        Matrix matrix;
        matrix.inputs = block.columns;
        matrix.outputs = block.rows;
        matrix.taps = block.taps;
        matrix.stride = paddedFrame (block.rows);
        matrix.weights = weights.grouped (block, matrix.stride);
        matrix.bias = block.bias ? weights.vector (block.rows, matrix.stride) : std::vector<float> ((size_t) matrix.stride, 0.0f);
        return matrix;
    };

    for (const auto& shape : description.layerArrays)
    {
        LayerArray array;
        array.shape = shape;
        const int c = shape.channels, b = shape.bottleneckWidth();
        bool twoHalves = shape.gated;
        for (auto gating : shape.layerGating)
            twoHalves = twoHalves || gating != WaveNetGating::none;

        array.bottleneck = b;
        array.headWidth = shape.headInputWidth();
        array.stride = paddedFrame (c);
        array.widthStride = paddedFrame (twoHalves ? 2 * b : b);
        array.headStride = paddedFrame (shape.headSize);
        array.headSumStride = paddedFrame (array.headWidth);
        array.rechannel = weights.grouped (waveNetRechannelWeights (shape), array.stride);
        const bool classic = shape.isClassic();

        for (size_t l = 0; l < shape.dilations.size(); ++l)
        {
            Layer layer;
            const int dilation = shape.dilations[l], k = shape.kernelSizeOf (l);
            layer.dilation = dilation;
            layer.kernelSize = k;
            layer.activation = shape.activationOf (l);
            layer.secondary = shape.secondaryOf (l);
            layer.gating = shape.gatingOf (l);
            layer.width = layer.gating == WaveNetGating::none ? b : 2 * b;
            if (classic)
                layer.fused = capturekernels::findLayerFunction (c, layer.gating != WaveNetGating::none, layer.activation.kind);

            const auto blocks = waveNetLayerWeights (shape, l);
            layer.conv = weights.grouped (blocks.convolution, array.widthStride);
            layer.convBias = weights.vector (layer.width, array.widthStride);
            layer.mixin = weights.grouped (blocks.mixin, array.widthStride);
            if (blocks.layer1x1.has_value())
            {
                layer.residual = weights.grouped (*blocks.layer1x1, array.stride);
                layer.residualBias = weights.vector (c, array.stride);
            }
            if (blocks.head1x1.has_value())
                layer.skip = readMatrix (*blocks.head1x1);

            for (int site = 0; site < WaveNetLayerArray::filmSites; ++site)
            {
                if (! blocks.films[site].has_value())
                    continue;
                layer.films[site] = std::make_unique<Film>();
                layer.films[site]->width = waveNetFilmWidth (shape, l, (WaveNetLayerArray::FilmSite) site);
                layer.films[site]->shift = shape.films[site].shift;
                layer.films[site]->matrix = readMatrix (*blocks.films[site]);
            }

            layer.history.channels = array.stride;
            layer.history.lookBack = dilation * (k - 1);
            if (layer.films[WaveNetLayerArray::convolutionIn] != nullptr)
                layer.filmed = layer.history;
            array.layers.push_back (std::move (layer));
        }

        array.head = weights.grouped (waveNetHeadWeights (shape), array.headStride);
        array.headBias = shape.headBias ? weights.vector (shape.headSize, array.headStride)
                                        : std::vector<float> ((size_t) array.headStride, 0.0f);
        array.headSum.channels = array.headSumStride;
        array.headSum.lookBack = shape.headDilation * (shape.headKernelSize - 1);
        receptiveField += shape.receptiveField();
        arrays.push_back (std::move (array));
    }

    outputs = arrays.back().shape.headSize;
    if (description.postHead.has_value())
    {
        const auto& post = *description.postHead;
        int in = outputs;
        for (size_t i = 0; i < post.kernelSizes.size(); ++i)
        {
            const int out = i + 1 == post.kernelSizes.size() ? post.outChannels : post.channels, k = post.kernelSizes[i];
            PostHeadStage stage;
            stage.matrix = readMatrix ({ out, in, k, 1, true });
            stage.input.channels = paddedFrame (in);
            stage.input.lookBack = k - 1;
            receptiveField += k - 1;
            postHead.push_back (std::move (stage));
            in = out;
        }
        postHeadActivation = post.activation;
        outputs = post.outChannels;
    }

    headScale = weights.next();
    jassert (weights.finished()); // the reader counted the same blocks
    prewarm = (conditionModel != nullptr ? conditionModel->prewarm : 1) + receptiveField;
}

WaveNetModel::~WaveNetModel() = default;

void WaveNetModel::allocate (int maxBlockSize)
{
    const auto frames = (size_t) maxBlockSize;
    constexpr size_t widest = (size_t) paddedFrame (4 * captureLimits::maxChannels); // a FiLM's scale and shift of a gated width

    if (conditionModel != nullptr)
    {
        conditionModel->allocate (maxBlockSize);
        conditionFrames.assign (frames * (size_t) conditionStride, 0.0f);
    }

    for (auto& array : arrays)
    {
        for (auto& layer : array.layers)
        {
            layer.history.allocate (maxBlockSize);
            if (layer.filmed.channels > 0)
                layer.filmed.allocate (maxBlockSize);
        }

        array.headSum.allocate (maxBlockSize);
        array.lastOutput.assign (frames * (size_t) array.stride, 0.0f);
        array.headOutput.assign (frames * (size_t) array.headStride, 0.0f);
        array.z.assign ((size_t) array.widthStride, 0.0f);
        array.mixed.assign ((size_t) array.widthStride, 0.0f);
        array.activated.assign ((size_t) array.widthStride, 0.0f);
        array.residualOut.assign ((size_t) array.stride, 0.0f);
        array.skipOut.assign (widest, 0.0f);
        array.filmOut.assign (widest, 0.0f);
        array.conditionIn.assign ((size_t) paddedFrame (array.shape.conditionSize), 0.0f);
    }

    for (auto& stage : postHead)
        stage.input.allocate (maxBlockSize);
    postHeadFrame.assign (widest, 0.0f);
    zeros.assign (widest, 0.0f);
}

void WaveNetModel::restoreInitialState()
{
    if (conditionModel != nullptr)
        conditionModel->restoreInitialState();

    for (auto& array : arrays)
    {
        for (auto& layer : array.layers)
        {
            layer.history.clear();
            if (layer.filmed.channels > 0)
                layer.filmed.clear();
        }
        array.headSum.clear();
    }

    for (auto& stage : postHead)
        stage.input.clear();
}

void WaveNetModel::process (const float* input, float* output, int numSamples) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    jassert (numSamples <= getMaxBlockSize());
    processFrames (input, output, 1, numSamples);
}

void WaveNetModel::processFrames (const float* input, float* output, int outputStride, int numSamples) noexcept
{
    const float* condition = input;
    int conditionFrameStride = 1;
    if (conditionModel != nullptr)
    {
        conditionModel->processFrames (input, conditionFrames.data(), conditionStride, numSamples);
        condition = conditionFrames.data();
        conditionFrameStride = conditionStride;
    }

    const float* arrayInput = input;
    int inputStride = 1;
    const float* headInput = nullptr;

    for (auto& array : arrays)
    {
        processArray (array, arrayInput, inputStride, condition, conditionFrameStride, headInput, numSamples);
        arrayInput = array.lastOutput.data();
        inputStride = array.stride;
        headInput = array.headOutput.data();
    }

    // Output may alias input, which is no longer read.
    const auto headStride = (size_t) arrays.back().headStride;
    if (postHead.empty())
    {
        for (int t = 0; t < numSamples; ++t)
            for (int j = 0; j < outputs; ++j)
                output[(size_t) t * (size_t) outputStride + (size_t) j] = headScale * headInput[(size_t) t * headStride + (size_t) j];
        return;
    }

    for (auto& stage : postHead)
        stage.input.beginBlock (numSamples);

    const float* taps[captureLimits::maxKernelSize];
    float* w = postHeadFrame.data();
    for (int t = 0; t < numSamples; ++t)
    {
        int width = arrays.back().shape.headSize;
        for (int j = 0; j < width; ++j)
            w[j] = headScale * headInput[(size_t) t * headStride + (size_t) j];

        for (auto& stage : postHead)
        {
            float* in = stage.input.frame (t);
            for (int j = 0; j < width; ++j)
                in[j] = postHeadActivation (w[j], j);

            for (int tap = 0; tap < stage.matrix.taps; ++tap)
                taps[tap] = stage.input.frame (t - (stage.matrix.taps - 1 - tap));
            multiply (stage.matrix.weights.data(), taps, stage.matrix.taps, stage.matrix.inputs, stage.matrix.bias.data(), w,
                      stage.matrix.stride);
            width = stage.matrix.outputs;
        }

        for (int j = 0; j < outputs; ++j)
            output[(size_t) t * (size_t) outputStride + (size_t) j] = w[j];
    }

    for (auto& stage : postHead)
        stage.input.position += numSamples;
}

void WaveNetModel::processArray (LayerArray& array, const float* input, int inputStride, const float* condition,
                                 int conditionFrameStride, const float* headInput, int numSamples) noexcept
{
    const int c = array.shape.channels;
    const int stride = array.stride, heads = array.headStride, headSumStride = array.headSumStride;
    const int inputs = array.shape.inputSize;
    const float* taps[captureLimits::maxKernelSize];

    array.headSum.beginBlock (numSamples);
    float* headSum = array.headSum.frame (0);
    if (headInput != nullptr)
        std::copy (headInput, headInput + (size_t) numSamples * (size_t) headSumStride, headSum);
    else
        std::fill (headSum, headSum + (std::ptrdiff_t) numSamples * headSumStride, 0.0f);

    auto& first = array.layers.front().history;
    first.beginBlock (numSamples);
    for (int t = 0; t < numSamples; ++t)
    {
        product (array.rechannel.data(), input + (size_t) t * (size_t) inputStride, zeros.data(), first.frame (t), inputs, stride);
    }

    for (size_t l = 0; l < array.layers.size(); ++l)
    {
        auto& layer = array.layers[l];
        const bool last = l + 1 == array.layers.size();
        FrameHistory* next = last ? nullptr : &array.layers[l + 1].history;
        if (next != nullptr)
            next->beginBlock (numSamples);
        float* output = next != nullptr ? next->frame (0) : array.lastOutput.data();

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
            pass.conditionSize = array.shape.conditionSize;
            pass.conditionStride = conditionFrameStride;
            pass.headSum = headSum;
            pass.output = output;
            pass.channels = c;
            pass.stride = stride;
            pass.kernelSize = layer.kernelSize;
            pass.dilation = layer.dilation;
            pass.numSamples = numSamples;
            pass.slope = layer.activation.slope;
            layer.fused (pass);
        }
        else
        {
            if (layer.filmed.channels > 0)
                layer.filmed.beginBlock (numSamples);
            for (int t = 0; t < numSamples; ++t)
                processLayerFrame (array, layer, t, condition + (size_t) t * (size_t) conditionFrameStride,
                                   output + (size_t) t * (size_t) stride);
            if (layer.filmed.channels > 0)
                layer.filmed.position += numSamples;
        }

        layer.history.position += numSamples;
    }

    const int headTaps = array.shape.headKernelSize, headDilation = array.shape.headDilation;
    for (int t = 0; t < numSamples; ++t)
    {
        for (int tap = 0; tap < headTaps; ++tap)
            taps[tap] = array.headSum.frame (t - headDilation * (headTaps - 1 - tap));
        multiply (array.head.data(), taps, headTaps, array.headWidth, array.headBias.data(),
                  array.headOutput.data() + (size_t) t * (size_t) heads, heads);
    }
    array.headSum.position += numSamples;
}

void WaveNetModel::multiply (const float* matrix, const float* const* sources, int taps, int inputs, const float* initial, float* out,
                             int rows) const noexcept
{
    for (int tap = 0; tap < taps; ++tap)
        product (matrix + (size_t) tap * (size_t) inputs * (size_t) rows, sources[tap], tap == 0 ? initial : out, out, inputs, rows);
}

/** in[d] * scale[d] (+ shift[d]), the scale and shift a 1x1 of the condition. */
void WaveNetModel::modulate (const Film& film, const float* in, const float* condition, int conditionSize, float* out,
                             float* scratch) const noexcept
{
    product (film.matrix.weights.data(), condition, film.matrix.bias.data(), scratch, conditionSize, film.matrix.stride);
    for (int d = 0; d < film.width; ++d)
        out[d] = in[d] * scratch[d] + (film.shift ? scratch[film.width + d] : 0.0f);
}

void WaveNetModel::processLayerFrame (LayerArray& array, Layer& layer, int t, const float* condition, float* next) noexcept
{
    using Site = WaveNetLayerArray::FilmSite;
    const int c = array.shape.channels, b = array.bottleneck, q = array.shape.conditionSize, k = layer.kernelSize;
    const int stride = array.stride, widthStride = array.widthStride;
    float* scratch = array.filmOut.data();
    const auto* films = layer.films;

    const float* v = layer.history.frame (t);
    FrameHistory& source = layer.filmed.channels > 0 ? layer.filmed : layer.history;
    if (films[Site::convolutionIn] != nullptr)
        modulate (*films[Site::convolutionIn], v, condition, q, source.frame (t), scratch);

    float* z = array.z.data();
    const float* taps[captureLimits::maxKernelSize];
    for (int tap = 0; tap < k; ++tap)
        taps[tap] = source.frame (t - layer.dilation * (k - 1 - tap));
    multiply (layer.conv.data(), taps, k, c, layer.convBias.data(), z, widthStride);
    if (films[Site::convolutionOut] != nullptr)
        modulate (*films[Site::convolutionOut], z, condition, q, z, scratch);

    const float* mixinInput = condition;
    if (films[Site::mixinIn] != nullptr)
    {
        modulate (*films[Site::mixinIn], condition, condition, q, array.conditionIn.data(), scratch);
        mixinInput = array.conditionIn.data();
    }
    if (films[Site::mixinOut] != nullptr)
    {
        float* mixed = array.mixed.data();
        product (layer.mixin.data(), mixinInput, zeros.data(), mixed, q, widthStride);
        modulate (*films[Site::mixinOut], mixed, condition, q, mixed, scratch);
        for (int j = 0; j < widthStride; ++j)
            z[j] += mixed[j];
    }
    else
        product (layer.mixin.data(), mixinInput, z, z, q, widthStride);
    if (films[Site::activationIn] != nullptr)
        modulate (*films[Site::activationIn], z, condition, q, z, scratch);

    float* a = array.activated.data();
    switch (layer.gating)
    {
        case WaveNetGating::none:
            for (int j = 0; j < b; ++j)
                a[j] = layer.activation (z[j], j);
            break;
        case WaveNetGating::gated:
            for (int j = 0; j < b; ++j)
                a[j] = layer.activation (z[j], j) * layer.secondary (z[b + j], j);
            break;
        case WaveNetGating::blended:
            for (int j = 0; j < b; ++j)
            {
                const float mix = layer.secondary (z[b + j], j);
                a[j] = mix * layer.activation (z[j], j) + (1.0f - mix) * z[j];
            }
            break;
    }
    if (films[Site::activationOut] != nullptr)
        modulate (*films[Site::activationOut], a, condition, q, a, scratch);

    if (! layer.residual.empty())
    {
        float* r = array.residualOut.data();
        product (layer.residual.data(), a, layer.residualBias.data(), r, b, stride);
        if (films[Site::layer1x1Out] != nullptr)
            modulate (*films[Site::layer1x1Out], r, condition, q, r, scratch);
        for (int j = 0; j < stride; ++j)
            next[j] = v[j] + r[j];
    }
    else
        std::copy (v, v + stride, next);

    float* sum = array.headSum.frame (t);
    if (layer.skip.outputs > 0)
    {
        float* skip = array.skipOut.data();
        product (layer.skip.weights.data(), a, layer.skip.bias.data(), skip, b, layer.skip.stride);
        if (films[Site::head1x1Out] != nullptr)
            modulate (*films[Site::head1x1Out], skip, condition, q, skip, scratch);
        for (int j = 0; j < layer.skip.outputs; ++j)
            sum[j] += skip[j];
    }
    else
        for (int j = 0; j < b; ++j)
            sum[j] += a[j];
}

} // namespace suvel
