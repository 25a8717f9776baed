// The offline resampler: pass band flatness, what folds back or images, and timing, measured on
// sines between the common rates.

#include "engine/dsp/SincResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// Two pi, used by both the sine generator and the fit so that their phases line up exactly.
constexpr double twoPi = 6.283185307179586476925;

// Samples of 0.5·sin at the given rate, starting at the given phase. The amplitude of 0.5 is the
// reference that every gain and residual below is measured against.
std::vector<float> sine (double frequency, double rate, int length, double phase = 0.0)
{
    std::vector<float> out ((size_t) length);
    for (int i = 0; i < length; ++i)
        out[(size_t) i] = (float) (0.5 * std::sin (twoPi * frequency * i / rate + phase));
    return out;
}

/** A least-squares fit of a sine of the frequency to the middle of a signal (its ends are
    where the resampler meets the silence beyond the input): its amplitude and the RMS of what
    the fit leaves. */
struct SineFit
{
    double amplitude = 0.0, residual = 0.0;
};

SineFit fitSine (const std::vector<float>& y, double frequency, double rate)
{
    // Only the middle half is fitted. For a 12000-sample output that is indices 3000 to 8999.
    const int begin = (int) y.size() / 4, end = 3 * (int) y.size() / 4;
    // These sums form the 2×2 normal equations for y ≈ a·cos + b·sin over the window.
    double cc = 0.0, ss = 0.0, cs = 0.0, yc = 0.0, ys = 0.0;

    for (int i = begin; i < end; ++i)
    {
        const double c = std::cos (twoPi * frequency * i / rate), s = std::sin (twoPi * frequency * i / rate);
        cc += c * c; ss += s * s; cs += c * s;
        yc += y[(size_t) i] * c; ys += y[(size_t) i] * s;
    }

    // Cramer's rule on the normal equations. At a frequency of 0, sin is 0 everywhere, so ss and
    // cs vanish and det is 0.
    const double det = cc * ss - cs * cs;
    const double a = (yc * ss - ys * cs) / det, b = (ys * cc - yc * cs) / det;
    double left = 0.0;

    for (int i = begin; i < end; ++i)
    {
        const double e = y[(size_t) i] - a * std::cos (twoPi * frequency * i / rate) - b * std::sin (twoPi * frequency * i / rate);
        left += e * e;
    }

    // a·cos + b·sin is a sine of amplitude hypot(a, b). What the fit leaves is reported as an RMS
    // over the window.
    return { std::hypot (a, b), std::sqrt (left / (end - begin)) };
}

// Amplitude ratio in dB: for example, 0.5 gives about −6.02 and 1e-5 gives −100.
double decibels (double ratio) { return 20.0 * std::log10 (ratio); }

struct RatePair
{
    double from, to;
};

const RatePair ratePairs[] = { { 48000, 44100 }, { 44100, 48000 }, { 96000, 44100 }, { 44100, 96000 },
                               { 88200, 48000 }, { 48000, 192000 }, { 192000, 48000 },
                               { 44100, 47999 }, { 48000.5, 44100 } }; // ratios without few phases

// Rates are cast to int, so 48000.5 is named "48000".
std::string pairName (const RatePair& pair)
{
    return std::to_string ((int) pair.from) + " to " + std::to_string ((int) pair.to);
}

} // namespace

