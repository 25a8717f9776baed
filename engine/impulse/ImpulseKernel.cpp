#include "engine/impulse/ImpulseKernel.h"

#include "engine/dsp/ConvolutionKernels.h"
#include "engine/dsp/FourierTransform.h"

#include <algorithm>
#include <complex>

namespace suvel
{

std::unique_ptr<ImpulseKernel> ImpulseKernel::make (const juce::AudioBuffer<float>& response)
{
    auto kernel = std::make_unique<ImpulseKernel>();
    const int length = response.getNumSamples();
    kernel->numChannels = length > 0 ? std::min (2, response.getNumChannels()) : 0;

    for (int c = 0; c < kernel->numChannels; ++c)
    {
        const float* taps = response.getReadPointer (c);
        kernel->reversedHead[c].assign ((size_t) headSize, 0.0f);

        for (int j = 0; j < std::min (length, headSize); ++j)
            kernel->reversedHead[c][(size_t) (headSize - 1 - j)] = taps[j];
    }

    for (int l = 0; l < numLevels; ++l)
    {
        const int size = 1 << levelOrders[l];
        const int bins = size + 1, stride = spectrumStride (size);
        const int end = l + 1 < numLevels ? std::min (length, 1 << levelOrders[l + 1]) : length;
        auto& level = kernel->levels[l];
        level.numPartitions = std::max (0, (end - size + size - 1) / size);

        const FourierTransform transform (levelOrders[l] + 1);
        // The inverse transform's 1 / (2 size), and the half that parts the convolver's two
        // channels from one transform: powers of two, so exact, and paid once here. The split
        // below doubles a lone real signal's spectrum, so half as much again.
        const float spectrumScale = 0.125f / (float) size;
        std::vector<std::complex<float>> block ((size_t) (2 * size));
        std::vector<float> spectrum ((size_t) (4 * bins));

        for (int c = 0; c < kernel->numChannels; ++c)
        {
            const float* taps = response.getReadPointer (c);
            level.real[c].assign ((size_t) (level.numPartitions * stride), 0.0f);
            level.imaginary[c].assign (level.real[c].size(), 0.0f);

            for (int p = 0; p < level.numPartitions; ++p)
            {
                std::fill (block.begin(), block.end(), std::complex<float>());
                const int start = (p + 1) * size;

                for (int j = 0; j < size && start + j < end; ++j)
                    block[(size_t) j] = taps[start + j];

                // Through the convolver's own transform and split, so that the bins come in the
                // order its input's do.
                transform.forwardToBitReversed (block.data());
                float* parts = spectrum.data();
                convolutionkernels::scalar::splitPackedSpectrum (reinterpret_cast<const float*> (block.data()), size, parts,
                                                                 parts + bins, parts + 2 * bins, parts + 3 * bins);

                for (int k = 0; k < bins; ++k)
                {
                    level.real[c][(size_t) (p * stride + k)] = parts[k] * spectrumScale;
                    level.imaginary[c][(size_t) (p * stride + k)] = parts[bins + k] * spectrumScale;
                }
            }
        }
    }

    return kernel;
}

} // namespace suvel
