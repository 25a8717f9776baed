#pragma once

#include "CaptureDescription.h"
#include "CaptureModel.h"
#include "VectorKernels.h"

#include <vector>

namespace suvel
{

/** An LSTM capture: stacked LSTM cells run sample by sample, a linear head on the top layer's
    hidden state. The state starts from the one the file stores. */
class LstmModel final : public CaptureModel
{
public:
    /** The description must have come from the reader (its weight count matches). */
    explicit LstmModel (const CaptureDescription& description);

    void process (const float* input, float* output, int numSamples) noexcept override;
    int prewarmSamples() const override { return prewarm; }

private:
    struct Cell
    {
        int inputs = 0;
        std::vector<float> weights;      // [column][row]: 4H rows (gates i, f, g, o) padded to eights, inputs + H columns
        std::vector<float> bias;
        std::vector<float> initialHidden, initialCell;
        std::vector<float> column, cell; // the column: the layer's input, then its hidden state
    };

    void allocate (int) override {}
    void restoreInitialState() override;

    int hiddenSize = 1, rowStride = 4;
    std::vector<Cell> cells;
    std::vector<float> gateScale, gateOffset; // the sigmoid rows as 0.5 + 0.5 tanh (x / 2)
    std::vector<float> ones, zeros;           // the cell state's plain tanh
    capturekernels::SquashFunction squash = nullptr;
    capturekernels::MatrixVectorFunction matrixVector = nullptr;
    std::vector<float> headWeights;
    float headBias = 0.0f;
    std::vector<float> gates, cellTanh;
    int prewarm = 1;
};

} // namespace suvel
