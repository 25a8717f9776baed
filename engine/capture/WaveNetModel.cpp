/*
 * Runs a WaveNet capture model block by block. The constructor reads the flat weight list in file
 * order into input-major matrices whose columns are padded to eight floats, with the padding left
 * zero. allocate sizes every buffer for a maximum block and must run before process. process
 * passes the block through an optional condition model, then each layer array, then an optional
 * post-head stack. Each array hands the next its last layer's output and its head output, and the
 * next array's head sum starts from that head output. Each FrameHistory keeps its look-back across
 * blocks and needs beginBlock, then frame reads and writes, then position += numSamples, in that
 * order.
 */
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

    // Past the end it returns 0 after the debug assertion, so a list that is too short yields zero
    // weights instead of an out-of-range read.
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
        // Zero-filled so the padding rows and the entries outside each group stay zero. For 2
        // groups over 4 rows and 6 columns, rows 2 and 3 read only columns 3 to 5, so their
        // columns 0 to 2 remain 0.
        std::vector<float> result ((size_t) (taps * columns * stride), 0.0f);
        // Integer division: with an uneven split, the leftover rows or columns read no weights.
        const int rowsPerGroup = rows / block.groups, columnsPerGroup = columns / block.groups;
        for (int g = 0; g < block.groups; ++g)
            for (int r = 0; r < rowsPerGroup; ++r)
                for (int c = 0; c < columnsPerGroup; ++c)
                    for (int tap = 0; tap < taps; ++tap)
                    {
                        const int row = g * rowsPerGroup + r, column = g * columnsPerGroup + c;
                        // The file walks taps fastest. The stored layout keeps each tap's whole
                        // matrix contiguous, column after column, so that a product over one tap
                        // reads one block.
                        result[(size_t) ((tap * columns + column) * stride + row)] = next();
                    }
        return result;
    }

    /** size values, padded with zeros to stride. */
    std::vector<float> vector (int size, int stride)
    {
        // Values past size stay zero.
        std::vector<float> result ((size_t) stride, 0.0f);
        for (int i = 0; i < size; ++i)
            result[(size_t) i] = next();
        return result;
    }

    // Used only in the constructor's final assertion that every listed weight was consumed.
    bool finished() const noexcept { return index == weights.size(); }

private:
    const std::vector<float>& weights;
    size_t index = 0;
};

} // namespace

