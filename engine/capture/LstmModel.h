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
        std::vector<float> weights;      // [column][row]: the gates i, f, g, o, each H rows padded to the vector unit's width; inputs + H columns
        std::vector<float> bias;
        std::vector<float> initialHidden, initialCell;
        std::vector<float> column, cell; // the column: the layer's input, then its hidden state (padded)
    };

    void allocate (int) override {}
    void restoreInitialState() override;

    int hiddenSize = 1, gateStride = 1;
    std::vector<Cell> cells;
    capturekernels::LstmFunction step = nullptr;
    std::vector<float> headWeights;
    float headBias = 0.0f;
    int prewarm = 1;
};

} // namespace suvel
