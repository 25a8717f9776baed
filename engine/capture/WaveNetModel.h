#pragma once

#include "CaptureDescription.h"
#include "CaptureModel.h"
#include "FrameHistory.h"
#include "VectorKernels.h"

#include <memory>
#include <vector>

namespace suvel
{

/** A WaveNet capture: layer arrays of dilated causal convolutions with an input mixin, a
    residual 1x1 per layer and a head per array, the last head scaled into the output; newer
    files add a condition model, a post-stack head and the per-layer options of
    WaveNetLayerArray.

    Every matrix is kept transposed (input-major) with its columns padded to groups of eight, so
    that the inner loops run over contiguous output channels a vector at a time; each layer keeps
    its input's history in time-major frames of the padded width (the padding stays zero). Layers
    of the classic shapes run in one fused pass each (VectorKernels); the others a chunk of frames
    at a time, each step over the whole chunk. */
class WaveNetModel final : public CaptureModel
{
public:
    /** The description must have come from the reader (its weight count matches). */
    explicit WaveNetModel (const CaptureDescription& description);
    ~WaveNetModel() override;

    void process (const float* input, float* output, int numSamples) noexcept override;
    int prewarmSamples() const override { return prewarm; }

private:
    /** A 1x1 (or, with taps, a dilated convolution): [tap][in][out], each column `stride` floats. */
    struct Matrix
    {
        std::vector<float> weights, bias; // bias: zeros when the block has none
        int inputs = 0, outputs = 0, taps = 1, stride = 0;
    };

    /** A FiLM's place in its layer's condition product: the scale at `offset`, the shift (when
        it has one) the width padded to a group of eight after it. */
    struct Film
    {
        int width = 0, offset = 0;
        bool shift = false;
    };

    struct Layer
    {
        int dilation = 1, kernelSize = 1, width = 0; // width: the convolution's outputs
        CaptureActivation activation, secondary;
        WaveNetGating gating = WaveNetGating::none;
        capturekernels::LayerFunction fused = nullptr;
        std::vector<float> conv;        // [k][in][out], k = kernel - 1 the newest sample
        std::vector<float> convBias;    // out
        std::vector<float> mixin;       // [condition][out]
        std::vector<float> residual;    // [in][out]
        std::vector<float> residualBias;
        Matrix skip;                    // the 1x1 on the skip path, when active
        std::unique_ptr<Film> films[WaveNetLayerArray::filmSites];
        Matrix filmMatrix;              // condition -> every FiLM's scale and shift, side by side
        FrameHistory history;
        FrameHistory filmed;                 // the convolution's input after its FiLM, when active
    };

    struct LayerArray
    {
        WaveNetLayerArray shape;
        int bottleneck = 0, headWidth = 0;                // the activations' and the head sum's widths
        int stride = 0, widthStride = 0, headStride = 0, headSumStride = 0; // widths padded to groups of eight
        std::vector<float> rechannel;   // [in][out]
        std::vector<Layer> layers;
        std::vector<float> head;        // [k][in][out]
        std::vector<float> headBias;    // zeros when the array has none
        FrameHistory headSum;                // the layers' skip contributions summed, as far back as the head looks
        std::vector<float> lastOutput, headOutput;
        int filmStride = 0;            // the widest of its layers' FiLM products
        // A chunk of frames each, for the layers that are not fused.
        std::vector<float> z, mixed, activated, residualOut, skipOut, filmOut, conditionIn;
    };

    struct PostHeadStage
    {
        Matrix matrix;
        FrameHistory input; // the activated input frames
    };

    void allocate (int maxBlockSize) override;
    void restoreInitialState() override;
    void processFrames (const float* input, float* output, int outputStride, int numSamples) noexcept;
    void processArray (LayerArray& array, const float* input, int inputStride, const float* condition, int conditionStride,
                       const float* headInput, int numSamples) noexcept;
    /** Up to framesPerChunk frames of a layer that is not fused, from frame `start` of the block,
        a step at a time over every frame. */
    void processLayerChunk (LayerArray& array, Layer& layer, int start, int numFrames, const float* condition, int conditionFrameStride,
                            float* next) noexcept;
    /** out = initial + the matrix's product with the sources (one a tap). */
    void multiply (const float* matrix, const float* const* sources, int taps, int inputs, const float* initial, float* out,
                   int rows) const noexcept;
    /** Each frame's product with a matrix of `taps` taps ([tap][in][out]) `dilation` frames apart,
        the last tap the frame's own; frames as in capturekernels::FrameProduct. */
    void multiplyFrames (const float* matrix, int taps, int dilation, int inputs, int rows, const float* input, int inputStride,
                         const float* initial, int initialStride, float* out, int outStride, int numFrames) const noexcept;

    static constexpr int framesPerChunk = 64; // the chunk's steps stay in the first-level cache

    std::vector<LayerArray> arrays;
    std::unique_ptr<WaveNetModel> conditionModel;
    std::vector<float> conditionFrames;
    int conditionStride = 1;
    std::vector<PostHeadStage> postHead;
    CaptureActivation postHeadActivation;
    std::vector<float> postHeadFrame;
    std::vector<float> zeros;
    capturekernels::MatrixVectorFunction product = nullptr;
    capturekernels::FrameProductFunction frameProduct = nullptr;
    float headScale = 1.0f;
    int outputs = 1, prewarm = 1;
};

} // namespace suvel