WaveNetModel::WaveNetModel (const CaptureDescription& description)
{
    // The condition model runs first, and its padded output frames become this model's condition.
    if (description.conditionModel != nullptr)
    {
        conditionModel = std::make_unique<WaveNetModel> (*description.conditionModel);
        conditionStride = paddedFrame (conditionModel->outputs);
    }

    WeightCursor weights (description.weights);
    int receptiveField = 0;
    // The kernel forms are picked once, here, and kept for the model's lifetime.
    product = capturekernels::findMatrixVectorFunction();
    frameProduct = capturekernels::findFrameProductFunction();

    // Reads a block and then its bias. A block without a bias gets a zero bias row, so every
    // product can start from the bias.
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
        // One width stride serves the whole array, doubled when any layer is gated or blended, so
        // the scratch buffers shared by all layers fit the widest layer.
        bool twoHalves = shape.gated;
        for (auto gating : shape.layerGating)
            twoHalves = twoHalves || gating != WaveNetGating::none;

        array.bottleneck = b;
        array.headWidth = shape.headInputWidth();
        array.stride = paddedFrame (c);
        array.widthStride = paddedFrame (twoHalves ? 2 * b : b);
        array.headStride = paddedFrame (shape.headSize);
        array.headSumStride = paddedFrame (array.headWidth);
        // The read order has to match the file: rechannel, then each layer's blocks, then the head
        // and its bias, then the post-head stages, then headScale.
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
            // Only classic-shaped arrays try for a fused pass; others keep fused null and run the
            // chunked path.
            if (classic)
                layer.fused = capturekernels::findLayerFunction (c, layer.gating != WaveNetGating::none, layer.activation.kind);

            const auto blocks = waveNetLayerWeights (shape, l);
            // Per layer the order is convolution, convolution bias, mixin, residual 1x1 and its
            // bias, head 1x1, then the FiLMs in site order.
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

            // The FiLMs all take the layer's condition: one product makes every scale and shift.
            Matrix filmMatrices[WaveNetLayerArray::filmSites];
            // Running row offset at which each FiLM's rows start in the merged FiLM matrix.
            int filmRows = 0;
            for (int site = 0; site < WaveNetLayerArray::filmSites; ++site)
            {
                if (! blocks.films[site].has_value())
                    continue;
                auto film = std::make_unique<Film>();
                film->width = waveNetFilmWidth (shape, l, (WaveNetLayerArray::FilmSite) site);
                film->shift = shape.films[site].shift;
                film->offset = filmRows;
                // Each FiLM reserves its width padded to eight, twice with a shift. A width of 12
                // with a shift takes 32 rows, and its shift starts at offset + 16.
                filmRows += paddedFrame (film->width) * (film->shift ? 2 : 1);
                filmMatrices[site] = readMatrix (*blocks.films[site]);
                layer.films[site] = std::move (film);
            }

            if (filmRows > 0)
            {
                auto& all = layer.filmMatrix;
                all.inputs = shape.conditionSize;
                all.outputs = all.stride = filmRows;
                // The per-site matrices are copied into one matrix with filmRows rows per column,
                // so one product per chunk yields every scale and shift.
                all.weights.assign ((size_t) (all.inputs * filmRows), 0.0f);
                all.bias.assign ((size_t) filmRows, 0.0f);
                for (int site = 0; site < WaveNetLayerArray::filmSites; ++site)
                {
                    if (layer.films[site] == nullptr)
                        continue;
                    const auto& film = *layer.films[site];
                    const auto& matrix = filmMatrices[site];
                    for (int r = 0; r < matrix.outputs; ++r)
                    {
                        // Scale rows keep their index. Shift rows (r >= width) move past the
                        // scale's padding: with width 12, r = 14 lands at offset + 16 + 2, where
                        // modulateFrames looks for it.
                        const int row = film.offset + (r < film.width ? r : paddedFrame (film.width) + r - film.width);
                        all.bias[(size_t) row] = matrix.bias[(size_t) r];
                        for (int column = 0; column < all.inputs; ++column)
                            all.weights[(size_t) (column * filmRows + row)] = matrix.weights[(size_t) (column * matrix.stride + r)];
                    }
                }
                // filmOut is shared by all layers, so its stride is the largest layer's FiLM row
                // count.
                array.filmStride = std::max (array.filmStride, filmRows);
            }

            layer.history.channels = array.stride;
            // The look-back covers the dilated kernel's span: dilation 4 with kernel size 3
            // reaches 8 frames back.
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
        // The receptive fields of all arrays add up, since each array feeds the next.
        receptiveField += shape.receptiveField();
        arrays.push_back (std::move (array));
    }

    // The description must hold at least one layer array.
    outputs = arrays.back().shape.headSize;
    if (description.postHead.has_value())
    {
        const auto& post = *description.postHead;
        int in = outputs;
        for (size_t i = 0; i < post.kernelSizes.size(); ++i)
        {
            // Every stage but the last outputs post.channels; the last outputs outChannels.
            const int out = i + 1 == post.kernelSizes.size() ? post.outChannels : post.channels, k = post.kernelSizes[i];
            PostHeadStage stage;
            stage.matrix = readMatrix ({ out, in, k, 1, true });
            stage.input.channels = paddedFrame (in);
            // Post-head stages are undilated, so a kernel of size k needs k - 1 frames of
            // look-back.
            stage.input.lookBack = k - 1;
            receptiveField += k - 1;
            postHead.push_back (std::move (stage));
            in = out;
        }
        postHeadActivation = post.activation;
        outputs = post.outChannels;
    }

    // headScale is the last value in the weight list.
    headScale = weights.next();
    jassert (weights.finished()); // the reader counted the same blocks
    // prewarm is the condition model's prewarm (or 1 without one) plus every receptive field
    // summed above.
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
        // Condition frames are conditionStride floats apart, the padded width of the condition
        // model's output.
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
        // Scratch buffers hold one chunk rather than a block, because processLayerChunk never
        // takes more than framesPerChunk frames.
        const auto chunk = (size_t) std::min (maxBlockSize, framesPerChunk);
        int skipStride = 0;
        for (const auto& layer : array.layers)
            skipStride = std::max (skipStride, layer.skip.stride);
        array.z.assign (chunk * (size_t) array.widthStride, 0.0f);
        array.mixed.assign (chunk * (size_t) array.widthStride, 0.0f);
        array.activated.assign (chunk * (size_t) array.widthStride, 0.0f);
        array.residualOut.assign (chunk * (size_t) array.stride, 0.0f);
        array.skipOut.assign (chunk * (size_t) skipStride, 0.0f);
        array.filmOut.assign (chunk * (size_t) array.filmStride, 0.0f);
        array.conditionIn.assign (chunk * (size_t) paddedFrame (array.shape.conditionSize), 0.0f);
    }

    for (auto& stage : postHead)
        stage.input.allocate (maxBlockSize);
    postHeadFrame.assign (widest, 0.0f);
    // zeros serves as the shared initial row, with stride 0, for products that have no bias, so it
    // must be at least as wide as any row count given to them.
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
            // Clearing every history drops the look-back, so the next block starts as if from
            // silence.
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

