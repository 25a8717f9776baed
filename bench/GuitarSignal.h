/*
 * Builds a deterministic mono test signal of plucked notes separated by rests. Each note cycles
 * through eight pitches and sums eight harmonics that decay faster as they rise, plus a brief
 * noise burst from a fixed-seed linear congruential generator. A rest of 0.25 s follows every
 * third note.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace suvel::bench
{

/** A guitar-like test signal: plucked notes (decaying harmonic tones with a short noisy
    attack) separated by silences, deterministic. */
inline std::vector<float> makeGuitarSignal (double sampleRate, double seconds)
{
    constexpr double pi = 3.14159265358979323846;
    const int length = (int) (sampleRate * seconds);
    std::vector<float> x ((size_t) length, 0.0f);

    const double notes[] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63, 220.0, 164.81 };
    uint32_t noise = 12345u;
    int position = 0;

    for (int note = 0; position < length; ++note)
    {
        const double f = notes[note % 8];
        // Lengths cycle from 0.4 to 0.8 s; note 3 lasts 0.7 s, which is 33600 samples at 48 kHz.
        const int noteLength = (int) (sampleRate * (0.4 + 0.1 * (note % 5)));
        const int silence = (note % 3 == 2) ? (int) (sampleRate * 0.25) : 0;

        // Stops at the buffer's end, so the last note may be cut short.
        for (int n = 0; n < noteLength && position + n < length; ++n)
        {
            const double t = n / sampleRate;
            double v = 0.0;
            for (int h = 1; h <= 8; ++h)
                v += std::sin (2.0 * pi * f * h * t) * std::exp (-t * (2.0 + 1.5 * h)) / h;

            noise = noise * 1664525u + 1013904223u;
            // The top 24 bits divided by 2^24 give a value in [0, 1), centred to ±0.5 and faded
            // out quickly.
            const double attack = ((double) (noise >> 8) / 16777216.0 - 0.5) * std::exp (-t * 400.0);
            x[(size_t) (position + n)] = (float) (0.35 * v + 0.2 * attack);
        }

        position += noteLength + silence;
    }

    return x;
}

} // namespace suvel::bench
