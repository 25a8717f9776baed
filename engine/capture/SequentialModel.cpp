/*
 * Chains capture models, each processing the previous one's output in place in a single buffer.
 * Its prewarm is the sum of every member's chainWarmSamples, and allocation and state reset pass
 * to each member in order.
 */
#include "SequentialModel.h"

#include <algorithm>

namespace suvel
{

SequentialModel::SequentialModel (std::vector<std::unique_ptr<CaptureModel>> models) : chain (std::move (models)) {}

int SequentialModel::prewarmSamples() const
{
    int total = 0;
    for (const auto& model : chain)
        total += model->chainWarmSamples();
    return total;
}

void SequentialModel::allocate (int maxBlockSize)
{
    for (auto& model : chain)
        model->allocateFor (maxBlockSize);
}

void SequentialModel::restoreInitialState()
{
    for (auto& model : chain)
        model->restoreInitialState();
}

void SequentialModel::process (const float* input, float* output, int numSamples) noexcept
{
    jassert (numSamples <= getMaxBlockSize());
    // Copying first lets every member run in place on output.
    if (input != output)
        std::copy (input, input + numSamples, output);

    for (auto& model : chain)
        model->process (output, output, numSamples);
}

} // namespace suvel
