#pragma once

// Signal generators and spectrum measurements shared by the DSP tests.

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace suvel::test
{

constexpr double twoPi = 6.283185307179586476925;

inline std::vector<float> makeSine (double frequency, double sampleRate, int length, float amplitude)
{
    std::vector<float> out ((size_t) length);

    for (int i = 0; i < length; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (twoPi * frequency * i / sampleRate);

    return out;
}

/** Power of one frequency over a stretch of a signal: a single DFT bin, exact when the stretch holds
    a whole number of periods. */
inline double tonePower (const float* x, int length, double frequency, double sampleRate)
{
    double re = 0.0, im = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const double phase = twoPi * frequency * i / sampleRate;
        re += x[i] * std::cos (phase);
        im -= x[i] * std::sin (phase);
    }

    return (re * re + im * im) / ((double) length * length);
}

/** Amplitude of a tone: the bin power of a sine of amplitude A is A^2 / 4. */
inline double toneAmplitude (const float* x, int length, double frequency, double sampleRate)
{
    return 2.0 * std::sqrt (tonePower (x, length, frequency, sampleRate));
}

/** Total harmonic distortion of a tone of a whole number of periods in the stretch, harmonics 2..10
    below Nyquist. */
inline double totalHarmonicDistortion (const float* x, int length, double frequency, double sampleRate)
{
    const double fundamental = tonePower (x, length, frequency, sampleRate);
    double harmonics = 0.0;

    for (int h = 2; h <= 10 && h * frequency < 0.5 * sampleRate; ++h)
        harmonics += tonePower (x, length, h * frequency, sampleRate);

    return std::sqrt (harmonics / fundamental);
}

/** Share of the energy of a Hann-windowed stretch of 2^order samples that lies away from the
    harmonics of fundamentalBin (and DC) and below lastBin: aliasing and noise. */
inline double offHarmonicShare (const float* x, int order, int fundamentalBin, int lastBin)
{
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> data ((size_t) size * 2, 0.0f);

    for (int i = 0; i < size; ++i)
        data[(size_t) i] = x[i] * (float) (0.5 - 0.5 * std::cos (twoPi * i / size));

    fft.performFrequencyOnlyForwardTransform (data.data());
    double total = 0.0, off = 0.0;

    for (int bin = 0; bin <= size / 2; ++bin)
    {
        const double power = (double) data[(size_t) bin] * data[(size_t) bin];
        total += power;
        bool nearHarmonic = false;

        for (int h = 0; h * fundamentalBin <= size / 2 + 3; ++h)
            nearHarmonic = nearHarmonic || std::abs (bin - h * fundamentalBin) <= 3;

        if (! nearHarmonic && bin <= lastBin)
            off += power;
    }

    return off / total;
}

} // namespace suvel::test
