#pragma once

#include "CaptureDescription.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace suvel
{

/** One block of a WaveNet's weights as the file lists them: a rows x columns matrix with `taps`
    taps, split into `groups` (each group's rows see only its share of the columns), then the
    rows' biases when it has them. */
struct WaveNetWeightBlock
{
    int rows = 0, columns = 0, taps = 1, groups = 1;
    bool bias = false;

    juce::int64 count() const noexcept
    {
        return (juce::int64) rows * columns * taps / groups + (bias ? rows : 0);
    }

    /** Whether the groups split the rows and the columns evenly. */
    bool splitsEvenly() const noexcept { return rows % groups == 0 && columns % groups == 0; }
};

/** A layer's weight blocks in the order the file lists them; absent parts stay empty. */
struct WaveNetLayerWeights
{
    WaveNetWeightBlock convolution, mixin;
    std::optional<WaveNetWeightBlock> layer1x1, head1x1;
    std::optional<WaveNetWeightBlock> films[WaveNetLayerArray::filmSites]; // condition -> scale (and shift)

    juce::int64 count() const noexcept;
};

/** The width a FiLM modulates at `site` of a layer (its scale's width; a shift doubles it). */
int waveNetFilmWidth (const WaveNetLayerArray& array, size_t layer, WaveNetLayerArray::FilmSite site) noexcept;

/** The weights of one layer of the array. */
WaveNetLayerWeights waveNetLayerWeights (const WaveNetLayerArray& array, size_t layer) noexcept;

/** The array's 1x1 from its input to its channels (before the layers), and its head (after). */
WaveNetWeightBlock waveNetRechannelWeights (const WaveNetLayerArray& array) noexcept;
WaveNetWeightBlock waveNetHeadWeights (const WaveNetLayerArray& array) noexcept;

/** Every weight of the array: the rechannel, the layers, the head. */
juce::int64 waveNetArrayWeightCount (const WaveNetLayerArray& array) noexcept;

} // namespace suvel
