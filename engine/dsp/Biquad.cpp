/*
 * Turns a filter kind, frequency, q and gain into the five coefficients Biquad::process runs on.
 * It clamps the request, takes the cookbook formulas for the chosen kind, and divides by a0, so
 * callers can redesign a running filter without touching its state.
 */
#include "engine/dsp/Biquad.h"

#include "engine/dsp/MathConstants.h"

#include <cmath>

namespace suvel
{

void designBiquad (Biquad& filter, int type, double sampleRate, double frequency, double q, double gainDb) noexcept
{
    // NaN-safe clamps: a non-finite request lands on a bound instead of poisoning the state.
    double f = frequency;
    // Written as a negated test so that a NaN, which fails every comparison, also takes the lower
    // bound.
    if (! (f >= 5.0))
        f = 5.0;
    // At 48000 Hz the ceiling is 21600 Hz.
    if (f > 0.45 * sampleRate)
        f = 0.45 * sampleRate;

    // A zero or negative q would divide by zero; no caller means it, so keep the filter defined.
    const double safeQ = q > 1.0e-3 ? q : 1.0e-3;

    // Radians per sample: 1000 Hz at 48000 Hz gives about 0.131.
    const double w = twoPi * f / sampleRate;
    const double c = std::cos (w);
    const double s = std::sin (w);
    const double alpha = s / (2.0 * safeQ);
    // A is the square root of the linear gain: +6 dB gives about 1.41.
    const double A = std::pow (10.0, gainDb / 40.0);
    // The shelves' 2 sqrt(A) alpha at slope 1, where alpha is s / sqrt(2), so it never depends on
    // q.
    const double beta = 2.0 * std::sqrt (A) * s / std::sqrt (2.0);

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;

    switch (type)
    {
        case biquadLowPass:
            b0 = (1.0 - c) * 0.5; b1 = 1.0 - c; b2 = (1.0 - c) * 0.5;
            a0 = 1.0 + alpha; a1 = -2.0 * c; a2 = 1.0 - alpha;
            break;

        case biquadHighPass:
            b0 = (1.0 + c) * 0.5; b1 = -(1.0 + c); b2 = (1.0 + c) * 0.5;
            a0 = 1.0 + alpha; a1 = -2.0 * c; a2 = 1.0 - alpha;
            break;

        case biquadPeak:
            b0 = 1.0 + alpha * A; b1 = -2.0 * c; b2 = 1.0 - alpha * A;
            a0 = 1.0 + alpha / A; a1 = -2.0 * c; a2 = 1.0 - alpha / A;
            break;

        case biquadLowShelf:
            b0 = A * ((A + 1.0) - (A - 1.0) * c + beta);
            b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
            b2 = A * ((A + 1.0) - (A - 1.0) * c - beta);
            a0 = (A + 1.0) + (A - 1.0) * c + beta;
            a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
            a2 = (A + 1.0) + (A - 1.0) * c - beta;
            break;

        case biquadHighShelf:
            b0 = A * ((A + 1.0) + (A - 1.0) * c + beta);
            b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
            b2 = A * ((A + 1.0) + (A - 1.0) * c - beta);
            a0 = (A + 1.0) - (A - 1.0) * c + beta;
            a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
            a2 = (A + 1.0) - (A - 1.0) * c - beta;
            break;

        default:
            break; // unknown kinds design the identity
    }

    // Dividing by a0 leaves a0 at 1, which process assumes. The default case keeps a0 at 1, so an
    // unknown kind passes input through unchanged.
    filter.b0 = b0 / a0;
    filter.b1 = b1 / a0;
    filter.b2 = b2 / a0;
    filter.a1 = a1 / a0;
    filter.a2 = a2 / a0;
}

} // namespace suvel
