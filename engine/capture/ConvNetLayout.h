#pragma once

#include "CaptureDescription.h"

#include <juce_core/juce_core.h>

namespace suvel
{

/** The weights of a ConvNet's block as the file lists them: the two-tap convolution ([out][in][tap],
    the tap `dilation` back first), then either the convolution's bias or the batch norm's running
    mean, running variance, scale, shift (a channel each) and epsilon. */
struct ConvNetBlockWeights
{
    int channels = 1, inputs = 1;
    bool batchnorm = false;

    juce::int64 convolution() const noexcept { return 2 * (juce::int64) channels * inputs; }
    juce::int64 count() const noexcept { return convolution() + (batchnorm ? 4 * (juce::int64) channels + 1 : channels); }
};

inline ConvNetBlockWeights convNetBlockWeights (const ConvNetShape& shape, size_t block) noexcept
{
    return { shape.channels, block == 0 ? 1 : shape.channels, shape.batchnorm };
}

/** Every weight of the ConvNet: the blocks, then the head's channels and its bias. */
inline juce::int64 convNetWeightCount (const ConvNetShape& shape) noexcept
{
    juce::int64 total = shape.channels + 1;
    for (size_t i = 0; i < shape.dilations.size(); ++i)
        total += convNetBlockWeights (shape, i).count();
    return total;
}

} // namespace suvel
