#pragma once

#include "CaptureDescription.h"
#include "CaptureModel.h"
#include "FrameHistory.h"
#include "VectorKernels.h"

#include <vector>

namespace suvel
{

/** A ConvNet capture: blocks of a dilated two-tap convolution, a batch norm (folded into the
    taps and the bias) or a bias, and an activation; then a 1x1 head.

    Matrices are kept input-major with their columns padded to groups of eight, as the
    WaveNet's; each block keeps its input's frames as far back as its dilation. */
class ConvNetModel final : public CaptureModel
{
public:
    /** The description must have come from the reader (its weight count matches). */
    explicit ConvNetModel (const CaptureDescription& description);

    void process (const float* input, float* output, int numSamples) noexcept override;
    int prewarmSamples() const override { return prewarm; }

private:
    struct Block
    {
        int dilation = 1, inputs = 1;
        std::vector<float> current, past; // [in][out]: the taps on the current and the dilated-back frame
        std::vector<float> bias;          // the convolution's, or the batch norm's folded offset
        FrameHistory input;
    };

    void allocate (int maxBlockSize) override;
    void restoreInitialState() override;

    std::vector<Block> blocks;
    std::vector<float> lastFrames, headFrames; // the last block's output over a block; the head's padded output over a block
    std::vector<float> head, ones, zeros;
    float headBias = 0.0f;
    CaptureActivation activation;
    int channels = 1, stride = 8, prewarm = 1;
    capturekernels::FrameProductFunction frameProduct = nullptr;
    capturekernels::SquashFunction squash = nullptr;
};

} // namespace suvel
