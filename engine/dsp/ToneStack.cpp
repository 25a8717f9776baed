/*
 * Four StereoBiquad bands share one stored sample rate: prepare sets it and clears both channels,
 * and setControls designs all four bands from it on every call, so after a rate change it must
 * follow prepare. process runs the bands in series over one channel.
 */
#include "engine/dsp/ToneStack.h"

#include <algorithm>
#include <cstring>

namespace suvel
{

void ToneStack::prepare (double sampleRate) noexcept
{
    rate = sampleRate;
    reset();
}

void ToneStack::reset() noexcept
{
    for (auto& filter : filters)
        filter.reset();
}

void ToneStack::setControls (const Controls& c) noexcept
{
    filters[bass].design (biquadLowShelf, rate, 120.0, butterworthQ, c.bassDb);
    // The peak stays below the Nyquist frequency at low rates; 0.7 gives alpha = sin w / 1.4.
    filters[middle].design (biquadPeak, rate, std::min (750.0, 0.45 * rate), 0.7, c.middleDb);
    filters[treble].design (biquadHighShelf, rate, 3200.0, butterworthQ, c.trebleDb);
    filters[presence].design (biquadHighShelf, rate, 4500.0, butterworthQ, c.presenceDb);
}

// Each band filters the whole block before the next begins, in Band order; per sample this equals
// the four in series.
void ToneStack::process (int channel, float* samples, int n) noexcept
{
    for (auto& filter : filters)
        for (int i = 0; i < n; ++i)
            samples[i] = filter.process (channel, samples[i]);
}

void ToneStack::copyLeftToRight() noexcept
{
    for (auto& filter : filters)
        filter.state[1] = filter.state[0];
}

bool ToneStack::channelsMatch() const noexcept
{
    // memcmp compares bytes, so a state holding 0.0 on one channel and -0.0 on the other counts as
    // different.
    for (const auto& filter : filters)
        if (std::memcmp (&filter.state[0], &filter.state[1], sizeof filter.state[0]) != 0)
            return false;

    return true;
}

} // namespace suvel