// outputStride lets the caller take output frames into a wider padded buffer, as this model does
// when it runs its condition model.
void WaveNetModel::processFrames (const float* input, float* output, int outputStride, int numSamples) noexcept
{
    const float* condition = input;
    int conditionFrameStride = 1;
    if (conditionModel != nullptr)
    {
        // The condition model reads the same input and fills every frame of this block before any
        // array runs.
        conditionModel->processFrames (input, conditionFrames.data(), conditionStride, numSamples);
        condition = conditionFrames.data();
        conditionFrameStride = conditionStride;
    }

    const float* arrayInput = input;
    int inputStride = 1;
    const float* headInput = nullptr;

    for (auto& array : arrays)
    {
        // The first array reads the raw input at stride 1 and has no head input. Each later array
        // reads the previous array's last output and head output.
        processArray (array, arrayInput, inputStride, condition, conditionFrameStride, headInput, numSamples);
        arrayInput = array.lastOutput.data();
        inputStride = array.stride;
        headInput = array.headOutput.data();
    }

    // Output may alias input, which is no longer read.
    const auto headStride = (size_t) arrays.back().headStride;
    // Without a post-head, the output is the last array's head output scaled by headScale.
    if (postHead.empty())
    {
        for (int t = 0; t < numSamples; ++t)
            for (int j = 0; j < outputs; ++j)
                output[(size_t) t * (size_t) outputStride + (size_t) j] = headScale * headInput[(size_t) t * headStride + (size_t) j];
        return;
    }

    for (auto& stage : postHead)
        stage.input.beginBlock (numSamples);

    // One pointer per tap, filled for each frame; a stage's kernel size cannot exceed
    // maxKernelSize.
    const float* taps[captureLimits::maxKernelSize];
    float* w = postHeadFrame.data();
    // The post-head runs a frame at a time because each stage's input is the previous stage's
    // output for that same frame.
    for (int t = 0; t < numSamples; ++t)
    {
        int width = arrays.back().shape.headSize;
        for (int j = 0; j < width; ++j)
            w[j] = headScale * headInput[(size_t) t * headStride + (size_t) j];

        for (auto& stage : postHead)
        {
            float* in = stage.input.frame (t);
            // Each stage's input is the activated output of the stage before, and it is stored in
            // the stage's history so that later frames' taps can read it.
            for (int j = 0; j < width; ++j)
                in[j] = postHeadActivation (w[j], j);

            // Tap 0 is the oldest frame, taps - 1 back; the last tap is the current frame.
            for (int tap = 0; tap < stage.matrix.taps; ++tap)
                taps[tap] = stage.input.frame (t - (stage.matrix.taps - 1 - tap));
            multiply (stage.matrix.weights.data(), taps, stage.matrix.taps, stage.matrix.inputs, stage.matrix.bias.data(), w,
                      stage.matrix.stride);
            width = stage.matrix.outputs;
        }

        for (int j = 0; j < outputs; ++j)
            output[(size_t) t * (size_t) outputStride + (size_t) j] = w[j];
    }

    // Histories advance only after every frame of the block has been written and read.
    for (auto& stage : postHead)
        stage.input.position += numSamples;
}

