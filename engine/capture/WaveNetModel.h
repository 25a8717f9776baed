#pragma once

#include "CaptureDescription.h"
#include "CaptureModel.h"
#include "VectorKernels.h"

#include <vector>

namespace suvel
{

/** A WaveNet capture: layer arrays of dilated causal convolutions with an input mixin, a
    residual 1x1 per layer and a 1x1 head per array, the last head scaled into the output.

    Every matrix is kept transposed (input-major) with its columns padded to groups of eight, so
    that the inner loops run over contiguous output channels a vector at a time; each layer keeps
    its input's history in time-major frames of the padded width (the padding stays zero). Layers
    of the common shapes run in one fused pass each (VectorKernels). */
class WaveNetModel final : public CaptureModel
{
public:
    /** The description must have come from the reader (its weight count matches). */
    explicit WaveNetModel (const CaptureDescription& description);

    void process (const float* input, float* output, int numSamples) noexcept override;
    int prewarmSamples() const override { return prewarm; }

private:
    /** A layer input's past and present frames: the look-back before the current block, then
        the block itself. Frames are moved back to the start when the block would not fit. */
    struct History
    {
        std::vector<float> data;
        int channels = 0, lookBack = 0, capacity = 0, position = 0;

        void allocate (int maxBlockSize);
        void clear();
        void beginBlock (int numSamples) noexcept;
        float* frame (int offset) noexcept { return data.data() + (size_t) (position + offset) * (size_t) channels; }
    };

    struct Layer
    {
        int dilation = 1, kernelSize = 1;
        CaptureActivation activation;
        capturekernels::LayerFunction fused = nullptr;
        std::vector<float> conv;        // [k][in][out], k = kernel - 1 the newest sample
        std::vector<float> convBias;    // out
        std::vector<float> mixin;       // out (one condition channel)
        std::vector<float> residual;    // [in][out]
        std::vector<float> residualBias;
        History history;
    };

    struct LayerArray
    {
        WaveNetLayerArray shape;
        int width = 0; // channels of the convolutions' output (twice the channels when gated)
        int stride = 0, widthStride = 0, headStride = 0; // the widths padded to groups of eight
        std::vector<float> rechannel;   // [in][out]
        std::vector<Layer> layers;
        std::vector<float> head;        // [k][in][out]
        std::vector<float> headBias;    // zeros when the array has none
        History headSum;                // the layers' activations summed, as far back as the head looks
        std::vector<float> lastOutput, headOutput, z, activated;
    };

    void allocate (int maxBlockSize) override;
    void restoreInitialState() override;
    void processArray (LayerArray& array, const float* input, int inputStride, const float* condition,
                       const float* headInput, int numSamples) noexcept;

    std::vector<LayerArray> arrays;
    float headScale = 1.0f;
    int prewarm = 1;
};

} // namespace suvel
