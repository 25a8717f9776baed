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
    kernel->numPartitions = std::max (0, (length - 1) / partitionSize);

    const FourierTransform transform (partitionOrder + 1);
    std::vector<std::complex<float>> block ((size_t) (2 * partitionSize));

    for (int c = 0; c < kernel->numChannels; ++c)
    {
        const float* taps = response.getReadPointer (c);
        auto& channel = kernel->channels[c];
        channel.reversedHead.assign ((size_t) partitionSize, 0.0f);

        for (int j = 0; j < std::min (length, partitionSize); ++j)
            channel.reversedHead[(size_t) (partitionSize - 1 - j)] = taps[j];

        channel.real.assign ((size_t) (kernel->numPartitions * binCount), 0.0f);
        channel.imaginary.assign (channel.real.size(), 0.0f);

        for (int p = 0; p < kernel->numPartitions; ++p)
        {
            std::fill (block.begin(), block.end(), std::complex<float>());
            const int start = (p + 1) * partitionSize;

            for (int j = 0; j < partitionSize && start + j < length; ++j)
                block[(size_t) j] = taps[start + j];

            transform.perform (block.data(), false);

            for (int k = 0; k < binCount; ++k)
            {
                channel.real[(size_t) (p * binCount + k)] = block[(size_t) k].real();
                channel.imaginary[(size_t) (p * binCount + k)] = block[(size_t) k].imag();
            }
        }
    }

    return kernel;
}

} // namespace suvel