void WaveNetModel::processArray (LayerArray& array, const float* input, int inputStride, const float* condition,
                                 int conditionFrameStride, const float* headInput, int numSamples) noexcept
{
    const int c = array.shape.channels;
    const int stride = array.stride, heads = array.headStride, headSumStride = array.headSumStride;
    const int inputs = array.shape.inputSize;

    array.headSum.beginBlock (numSamples);
    float* headSum = array.headSum.frame (0);
    // The head sum starts from the previous array's head output, or from zero for the first array;
    // each layer then adds its contribution.
    if (headInput != nullptr)
        std::copy (headInput, headInput + (size_t) numSamples * (size_t) headSumStride, headSum);
    else
        std::fill (headSum, headSum + (std::ptrdiff_t) numSamples * headSumStride, 0.0f);

    auto& first = array.layers.front().history;
    first.beginBlock (numSamples);
    // The rechannel writes straight into the first layer's history. The zero row with stride 0 is
    // each frame's initial value, since the rechannel has no bias.
    multiplyFrames (array.rechannel.data(), 1, 1, inputs, stride, input, inputStride, zeros.data(), 0, first.frame (0), stride, numSamples);

    for (size_t l = 0; l < array.layers.size(); ++l)
    {
        auto& layer = array.layers[l];
        // Each layer writes into the next layer's history, so no copy is needed; the last layer
        // writes lastOutput, which the next array reads.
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
            // The chunked path works framesPerChunk frames at a time so that its scratch buffers
            // stay one chunk long.
            for (int start = 0; start < numSamples; start += framesPerChunk)
                processLayerChunk (array, layer, start, std::min (framesPerChunk, numSamples - start), condition, conditionFrameStride,
                                   output);
            if (layer.filmed.channels > 0)
                layer.filmed.position += numSamples;
        }

        // This history advances only after its layer has read it; the next layer's history was
        // begun above and advances in its own iteration.
        layer.history.position += numSamples;
    }

    // The head is a convolution over the head sum with its own kernel size and dilation; the head
    // sum's history supplies the earlier frames.
    multiplyFrames (array.head.data(), array.shape.headKernelSize, array.shape.headDilation, array.headWidth, heads, headSum,
                    headSumStride, array.headBias.data(), 0, array.headOutput.data(), heads, numSamples);
    array.headSum.position += numSamples;
}

void WaveNetModel::multiplyFrames (const float* matrix, int taps, int dilation, int inputs, int rows, const float* input,
                                   int inputStride, const float* initial, int initialStride, float* out, int outStride,
                                   int numFrames) const noexcept
{
    capturekernels::FrameProduct pass;
    pass.columns = inputs;
    pass.rows = rows;
    pass.inputStride = inputStride;
    pass.output = out;
    pass.outputStride = outStride;
    pass.numFrames = numFrames;
    // Taps accumulate into out: the first starts from initial, and each later tap adds onto what
    // the earlier ones wrote. Tap t reads input dilation * (taps - 1 - t) frames back: with 3 taps
    // and dilation 2, tap 0 reads 4 frames back. The input therefore needs that much look-back
    // stored before it.
    for (int tap = 0; tap < taps; ++tap)
    {
        pass.matrix = matrix + (size_t) tap * (size_t) inputs * (size_t) rows;
        pass.input = input - (std::ptrdiff_t) dilation * (taps - 1 - tap) * inputStride;
        // From the second tap on, initial is out itself, which FrameProduct allows.
        pass.initial = tap == 0 ? initial : out;
        pass.initialStride = tap == 0 ? initialStride : outStride;
        frameProduct (pass);
    }
}

