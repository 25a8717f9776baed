#include "LinearModel.h"

#include <algorithm>

namespace suvel
{

LinearModel::LinearModel (const CaptureDescription& description)
{
    const auto& shape = description.linear;
    const auto& weights = description.weights;
    jassert (weights.size() == (size_t) shape.receptiveField + (shape.bias ? 1 : 0));

    taps.assign (weights.begin(), weights.begin() + shape.receptiveField);
    bias = shape.bias ? weights[(size_t) shape.receptiveField] : 0.0f;
    fir = capturekernels::findFirFunction();
    history.channels = 1;
    history.lookBack = shape.receptiveField - 1;
    history.tail = capturekernels::firTail;
}

void LinearModel::allocate (int maxBlockSize)
{
    history.allocate (maxBlockSize);
    sums.assign ((size_t) (maxBlockSize + capturekernels::firTail), 0.0f);
}

void LinearModel::process (const float* input, float* output, int numSamples) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    jassert (numSamples <= getMaxBlockSize());

    history.beginBlock (numSamples);
    float* block = history.frame (0);
    std::copy (input, input + numSamples, block);
    std::fill (block + numSamples, block + numSamples + capturekernels::firTail, 0.0f);
    fir (taps.data(), (int) taps.size(), bias, block, sums.data(), numSamples);
    std::copy (sums.begin(), sums.begin() + numSamples, output);
    history.position += numSamples;
}

} // namespace suvel
