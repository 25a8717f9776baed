#pragma once

#include "CaptureActivation.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace suvel
{

/** One layer array of a WaveNet capture: a stack of dilated convolution layers with a shared
    kernel size and activation, feeding a 1x1 head projection. */
struct WaveNetLayerArray
{
    int inputSize = 1;
    int conditionSize = 1;
    int channels = 1;
    int kernelSize = 1;
    std::vector<int> dilations;
    CaptureActivation activation;
    bool gated = false;
    int headSize = 1;
    bool headBias = false;

    /** Samples of history the array's convolutions look back. */
    int receptiveField() const noexcept
    {
        int total = 0;
        for (auto d : dilations)
            total += d * (kernelSize - 1);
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
    lstm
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
    std::vector<float> weights;

    juce::var metadata;
    std::optional<double> loudness;
    std::optional<double> inputLevelDbu;
    std::optional<double> outputLevelDbu;
};

} // namespace suvel