void WaveNetModel::multiply (const float* matrix, const float* const* sources, int taps, int inputs, const float* initial, float* out,
                             int rows) const noexcept
{
    // The single-frame form of multiplyFrames: sources holds each tap's frame, and taps after the
    // first add onto out.
    for (int tap = 0; tap < taps; ++tap)
        product (matrix + (size_t) tap * (size_t) inputs * (size_t) rows, sources[tap], tap == 0 ? initial : out, out, inputs, rows);
}

namespace
{
/** in[d] * scale[d] (+ shift[d]) for each frame, the scale and shift from the frame's FiLM product. */
template <typename Film>
void modulateFrames (const Film& film, const float* in, int inStride, const float* films, int filmStride, float* out, int outStride,
                     int numFrames) noexcept
{
    // The shift sits past the scale's padded width, matching where the constructor placed shift
    // rows.
    const int width = film.width, shiftAt = paddedFrame (width);
    for (int t = 0; t < numFrames; ++t)
    {
        const float* x = in + (size_t) t * (size_t) inStride;
        const float* scale = films + (size_t) t * (size_t) filmStride + (size_t) film.offset;
        float* y = out + (size_t) t * (size_t) outStride;
        if (film.shift)
            for (int d = 0; d < width; ++d)
                y[d] = x[d] * scale[d] + scale[shiftAt + d];
        else
            for (int d = 0; d < width; ++d)
                y[d] = x[d] * scale[d] + 0.0f;
    }
}
} // namespace

