#pragma once

#include "engine/impulse/ImpulseResponseReader.h"

namespace suvel
{

/** The energy every response is brought to, as the sum of its squared samples at 48 kHz. */
constexpr double impulseResponseReferenceEnergy = 1.0;

/** A response as the convolver plays it at `sessionRate`: resampled with SincResampler when its
    rate differs, then normalised to equal energy.

    The rule: one gain for all channels, so that the mean over the channels of the sum of squared
    samples equals impulseResponseReferenceEnergy * 48000 / sessionRate. The sum of squares is the
    response's power gain for white noise; the same response sampled at twice the rate has twice
    as many samples of about half the energy each at equal loudness, hence the rate's share. So any
    two responses pass a broad signal at the same power, and switching them keeps the loudness.
    Allocates: off the audio thread. */
juce::AudioBuffer<float> prepareImpulseResponse (const ImpulseResponse& response, double sessionRate);

} // namespace suvel
