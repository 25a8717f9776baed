/*
 * Feeds a 440 Hz sine of amplitude 1 into ShimmerShifter one sample at a time, the same value on
 * both inputs, and checks that the left output carries mostly 880 Hz.
 */
#include "engine/dsp/ShimmerShifter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using suvel::ShimmerShifter;

constexpr double shimmerShifterRate = 48000.0;

/** Mean level of a tone over 10 ms frames: short enough to see through the 12.5 Hz splices. */
double toneLevel (const std::vector<float>& x, double frequency)
{
    constexpr size_t frame = 480;
    double sum = 0.0;
    size_t frames = 0;
    for (size_t start = 0; start + frame <= x.size(); start += frame, ++frames)
    {
        double re = 0, im = 0;
        for (size_t i = 0; i < frame; ++i)
        {
            re += x[start + i] * std::cos (2.0 * M_PI * frequency * (double) i / shimmerShifterRate);
            im += x[start + i] * std::sin (2.0 * M_PI * frequency * (double) i / shimmerShifterRate);
        }
        // 2|X|/N turns a frame's one-bin transform into the amplitude of a sine at that frequency,
        // so a full-scale tone measures 1.
        sum += 2.0 * std::sqrt (re * re + im * im) / (double) frame;
    }
    return sum / (double) frames;
}

TEST (ShimmerShifter, RaisesATuneByAnOctave)
{
    ShimmerShifter shimmer;
    shimmer.prepare (shimmerShifterRate);
    std::vector<float> out;
    for (int i = 0; i < 48000; ++i)
    {
        const float x = (float) std::sin (2.0 * M_PI * 440.0 * i / shimmerShifterRate);
        float l = 0, r = 0;
        shimmer.process (&x, &x, &l, &r, 1);
        // Only the 40000 samples after the first 8000 are measured, which is 83 whole frames.
        if (i >= 8000)
            out.push_back (l);
    }
    EXPECT_GT (toneLevel (out, 880.0), 0.5);
    EXPECT_LT (toneLevel (out, 440.0), 0.1);
}

} // namespace