void WaveNetModel::processLayerChunk (LayerArray& array, Layer& layer, int start, int numFrames, const float* conditionFrames,
                                      int conditionFrameStride, float* nextFrames) noexcept
{
    using Site = WaveNetLayerArray::FilmSite;
    const int c = array.shape.channels, b = array.bottleneck, q = array.shape.conditionSize, n = numFrames;
    const int stride = array.stride, ws = array.widthStride, filmStride = array.filmStride;
    const auto* films = layer.films;
    // Condition and output pointers are moved to this chunk's first frame; the histories are
    // indexed by start directly.
    const float* condition = conditionFrames + (size_t) start * (size_t) conditionFrameStride;
    float* next = nextFrames + (size_t) start * (size_t) stride;

    float* filmValues = array.filmOut.data();
    // One product over the condition makes every FiLM's scale and shift for the chunk, starting
    // from the merged biases.
    if (layer.filmMatrix.outputs > 0)
        multiplyFrames (layer.filmMatrix.weights.data(), 1, 1, q, layer.filmMatrix.stride, condition, conditionFrameStride,
                        layer.filmMatrix.bias.data(), 0, filmValues, filmStride, n);
    const auto modulate = [&] (Site site, const float* in, int inStride, float* out, int outStride)
    {
        modulateFrames (*films[site], in, inStride, filmValues, filmStride, out, outStride, n);
    };

    const float* v = layer.history.frame (start);
    // When the convolution input has a FiLM, the convolution reads the filmed history, and this
    // chunk's modulated frames are written into it first.
    FrameHistory& source = layer.filmed.channels > 0 ? layer.filmed : layer.history;
    if (films[Site::convolutionIn] != nullptr)
        modulate (Site::convolutionIn, v, stride, source.frame (start), stride);

    float* z = array.z.data();
    multiplyFrames (layer.conv.data(), layer.kernelSize, layer.dilation, c, ws, source.frame (start), stride, layer.convBias.data(), 0,
                    z, ws, n);
    if (films[Site::convolutionOut] != nullptr)
        modulate (Site::convolutionOut, z, ws, z, ws);

    // With a FiLM on the mixin input, the condition is modulated into conditionIn at a padded
    // stride, and the mixin reads from there.
    const float* mixinInput = condition;
    int mixinStride = conditionFrameStride;
    if (films[Site::mixinIn] != nullptr)
    {
        mixinStride = paddedFrame (q);
        modulate (Site::mixinIn, condition, conditionFrameStride, array.conditionIn.data(), mixinStride);
        mixinInput = array.conditionIn.data();
    }
    // A FiLM on the mixin output needs the mixin made apart and modulated before it is added to z.
    // Otherwise the mixin product accumulates straight onto z, using z as its initial.
    if (films[Site::mixinOut] != nullptr)
    {
        float* mixed = array.mixed.data();
        multiplyFrames (layer.mixin.data(), 1, 1, q, ws, mixinInput, mixinStride, zeros.data(), 0, mixed, ws, n);
        modulate (Site::mixinOut, mixed, ws, mixed, ws);
        for (int i = 0; i < n * ws; ++i)
            z[i] += mixed[i];
    }
    else
        multiplyFrames (layer.mixin.data(), 1, 1, q, ws, mixinInput, mixinStride, z, ws, z, ws, n);
    if (films[Site::activationIn] != nullptr)
        modulate (Site::activationIn, z, ws, z, ws);

    float* a = array.activated.data();
    // Activations depend on each value's index j, so they run element by element. Gated and
    // blended layers read the second half of z at b + j.
    for (int t = 0; t < n; ++t)
    {
        const float* zt = z + (size_t) t * (size_t) ws;
        float* at = a + (size_t) t * (size_t) ws;
        switch (layer.gating)
        {
            case WaveNetGating::none:
                for (int j = 0; j < b; ++j)
                    at[j] = layer.activation (zt[j], j);
                break;
            case WaveNetGating::gated:
                for (int j = 0; j < b; ++j)
                    at[j] = layer.activation (zt[j], j) * layer.secondary (zt[b + j], j);
                break;
            // Blended gating mixes the activated and raw first half by the secondary value: mix 1
            // gives pure activation, mix 0 passes z through.
            case WaveNetGating::blended:
                for (int j = 0; j < b; ++j)
                {
                    const float mix = layer.secondary (zt[b + j], j);
                    at[j] = mix * layer.activation (zt[j], j) + (1.0f - mix) * zt[j];
                }
                break;
        }
    }
    if (films[Site::activationOut] != nullptr)
        modulate (Site::activationOut, a, ws, a, ws);

    // The residual connection adds the 1x1 output to the unmodulated layer input v and writes the
    // result as the next layer's input frames.
    if (! layer.residual.empty())
    {
        float* r = array.residualOut.data();
        multiplyFrames (layer.residual.data(), 1, 1, b, stride, a, ws, layer.residualBias.data(), 0, r, stride, n);
        if (films[Site::layer1x1Out] != nullptr)
            modulate (Site::layer1x1Out, r, stride, r, stride);
        for (int i = 0; i < n * stride; ++i)
            next[i] = v[i] + r[i];
    }
    else
        std::copy (v, v + (size_t) n * (size_t) stride, next);

    float* sum = array.headSum.frame (start);
    const int headSumStride = array.headSumStride;
    // With a head 1x1, its output joins the head sum. Without one, the first b activations of each
    // frame are added to the head sum directly.
    if (layer.skip.outputs > 0)
    {
        float* skip = array.skipOut.data();
        const int skipStride = layer.skip.stride;
        multiplyFrames (layer.skip.weights.data(), 1, 1, b, skipStride, a, ws, layer.skip.bias.data(), 0, skip, skipStride, n);
        if (films[Site::head1x1Out] != nullptr)
            modulate (Site::head1x1Out, skip, skipStride, skip, skipStride);
        for (int t = 0; t < n; ++t)
            for (int j = 0; j < layer.skip.outputs; ++j)
                sum[(size_t) t * (size_t) headSumStride + (size_t) j] += skip[(size_t) t * (size_t) skipStride + (size_t) j];
    }
    else
        for (int t = 0; t < n; ++t)
            for (int j = 0; j < b; ++j)
                sum[(size_t) t * (size_t) headSumStride + (size_t) j] += a[(size_t) t * (size_t) ws + (size_t) j];
}

} // namespace suvel
