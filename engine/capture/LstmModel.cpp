/*
 * Runs stacked LSTM cells one sample at a time and reduces the top layer's hidden state with a
 * linear head. The constructor stores each layer's weights column by column with each gate's rows
 * padded to gateStride, halves the rows of the sigmoid gates, and keeps the stored initial hidden
 * and cell states, which restoreInitialState copies back. In process each layer's step writes its
 * new hidden state into its own column after the input, and that is where the next layer and the
 * head read it.
 */
#include "LstmModel.h"

#include "CaptureActivation.h"

#include <cmath>

namespace suvel
{

LstmModel::LstmModel (const CaptureDescription& description)
{
    const auto& shape = description.lstm;
    hiddenSize = shape.hiddenSize;
    const int h = hiddenSize, rows = 4 * h;
    gateStride = capturekernels::lstmGateStride (h);
    step = capturekernels::findLstmFunction();
    size_t index = 0;
    const auto next = [&] { return description.weights[index++]; };

    for (int l = 0; l < shape.numLayers; ++l)
    {
        Cell cell;
        cell.inputs = l == 0 ? shape.inputSize : h;
        const int columns = cell.inputs + h;
        // Maps row r of gate r / h to gate * gateStride + r % h; with h 10 and gateStride 12, row
        // 23 goes to 27.
        const auto paddedRow = [&] (int r) { return (size_t) ((r / h) * gateStride + r % h); };
        cell.weights.assign ((size_t) (4 * gateStride * columns), 0.0f);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                cell.weights[(size_t) (c * 4 * gateStride) + paddedRow (r)] = next();
        cell.bias.assign ((size_t) (4 * gateStride), 0.0f);
        for (int r = 0; r < rows; ++r)
            cell.bias[paddedRow (r)] = next();
        cell.initialHidden.assign ((size_t) gateStride, 0.0f);
        cell.initialCell.assign ((size_t) gateStride, 0.0f);
        // The step takes the sigmoid gates (all but the cell's) halved: sigmoid (x) = 0.5 + 0.5 tanh (x / 2).
        for (int row = 0; row < 4 * gateStride; ++row)
            if (row / gateStride != 2)
            {
                // Gate index 2 is skipped because it is g; padding rows are zero, so halving them
                // changes nothing.
                cell.bias[(size_t) row] *= 0.5f;
                for (int c = 0; c < columns; ++c)
                    cell.weights[(size_t) (c * 4 * gateStride + row)] *= 0.5f;
            }
        for (int j = 0; j < h; ++j)
            cell.initialHidden[(size_t) j] = next();
        for (int j = 0; j < h; ++j)
            cell.initialCell[(size_t) j] = next();
        // The input comes first and the hidden state after it, so one pass over the columns covers
        // both.
        cell.column.assign ((size_t) (cell.inputs + gateStride), 0.0f);
        std::copy (cell.initialHidden.begin(), cell.initialHidden.end(), cell.column.begin() + cell.inputs);
        cell.cell = cell.initialCell;
        cells.push_back (std::move (cell));
    }

    headWeights.resize ((size_t) h);
    for (auto& value : headWeights)
        value = next();
    headBias = next();
    jassert (index == description.weights.size());

    // Half a second of silence at the trained rate; one sample when the file gives no rate.
    prewarm = description.sampleRate > 0.0 ? std::max (1, (int) std::floor (0.5 * description.sampleRate)) : 1;
}

void LstmModel::restoreInitialState()
{
    for (auto& cell : cells)
    {
        std::copy (cell.initialHidden.begin(), cell.initialHidden.end(), cell.column.begin() + cell.inputs);
        cell.cell = cell.initialCell;
    }
}

void LstmModel::process (const float* input, float* output, int numSamples) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    const int h = hiddenSize;
    capturekernels::LstmStep pass;
    pass.hiddenSize = h;
    pass.gateStride = gateStride;

    for (int t = 0; t < numSamples; ++t)
    {
        const float* layerInput = input + t;

        for (auto& cell : cells)
        {
            float* u = cell.column.data();
            for (int i = 0; i < cell.inputs; ++i)
                u[i] = layerInput[i];

            pass.weights = cell.weights.data();
            pass.bias = cell.bias.data();
            pass.column = u;
            pass.cell = cell.cell.data();
            pass.inputs = cell.inputs;
            step (pass);
            // The next layer, and after the last layer the head, reads this cell's hidden state.
            layerInput = u + cell.inputs;
        }

        float y = headBias;
        for (int j = 0; j < h; ++j)
            y += headWeights[(size_t) j] * layerInput[j];
        output[t] = y;
    }
}

} // namespace suvel
