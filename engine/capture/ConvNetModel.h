#pragma once

#include "CaptureDescription.h"
#include "CaptureModel.h"
#include "FrameHistory.h"
#include "VectorKernels.h"

#include <vector>

namespace suvel
{

/** A ConvNet capture: blocks of a dilated two-tap convolution, a batch norm (folded into a
    scale and an offset a channel) or a bias, and an activation; then a 1x1 head.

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
        std::vector<float> bias;          // the convolution's, zeros with a batch norm
        std::vector<float> scale, offset; // the batch norm's, folded; ones and zeros without
        FrameHistory input;
    };

    void allocate (int maxBlockSize) override;
    void restoreInitialState() override;

    std::vector<Block> blocks;
    std::vector<float> lastFrames, headFrame; // the last block's output over a block; the head's padded output
    std::vector<float> head, ones, zeros;
    float headBias = 0.0f;
    CaptureActivation activation;
    bool batchnorm = false;
    int channels = 1, stride = 8, prewarm = 1;
    capturekernels::MatrixVectorFunction product = nullptr;
    capturekernels::SquashFunction squash = nullptr;
};

} // namespace suvel
