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
    size_t index = 0;
    const auto next = [&] { return description.weights[index++]; };

    for (int l = 0; l < shape.numLayers; ++l)
    {
        Cell cell;
        cell.inputs = l == 0 ? shape.inputSize : h;
        const int columns = cell.inputs + h;
        cell.weights.resize ((size_t) (rows * columns));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                cell.weights[(size_t) (c * rows + r)] = next();
        for (auto* part : { &cell.bias, &cell.initialHidden, &cell.initialCell })
            part->resize ((size_t) (part == &cell.bias ? rows : h));
        for (auto& value : cell.bias)
            value = next();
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

    gates.assign ((size_t) rows, 0.0f);
    column.assign ((size_t) std::max (h, shape.inputSize) + (size_t) h, 0.0f);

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
    const int h = hiddenSize, rows = 4 * h;
    float* p = gates.data();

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
            for (int c = 0; c < columns; ++c)
            {
                const float value = u[c];
                const float* weights = cell.weights.data() + (size_t) c * (size_t) rows;
                for (int r = 0; r < rows; ++r)
                    p[r] += weights[r] * value;
            }

            for (int j = 0; j < h; ++j)
            {
                const float inputGate = CaptureActivation::sigmoid (p[j]);
                const float forgetGate = CaptureActivation::sigmoid (p[h + j]);
                const float candidate = std::tanh (p[2 * h + j]);
                const float outputGate = CaptureActivation::sigmoid (p[3 * h + j]);
                cell.cell[(size_t) j] = forgetGate * cell.cell[(size_t) j] + inputGate * candidate;
                cell.hidden[(size_t) j] = outputGate * std::tanh (cell.cell[(size_t) j]);
            }

            layerInput = cell.hidden.data();
        }

        float y = headBias;
        for (int j = 0; j < h; ++j)
            y += headWeights[(size_t) j] * layerInput[j];
        output[t] = y;
    }
}

} // namespace suvel
