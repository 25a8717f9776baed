#pragma once

#include "CaptureActivation.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

namespace suvel
{

/** One layer array of a WaveNet capture: a stack of dilated convolution layers, feeding a head
    projection (a 1x1 in the classic shape, a dilated convolution in newer files). */
struct WaveNetLayerArray
{
    int inputSize = 1;
    int conditionSize = 1;
    int channels = 1;
    int kernelSize = 1;                          // every layer's, unless layerKernelSizes is given
    std::vector<int> layerKernelSizes;           // one a layer, or empty
    std::vector<int> dilations;
    CaptureActivation activation;                // every layer's, unless layerActivations is given
    std::vector<CaptureActivation> layerActivations; // one a layer, or empty
    bool gated = false;
    int headSize = 1;
    bool headBias = false;
    int headKernelSize = 1, headDilation = 1;

    int kernelSizeOf (size_t layer) const noexcept { return layerKernelSizes.empty() ? kernelSize : layerKernelSizes[layer]; }
    const CaptureActivation& activationOf (size_t layer) const noexcept
    {
        return layerActivations.empty() ? activation : layerActivations[layer];
    }

    /** Samples of history the array's convolutions and head look back. */
    int receptiveField() const noexcept
    {
        int total = headDilation * (headKernelSize - 1);
        for (size_t l = 0; l < dilations.size(); ++l)
            total += dilations[l] * (kernelSizeOf (l) - 1);
        return total;
    }
};

struct LstmShape
{
    int inputSize = 1;
    int hiddenSize = 1;
    int numLayers = 1;
};

enum class CaptureArchitecture
{
    waveNet,
    lstm,
    container // captures of several sizes, one of which plays
};

struct CaptureDescription;

/** One size of a container: it plays for size settings below maxValue. */
struct CaptureSubmodel
{
    double maxValue = 1.0;
    std::shared_ptr<const CaptureDescription> description;
};

/** A capture file after reading and checking: the shape, the weights as 32-bit floats (their
    count already matches the shape) and what the file says about itself. */
struct CaptureDescription
{
    CaptureArchitecture architecture = CaptureArchitecture::waveNet;
    juce::String version;
    double sampleRate = -1.0; // negative: the file does not say
    std::vector<WaveNetLayerArray> layerArrays;
    LstmShape lstm;
    std::vector<CaptureSubmodel> submodels; // a container's, smallest first
    std::vector<float> weights;

    juce::var metadata;
    std::optional<double> loudness;
    std::optional<double> inputLevelDbu;
    std::optional<double> outputLevelDbu;
};

} // namespace suvel
