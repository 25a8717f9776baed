#pragma once

namespace suvel
{

/** Filter kinds understood by designBiquad. */
enum BiquadType
{
    biquadLowPass = 0,
    biquadHighPass = 1,
    biquadPeak = 2,
    biquadLowShelf = 3,
    biquadHighShelf = 4
};

/** The q of a second-order Butterworth response, as the filters of the chain use it. */
constexpr double butterworthQ = 0.7071;

/** Second-order section in transposed direct form II, run in double precision.
    Coefficients are already normalised by a0. Redesigning replaces only the coefficients,
    so a running filter can be redesigned every slice without a restart. */
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;

    float process (float x) noexcept
    {
        const double in = x;
        const double y = b0 * in + z1;
        z1 = b1 * in - a1 * y + z2;
        z2 = b2 * in - a2 * y;
        return (float) y;
    }

    void reset() noexcept { z1 = z2 = 0.0; }
};

/** Designs one of the BiquadType responses (audio EQ cookbook formulas).
    The frequency is clamped to 5 Hz .. 0.45 x sampleRate; q is ignored by the shelves
    (slope 1) and gainDb by the low- and high-pass. Leaves the filter state alone. */
void designBiquad (Biquad& filter, int type, double sampleRate, double frequency, double q, double gainDb) noexcept;

} // namespace suvel
