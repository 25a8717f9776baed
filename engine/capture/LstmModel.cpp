#include "LstmModel.h"

#include "CaptureActivation.h"
#include "MatrixKernels.h"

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
        cell.hidden = cell.initialHidden;
        cell.cell = cell.initialCell;
        cells.push_back (std::move (cell));
    }

    headWeights.resize ((size_t) h);
    for (auto& value : headWeights)
        value = next();
    headBias = next();
    jassert (index == description.weights.size());

    gates.assign ((size_t) rowStride, 0.0f);
    column.assign ((size_t) std::max (h, shape.inputSize) + (size_t) h, 0.0f);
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
        cell.hidden = cell.initialHidden;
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
            const int columns = cell.inputs + h;
            float* u = column.data();
            std::copy (layerInput, layerInput + cell.inputs, u);
            std::copy (cell.hidden.begin(), cell.hidden.end(), u + cell.inputs);

            std::copy (cell.bias.begin(), cell.bias.end(), p);
            matrixVector (cell.weights.data(), u, p, columns, rowStride);

            squash (p, scale, offset, rowStride);

            for (int j = 0; j < h; ++j)
                squashed[j] = cell.cell[(size_t) j] = p[h + j] * cell.cell[(size_t) j] + p[j] * p[2 * h + j];
            squash (squashed, ones.data(), zeros.data(), (int) cellTanh.size());
            for (int j = 0; j < h; ++j)
                cell.hidden[(size_t) j] = p[3 * h + j] * squashed[j];

            layerInput = cell.hidden.data();
        }

        float y = headBias;
        for (int j = 0; j < h; ++j)
            y += headWeights[(size_t) j] * layerInput[j];
        output[t] = y;
    }
}

} // namespace suvel
