/*
 * Checks the Biquad filter and designBiquad. A default filter passes samples through unchanged.
 * Each designed response is measured in dB against its intended gain, and out-of-range frequencies
 * are clamped. Redesigning mid-stream must not disturb the output, and silence or a loud Nyquist
 * input must give zero or finite output. measuredGainDb drives a filter with a sine, waits for it
 * to settle, and reads the amplitude by projection. designed wraps designBiquad into a filter for
 * that use.
 */
#include "engine/dsp/Biquad.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr double biquadPi = 3.14159265358979323846;

// Steady-state gain in dB of the filter at a frequency, measured by feeding a sine and
// projecting the settled output onto sine and cosine over whole periods.
double measuredGainDb (suvel::Biquad filter, double sampleRate, double frequency)
{
    // The filter arrives by value, so resetting and running it here leaves the caller's filter as
    // it was.
    filter.reset();
    // Half a second settles the transient, which is 24000 samples at 48 kHz.
    const int settle = (int) (sampleRate * 0.5);
    // At least 4 periods are measured. For 1000 Hz it is 250 periods, which comes to 12000
    // samples. For 5 Hz it is 4 periods, which comes to 38400 samples.
    const int periods = std::max (4, (int) (frequency * 0.25));
    const int count = (int) std::round (periods * sampleRate / frequency);
    double sinSum = 0.0, cosSum = 0.0, norm = 0.0;

    for (int n = 0; n < settle + count; ++n)
    {
        const double phase = 2.0 * biquadPi * frequency * n / sampleRate;
        const float y = filter.process ((float) std::sin (phase));
        if (n >= settle)
        {
            sinSum += y * std::sin (phase);
            cosSum += y * std::cos (phase);
            norm += std::sin (phase) * std::sin (phase);
        }
    }

    // For an output A·sin(φ + θ), the sine sum is about A·cosθ·N/2 and the cosine sum about
    // A·sinθ·N/2, while norm is about N/2. Their root-sum-square divided by norm is therefore A,
    // whatever the phase.
    return 20.0 * std::log10 (std::sqrt (sinSum * sinSum + cosSum * cosSum) / norm);
}

suvel::Biquad designed (int type, double rate, double frequency, double q, double gainDb)
{
    suvel::Biquad b;
    suvel::designBiquad (b, type, rate, frequency, q, gainDb);
    return b;
}

TEST (BiquadTest, IdentityByDefault)
{
    suvel::Biquad b;
    for (float x : { 0.5f, -1.0f, 0.25f, 0.0f })
        EXPECT_EQ (b.process (x), x);
}

struct GainCase
{
    int type;
    double frequency, q, gainDb;
    double probe;      // frequency at which the gain is measured
    // The Q = 1/√2 corners expect −3.0103 dB, which is 20·log10(1/√2). Q = 2 expects about +6.02
    // dB.
    double expectedDb;
};

TEST (BiquadTest, ResponsesHaveTheirDesignedGain)
{
    const double rate = 48000.0;
    const GainCase cases[] = {
        { suvel::biquadLowPass,   1000.0, 0.70710678, 0.0, 1000.0, -3.0103 },  // corner
        { suvel::biquadLowPass,   1000.0, 0.70710678, 0.0,   50.0,  0.0 },     // passband
        { suvel::biquadHighPass,   200.0, 0.70710678, 0.0,  200.0, -3.0103 },
        { suvel::biquadHighPass,   200.0, 0.70710678, 0.0, 8000.0,  0.0 },
        { suvel::biquadLowPass,   1000.0, 2.0,        0.0, 1000.0, 20.0 * std::log10 (2.0) }, // gain q at the corner
        { suvel::biquadPeak,      2000.0, 1.0,        6.0, 2000.0,  6.0 },     // gain at centre
        { suvel::biquadPeak,      2000.0, 1.0,      -12.0, 2000.0, -12.0 },
        { suvel::biquadPeak,      2000.0, 1.0,        6.0,   30.0,  0.0 },
        { suvel::biquadLowShelf,   300.0, 0.7,        9.0,   20.0,  9.0 },
        { suvel::biquadLowShelf,   300.0, 0.7,        9.0, 15000.0, 0.0 },
        { suvel::biquadHighShelf, 3000.0, 0.7,       -6.0, 20000.0, -6.0 },
        { suvel::biquadHighShelf, 3000.0, 0.7,       -6.0,   40.0,  0.0 },
    };

    // Each case must be within 0.1 dB of its expected gain.
    for (const auto& c : cases)
        EXPECT_NEAR (measuredGainDb (designed (c.type, rate, c.frequency, c.q, c.gainDb), rate, c.probe), c.expectedDb, 0.1)
            << "type " << c.type << " f " << c.frequency << " probe " << c.probe;
}

TEST (BiquadTest, FrequencyIsClampedToItsRange)
{
    const double rate = 48000.0;

    // Above 0.45 x rate the design lands on 0.45 x rate: its corner is -3 dB there.
    EXPECT_NEAR (measuredGainDb (designed (suvel::biquadLowPass, rate, 30000.0, 0.70710678, 0.0), rate, 0.45 * rate), -3.0103, 0.1);
    EXPECT_NEAR (measuredGainDb (designed (suvel::biquadLowPass, rate, 1.0e9, 0.70710678, 0.0), rate, 0.45 * rate), -3.0103, 0.1);

    // Below 5 Hz it lands on 5 Hz.
    EXPECT_NEAR (measuredGainDb (designed (suvel::biquadHighPass, rate, 0.5, 0.70710678, 0.0), rate, 5.0), -3.0103, 0.1);
    EXPECT_NEAR (measuredGainDb (designed (suvel::biquadHighPass, rate, -100.0, 0.70710678, 0.0), rate, 5.0), -3.0103, 0.1);
    // A NaN frequency is also designed at the 5 Hz floor.
    EXPECT_NEAR (measuredGainDb (designed (suvel::biquadHighPass, rate, std::nan (""), 0.70710678, 0.0), rate, 5.0), -3.0103, 0.1);
}

TEST (BiquadTest, RedesignKeepsTheRunningState)
{
    // Redesigning with the same response mid-stream must not restart the filter.
    suvel::Biquad steady = designed (suvel::biquadLowPass, 48000.0, 800.0, 0.7, 0.0);
    suvel::Biquad redesigned = steady;

    for (int n = 0; n < 300; ++n)
    {
        // A sine with a 0.5 kick every 17 samples keeps the filter state busy.
        const float x = (float) std::sin (0.05 * n) + ((n % 17) == 0 ? 0.5f : 0.0f);
        // Every 32 samples the copy is redesigned with identical parameters. Exact equality then
        // needs the state kept and the same coefficients produced.
        if (n % 32 == 0)
            suvel::designBiquad (redesigned, suvel::biquadLowPass, 48000.0, 800.0, 0.7, 0.0);
        ASSERT_EQ (steady.process (x), redesigned.process (x)) << n;
    }
}

TEST (BiquadTest, SilenceStaysSilentAndLoudInputStaysFinite)
{
    // A high-gain, narrow peak is chosen to stress the filter.
    auto b = designed (suvel::biquadPeak, 48000.0, 1000.0, 4.0, 12.0);
    // Zero input must give exactly zero output, with no offset or residue.
    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ (b.process (0.0f), 0.0f);

    // Alternating ±1 is a full-scale Nyquist tone, and 10000 samples of it must stay finite.
    for (int n = 0; n < 10000; ++n)
        ASSERT_TRUE (std::isfinite (b.process ((n & 1) ? 1.0f : -1.0f)));
}

} // namespace
