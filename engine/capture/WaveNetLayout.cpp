/*
 * Derives the shape of every weight block of a WaveNet layer array from its description, in the
 * order the weight file lists them, and sums the blocks into weight counts. waveNetLayerWeights
 * builds a layer's blocks and asks waveNetFilmWidth for the width of each active FiLM site.
 * waveNetArrayWeightCount adds the rechannel, the head and every layer. A layer whose gating is
 * not none gets twice the bottleneck width of convolution and mixin rows, one half for each
 * branch.
 */
#include "WaveNetLayout.h"

namespace suvel
{

juce::int64 WaveNetLayerWeights::count() const noexcept
{
    // The convolution and mixin are always counted; an absent 1x1 or FiLM adds zero.
    auto total = convolution.count() + mixin.count();
    for (const auto* block : { &layer1x1, &head1x1 })
        total += block->has_value() ? (*block)->count() : 0;
    for (const auto& film : films)
        total += film.has_value() ? film->count() : 0;
    return total;
}

int waveNetFilmWidth (const WaveNetLayerArray& array, size_t layer, WaveNetLayerArray::FilmSite site) noexcept
{
    const int b = array.bottleneckWidth();
    // Any gating other than none needs both halves from one convolution: a bottleneck of 8 gives
    // 16 rows.
    const int z = array.gatingOf (layer) == WaveNetGating::none ? b : 2 * b;

    switch (site)
    {
        case WaveNetLayerArray::convolutionIn:  return array.channels;
        case WaveNetLayerArray::convolutionOut: return z;
        case WaveNetLayerArray::mixinIn:        return array.conditionSize;
        case WaveNetLayerArray::mixinOut:       return z;
        case WaveNetLayerArray::activationIn:   return z;
        case WaveNetLayerArray::activationOut:  return b;
        case WaveNetLayerArray::layer1x1Out:    return array.channels;
        case WaveNetLayerArray::head1x1Out:     return array.head1x1OutChannels;
        // filmSites is the number of sites, not a site itself, so it falls through to return 0.
        case WaveNetLayerArray::filmSites:      break;
    }
    return 0;
}

WaveNetLayerWeights waveNetLayerWeights (const WaveNetLayerArray& array, size_t layer) noexcept
{
    const int c = array.channels, b = array.bottleneckWidth(), q = array.conditionSize;
    const int z = array.gatingOf (layer) == WaveNetGating::none ? b : 2 * b;

    WaveNetLayerWeights weights;
    // Only the convolution carries a bias; the mixin has none and is added onto the convolution's
    // result.
    weights.convolution = { z, c, array.kernelSizeOf (layer), array.groupsInput, true };
    weights.mixin = { z, q, 1, array.groupsMixin, false };
    if (array.layer1x1Active)
        weights.layer1x1 = WaveNetWeightBlock { c, b, 1, array.layer1x1Groups, true };
    if (array.head1x1Active)
        weights.head1x1 = WaveNetWeightBlock { array.head1x1OutChannels, b, 1, array.head1x1Groups, true };

    for (int site = 0; site < WaveNetLayerArray::filmSites; ++site)
    {
        const auto& film = array.films[site];
        if (film.active)
        {
            const int width = waveNetFilmWidth (array, layer, (WaveNetLayerArray::FilmSite) site);
            // A FiLM with a shift makes both scale and shift from the condition, so its rows
            // double: a width of 16 gives 32 rows.
            weights.films[site] = WaveNetWeightBlock { width * (film.shift ? 2 : 1), q, 1, film.groups, true };
        }
    }
    return weights;
}

WaveNetWeightBlock waveNetRechannelWeights (const WaveNetLayerArray& array) noexcept
{
    return { array.channels, array.inputSize, 1, 1, false };
}

WaveNetWeightBlock waveNetHeadWeights (const WaveNetLayerArray& array) noexcept
{
    return { array.headSize, array.headInputWidth(), array.headKernelSize, 1, array.headBias };
}

juce::int64 waveNetArrayWeightCount (const WaveNetLayerArray& array) noexcept
{
    auto total = waveNetRechannelWeights (array).count() + waveNetHeadWeights (array).count();
    for (size_t l = 0; l < array.dilations.size(); ++l)
        total += waveNetLayerWeights (array, l).count();
    return total;
}

} // namespace suvel
