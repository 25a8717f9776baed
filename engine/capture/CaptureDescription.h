#pragma once

#include "CaptureActivation.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

namespace suvel
{

enum class WaveNetGating
{
    none,    // activation
    gated,   // activation times the secondary activation of a second half
    blended  // a mix of the activation and its input, weighted by the secondary activation of a second half
};

/** Feature-wise modulation of a signal by the condition: a 1x1 from the condition gives a scale
    per channel (and a shift). */
struct CaptureFilm
{
    bool active = false;
    bool shift = true;
    int groups = 1;
};

/** One layer array of a WaveNet capture: a stack of dilated convolution layers, feeding a head
    projection (a 1x1 in the classic shape, a dilated convolution in newer files). Newer files may
    narrow the activations to a bottleneck, group the convolutions, add a 1x1 on the skip path and
    modulate by the condition (FiLM). */
struct WaveNetLayerArray
{
    enum FilmSite
    {
        convolutionIn, convolutionOut, mixinIn, mixinOut, activationIn, activationOut, layer1x1Out, head1x1Out,
        filmSites
    };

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

    int bottleneck = 0;                               // 0: the channels
    std::vector<WaveNetGating> layerGating;           // one a layer, or empty: `gated` for every layer
    std::vector<CaptureActivation> layerSecondary;    // one a layer, or empty: sigmoid
    int groupsInput = 1, groupsMixin = 1;
    bool layer1x1Active = true;
    int layer1x1Groups = 1;
    bool head1x1Active = false;
    int head1x1OutChannels = 0, head1x1Groups = 1;
    CaptureFilm films[filmSites];

    int bottleneckWidth() const noexcept { return bottleneck > 0 ? bottleneck : channels; }
    int headInputWidth() const noexcept { return head1x1Active ? head1x1OutChannels : bottleneckWidth(); }
    WaveNetGating gatingOf (size_t layer) const noexcept
    {
        return layerGating.empty() ? (gated ? WaveNetGating::gated : WaveNetGating::none) : layerGating[layer];
    }
    CaptureActivation secondaryOf (size_t layer) const
    {
        if (! layerSecondary.empty())
            return layerSecondary[layer];
        CaptureActivation sigmoid;
        sigmoid.kind = CaptureActivation::Kind::sigmoid;
        return sigmoid;
    }

    /** Whether the array has only what the classic shape has (gated or not). */
    bool isClassic() const noexcept
    {
        bool filmed = false;
        for (const auto& film : films)
            filmed = filmed || film.active;
        return bottleneckWidth() == channels && layerGating.empty() && groupsInput == 1 && groupsMixin == 1 && layer1x1Active
               && layer1x1Groups == 1 && ! head1x1Active && ! filmed;
    }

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

/** A stack of convolutions after the last array (dilation 1, each with a bias, an activation
    before each). */
struct WaveNetPostHead
{
    int channels = 1, outChannels = 1;
    std::vector<int> kernelSizes;
    CaptureActivation activation;
};

struct LstmShape
{
    int inputSize = 1;
    int hiddenSize = 1;
    int numLayers = 1;
};

/** A finite impulse response: `receptiveField` taps, the first on the current sample. */
struct LinearShape
{
    int receptiveField = 1;
    bool bias = false;
};

/** Dilated two-tap convolutions, each batch-normalised or with a bias, then an activation; a
    1x1 head with a bias. */
struct ConvNetShape
{
    int channels = 1;
    std::vector<int> dilations;
    bool batchnorm = false;
    CaptureActivation activation;
};

enum class CaptureArchitecture
{
    waveNet,
    lstm,
    linear,
    convNet,
    container, // captures of several sizes, one of which plays
    sequence   // captures played one after another, each feeding the next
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
    std::shared_ptr<const CaptureDescription> conditionModel; // a WaveNet's, computing its condition from the input
    std::optional<WaveNetPostHead> postHead;
    LstmShape lstm;
    LinearShape linear;
    ConvNetShape convNet;
    std::vector<CaptureSubmodel> submodels; // a container's, smallest first
    std::vector<std::shared_ptr<const CaptureDescription>> chain; // a sequence's, in playing order
    std::vector<float> weights;

    juce::var metadata;
    std::optional<double> loudness;
    std::optional<double> inputLevelDbu;
    std::optional<double> outputLevelDbu;
};

} // namespace suvel
