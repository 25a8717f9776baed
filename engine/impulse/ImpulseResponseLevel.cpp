/*
 * Turns a read response into the buffer the convolver plays: copied when its rate is the
 * session's, otherwise resampled channel by channel, then scaled by one gain so the channels' mean
 * sum of squares meets the reference for that rate.
 */
#include "engine/impulse/ImpulseResponseLevel.h"

#include "engine/dsp/SincResampler.h"

#include <cmath>

namespace suvel
{

juce::AudioBuffer<float> prepareImpulseResponse (const ImpulseResponse& response, double sessionRate)
{
    const int numChannels = response.samples.getNumChannels();
    const int length = response.samples.getNumSamples();
    juce::AudioBuffer<float> result;

    if (numChannels == 0 || length == 0)
        return result;

    if (response.sampleRate == sessionRate)
    {
        result.makeCopyOf (response.samples);
    }
    else
    {
        const SincResampler resampler (response.sampleRate, sessionRate);
        result.setSize (numChannels, resampler.outputLength (length));

        for (int c = 0; c < numChannels; ++c)
        {
            const auto resampled = resampler.process (response.samples.getReadPointer (c), length);
            // Copies only as many samples as both the resampled channel and the buffer hold.
            result.copyFrom (c, 0, resampled.data(), juce::jmin ((int) resampled.size(), result.getNumSamples()));
        }
    }

    double energy = 0.0;

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < result.getNumSamples(); ++i)
            energy += (double) result.getSample (c, i) * result.getSample (c, i);

    energy /= numChannels;

    // At 96 kHz the target is 0.5, so a mean energy of 2 gets gain sqrt (0.25) = 0.5; an all-zero
    // result is left unscaled.
    if (energy > 0.0)
        result.applyGain ((float) std::sqrt (impulseResponseReferenceEnergy * 48000.0 / sessionRate / energy));

    return result;
}

} // namespace suvel
