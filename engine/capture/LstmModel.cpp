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
    rowStride = capturekernels::paddedFrame (rows);
    squash = capturekernels::findSquashFunction();
    matrixVector = capturekernels::findMatrixVectorFunction();
    size_t index = 0;
    const auto next = [&] { return description.weights[index++]; };

    for (int l = 0; l < shape.numLayers; ++l)
    {
        Cell cell;
        cell.inputs = l == 0 ? shape.inputSize : h;
        const int columns = cell.inputs + h;
        cell.weights.assign ((size_t) (rowStride * columns), 0.0f);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                cell.weights[(size_t) (c * rowStride + r)] = next();
        cell.bias.assign ((size_t) rowStride, 0.0f);
        for (auto* part : { &cell.initialHidden, &cell.initialCell })
            part->resize ((size_t) h);
        for (int r = 0; r < rows; ++r)
            cell.bias[(size_t) r] = next();
        for (auto& value : cell.initialHidden)
            value = next();
        for (auto& value : cell.initialCell)
            value = next();
        cell.column.assign ((size_t) columns, 0.0f);
        std::copy (cell.initialHidden.begin(), cell.initialHidden.end(), cell.column.begin() + cell.inputs);
        cell.cell = cell.initialCell;
        cells.push_back (std::move (cell));
    }

    headWeights.resize ((size_t) h);
    for (auto& value : headWeights)
        value = next();
    headBias = next();
    jassert (index == description.weights.size());

    gates.assign ((size_t) rowStride, 0.0f);
    cellTanh.assign ((size_t) capturekernels::paddedFrame (h), 0.0f);
    ones.assign (cellTanh.size(), 1.0f);
    zeros.assign (cellTanh.size(), 0.0f);

    // Every gate goes through one vector tanh: the cell candidate as it is, the others as
    // sigmoid (x) = 0.5 + 0.5 tanh (x / 2).
    gateScale.assign ((size_t) rowStride, 0.5f);
    gateOffset.assign ((size_t) rowStride, 0.5f);
    for (int j = 2 * h; j < 3 * h; ++j)
    {
        gateScale[(size_t) j] = 1.0f;
        gateOffset[(size_t) j] = 0.0f;
    }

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
    float* p = gates.data();
    float* squashed = cellTanh.data();
    const float* scale = gateScale.data();
    const float* offset = gateOffset.data();

    for (int t = 0; t < numSamples; ++t)
    {
        const float* layerInput = input + t;

        for (auto& cell : cells)
        {
            float* u = cell.column.data();
            for (int i = 0; i < cell.inputs; ++i)
                u[i] = layerInput[i];

            // The gates from the input and the previous hidden state, which is then replaced.
            matrixVector (cell.weights.data(), u, cell.bias.data(), p, cell.inputs + h, rowStride);
            squash (p, scale, offset, rowStride);

            float* state = cell.cell.data();
            for (int j = 0; j < h; ++j)
                squashed[j] = state[j] = p[h + j] * state[j] + p[j] * p[2 * h + j];
            squash (squashed, ones.data(), zeros.data(), (int) cellTanh.size());

            float* hidden = u + cell.inputs;
            for (int j = 0; j < h; ++j)
                hidden[j] = p[3 * h + j] * squashed[j];
            layerInput = hidden;
        }

        float y = headBias;
        for (int j = 0; j < h; ++j)
            y += headWeights[(size_t) j] * layerInput[j];
        output[t] = y;
    }
}

} // namespace suvel
