/*
 * Plays a fixed impulse response plus a constant bias through an ImpulseConvolver. The constructor
 * splits the weights into receptiveField taps and an optional trailing bias. allocate prepares the
 * convolver for that tap count and installs the taps as a one-channel kernel. process then
 * convolves in place and adds the bias.
 */
#include "LinearModel.h"

#include "VectorKernels.h"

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
    wideVectors = wideVectorsInUse();
}

void LinearModel::allocate (int)
{
    // The rate only times crossfades, and the response is installed without one.
    convolver.prepareFor (48000.0, (int) taps.size(), 1, wideVectors);
    float* channels[] = { taps.data() };
    convolver.install (ImpulseKernel::make (juce::AudioBuffer<float> (channels, 1, (int) taps.size())));
}

void LinearModel::process (const float* input, float* output, int numSamples) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    jassert (numSamples <= getMaxBlockSize());

    // The convolver works in place, so the input is first copied into output.
    if (input != output)
        std::copy (input, input + numSamples, output);

    convolver.processMono (output, numSamples);

    for (int i = 0; i < numSamples; ++i)
        output[i] += bias;
}

} // namespace suvel