TEST (SincResampler, PassBandIsFlatTo20kHzWithNothingElseInTheOutput)
{
    for (const auto& pair : ratePairs)
    {
        SCOPED_TRACE (pairName (pair));
        const suvel::SincResampler resampler (pair.from, pair.to);
        // lowest starts at 0 dB rather than far above, so it can never exceed 0. highest and
        // loudestOther start far below any level that can be measured.
        double lowest = 0.0, highest = -1000.0, loudestOther = -1000.0;

        for (double frequency : { 40.0, 100.0, 1000.0, 5000.0, 10000.0, 15000.0, 18000.0, 19000.0, 20000.0 })
        {
            // A quarter second of input, for example 12000 samples at 48000 Hz. The same tone is
            // fitted afterwards at the output rate, since its frequency in Hz does not change.
            const auto input = sine (frequency, pair.from, (int) pair.from / 4, 0.3);
            const auto output = resampler.process (input.data(), (int) input.size());
            const auto fit = fitSine (output, frequency, pair.to);
            const double gain = decibels (fit.amplitude / 0.5);

            lowest = std::min (lowest, gain);
            highest = std::max (highest, gain);
            // The residual is compared with the RMS of the 0.5 sine, 0.5/√2 ≈ 0.354. −90 dB
            // therefore means a residual below about 1.1e-5.
            loudestOther = std::max (loudestOther, decibels (fit.residual / (0.5 / std::sqrt (2.0))));
        }

        EXPECT_LT (highest - lowest, 0.1);
        EXPECT_NEAR (lowest, 0.0, 0.05);
        EXPECT_NEAR (highest, 0.0, 0.05);
        EXPECT_LT (loudestOther, -90.0) << "images or distortion beside the tone";
    }
}

TEST (SincResampler, WhatLiesAboveTheLowerNyquistDoesNotFoldBack)
{
    struct Case { double from, to, frequency; };
    // Each tone lies above half the output rate and below half the input rate. For example, 22100
    // Hz is above 22050 Hz, the Nyquist of 44100.
    for (const auto& c : { Case { 48000, 44100, 22100 }, Case { 48000, 44100, 23500 }, Case { 96000, 44100, 30000 },
                           Case { 96000, 48000, 24100 }, Case { 192000, 44100, 60000 } })
    {
        SCOPED_TRACE (std::to_string (c.frequency) + " Hz from " + std::to_string ((int) c.from));
        const suvel::SincResampler resampler (c.from, c.to);
        const auto input = sine (c.frequency, c.from, (int) c.from / 4);
        const auto output = resampler.process (input.data(), (int) input.size());

        double power = 0.0;
        // Power of the middle half of the output. It is divided by output.size()/2, which is about
        // the number of samples summed.
        for (size_t i = output.size() / 4; i < 3 * output.size() / 4; ++i)
            power += (double) output[i] * output[i];

        const double rms = std::sqrt (power / (double) (output.size() / 2));
        EXPECT_LT (decibels (rms / (0.5 / std::sqrt (2.0))), -90.0);
    }
}

TEST (SincResampler, KeepsTheDurationAndTheTiming)
{
    const suvel::SincResampler down (48000, 44100);
    // outputLength scales by to/from. 48000 samples at 48000→44100 give 44100, and a single sample
    // still gives 1.
    EXPECT_EQ (down.outputLength (48000), 44100);
    EXPECT_EQ (down.outputLength (1), 1);
    EXPECT_EQ (suvel::SincResampler (44100, 96000).outputLength (44100), 96000);

    // A click in the middle of the input comes out at the same time, not delayed, and symmetric.
    std::vector<float> input (4800, 0.0f);
    // The click sits at input index 2400. At twice the rate, the same moment is output index 4800.
    input[2400] = 1.0f;
    const suvel::SincResampler up (48000, 96000);
    const auto output = up.process (input.data(), (int) input.size());
    const auto peak = std::max_element (output.begin(), output.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    EXPECT_EQ (peak - output.begin(), 4800);
    // Equal neighbours within 1e-6 on each side, out to 199 samples, show a response that is
    // symmetric about the click.
    for (int k = 1; k < 200; ++k)
        EXPECT_NEAR (output[(size_t) (4800 - k)], output[(size_t) (4800 + k)], 1.0e-6f) << k;
}

TEST (SincResampler, SameRateLeavesTheInputAsItIs)
{
    // At equal rates the output must equal the input exactly, so EXPECT_EQ is used, not a
    // tolerance.
    const suvel::SincResampler same (48000, 48000);
    auto input = sine (997.0, 48000, 1000);
    input[500] = 1.0f; // a click keeps its full height: nothing filters it
    const auto output = same.process (input.data(), (int) input.size());
    ASSERT_EQ (output.size(), input.size());
    for (size_t i = 0; i < input.size(); ++i)
        EXPECT_EQ (output[i], input[i]);
}
