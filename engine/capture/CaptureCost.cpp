#include "CaptureCost.h"

#include "ConvNetLayout.h"
#include "VectorKernels.h"
#include "WaveNetLayout.h"

#include <algorithm>

namespace suvel
{
namespace
{
using capturekernels::paddedFrame;

/** A block's multiply-adds as the players make them: rows padded to vectors, groups expanded. */
double macsOf (const WaveNetWeightBlock& block) noexcept
{
    return (double) paddedFrame (block.rows) * block.columns * block.taps;
}

void addWaveNet (const CaptureDescription& description, CaptureWork& work) noexcept
{
    for (const auto& array : description.layerArrays)
    {
        const bool classic = array.isClassic();
        work.frameMacs += macsOf (waveNetRechannelWeights (array)) + macsOf (waveNetHeadWeights (array));
        work.products += 1 + array.headKernelSize;

        for (size_t l = 0; l < array.dilations.size(); ++l)
        {
            const auto blocks = waveNetLayerWeights (array, l);
            const bool twoHalves = array.gatingOf (l) != WaveNetGating::none;
            const bool fused = classic && capturekernels::findLayerFunction (array.channels, twoHalves, array.activationOf (l).kind) != nullptr;
            auto macs = macsOf (blocks.convolution) + macsOf (blocks.mixin);
            double products = blocks.convolution.taps + 1.0;
            for (const auto* block : { &blocks.layer1x1, &blocks.head1x1 })
                if (block->has_value())
                    macs += macsOf (**block), products += 1.0;
            for (const auto& film : blocks.films)
                if (film.has_value())
                    macs += macsOf (*film), products += 1.0;

            (fused ? work.fusedMacs : work.frameMacs) += macs;
            work.products += fused ? 0.0 : products;
            work.scalarActivations += fused ? 0.0 : blocks.convolution.rows;
        }
    }

    if (description.postHead.has_value())
    {
        int in = description.layerArrays.back().headSize;
        for (size_t i = 0; i < description.postHead->kernelSizes.size(); ++i)
        {
            const int out = i + 1 == description.postHead->kernelSizes.size() ? description.postHead->outChannels : description.postHead->channels;
            work.frameMacs += (double) paddedFrame (out) * in * description.postHead->kernelSizes[i];
            work.products += description.postHead->kernelSizes[i];
            work.scalarActivations += in;
            in = out;
        }
    }
}

} // namespace

CaptureWork captureModelWork (const CaptureDescription& description) noexcept
{
    CaptureWork work;
    switch (description.architecture)
    {
        case CaptureArchitecture::waveNet:
            addWaveNet (description, work);
            break;
        case CaptureArchitecture::lstm:
        {
            const auto& shape = description.lstm;
            const double rows = paddedFrame (4 * shape.hiddenSize);
            for (int l = 0; l < shape.numLayers; ++l)
                work.frameMacs += rows * ((l == 0 ? shape.inputSize : shape.hiddenSize) + shape.hiddenSize);
            work.products += shape.numLayers;
            break;
        }
        case CaptureArchitecture::linear:
            work.firMacs += description.linear.receptiveField;
            break;
        case CaptureArchitecture::convNet:
        {
            const auto& shape = description.convNet;
            const double rows = paddedFrame (shape.channels);
            for (size_t i = 0; i < shape.dilations.size(); ++i)
                work.frameMacs += rows * 2.0 * convNetBlockWeights (shape, i).inputs;
            work.frameMacs += 8.0 * shape.channels;
            if (shape.activation.kind != CaptureActivation::Kind::tanh)
                work.scalarActivations += (double) shape.channels * (double) shape.dilations.size();
            work.products += 2.0 * (double) shape.dilations.size() + 1.0;
            break;
        }
        case CaptureArchitecture::container:
        case CaptureArchitecture::sequence:
            break;
    }
    return work;
}
double estimatedNanosecondsPerSample (const CaptureDescription& description) noexcept
{
    if (description.architecture == CaptureArchitecture::container)
    {
        // Any size may be chosen to play: the dearest counts.
        double dearest = 0.0;
        for (const auto& size : description.submodels)
            dearest = std::max (dearest, estimatedNanosecondsPerSample (*size.description));
        return dearest;
    }

    double total = description.conditionModel != nullptr ? estimatedNanosecondsPerSample (*description.conditionModel) : 0.0;
    if (description.architecture == CaptureArchitecture::sequence)
    {
        for (const auto& model : description.chain)
            total += estimatedNanosecondsPerSample (*model);
        return total;
    }

    // Nanoseconds, fitted to the players' time on one core of an 8-core 2.1 GHz AMD EPYC (a virtual
    // machine), block 64, over shapes that reach every path (bench/CaptureCostBench.cpp). Measured
    // against this estimate with the wide vector unit: WaveNets of 16 and 32 channels in fused
    // layers 0.76 and 0.97 of it, of 64 channels or gated frame by frame 1.07 and 0.99; LSTMs 24x1
    // and 64x2 0.87 and 0.90; Linears of 2048 and 32768 taps 0.81 and 0.96; ConvNets of 16 and 48
    // channels 0.85 and 0.68. The baseline unit takes about twice as long on vector work: at most
    // 1.08 of twice the estimate.
    constexpr double fusedMac = 0.05, frameMac = 0.07, firMac = 0.046, scalarActivation = 10.5, product = 17.0, fixed = 30.0;
    const auto work = captureModelWork (description);
    const double wide = fixed + fusedMac * work.fusedMacs + frameMac * work.frameMacs + firMac * work.firMacs
                        + scalarActivation * work.scalarActivations + product * work.products;
    return total + (wideVectorsInUse() ? wide : 2.0 * wide);
}

double estimatedCoreShare (const CaptureDescription& description) noexcept
{
    const double rate = description.sampleRate > 0.0 ? description.sampleRate : 48000.0;
    return estimatedNanosecondsPerSample (description) * rate * 1.0e-9;
}

} // namespace suvel
