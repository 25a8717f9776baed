#include "engine/impulse/ImpulseKernel.h"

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
        // channels from one transform: powers of two, so exact, and paid once here.
        const float spectrumScale = 0.25f / (float) size;
        std::vector<std::complex<float>> block ((size_t) (2 * size));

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

                transform.perform (block.data(), false);

                for (int k = 0; k < bins; ++k)
                {
                    level.real[c][(size_t) (p * stride + k)] = block[(size_t) k].real() * spectrumScale;
                    level.imaginary[c][(size_t) (p * stride + k)] = block[(size_t) k].imag() * spectrumScale;
                }
            }
        }
    }

    return kernel;
}

} // namespace suvel
