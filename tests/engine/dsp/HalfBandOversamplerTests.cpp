// The polyphase half-band oversampler against the framework's two-times equiripple FIR
// oversampler, configured as the amplifier configures it.

#include "WhiteNoise.h"
#include "engine/dsp/HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Both oversamplers are prepared for this many samples, and the stack buffers in `run` are sized
// by it, so no block passed to `run` may be longer.
constexpr int halfBandOversamplerMaxBlock = 512;
constexpr float halfBandOversamplerTolerance = 1.0e-6f; // float rounding on signals of about unit size

/** Both oversamplers side by side on the same stereo input; the doubled-rate signal is shaped by
    a tanh between up and down, so the downsamplers see more than the upsamplers made. */
struct HalfBandOversamplerSideBySide
{
    // Both sides are prepared for the same maximum block; ours is given two channels to match the
    // reference's stereo.
    HalfBandOversamplerSideBySide()
    {
        reference.initProcessing (halfBandOversamplerMaxBlock);
        ours.prepare (2, halfBandOversamplerMaxBlock);
    }

    /** Runs one block of n samples through both and compares every output. */
    void run (const float* left, const float* right, int n)
    {
        const float* inputs[] = { left, right };
        // The reference upsamples both channels at once into a block of its own, holding 2n
        // samples per channel.
        auto up = reference.processSamplesUp (juce::dsp::AudioBlock<const float> (inputs, 2, (size_t) n));
        ASSERT_EQ ((int) up.getNumSamples(), 2 * n);

        for (int c = 0; c < 2; ++c)
        {
            // Ours works one channel at a time into `doubled`, and every doubled-rate sample must
            // match the reference's.
            ours.upsample (c, inputs[c], doubled[c], n);
            for (int j = 0; j < 2 * n; ++j)
                ASSERT_NEAR (doubled[c][j], up.getSample (c, j), halfBandOversamplerTolerance) << "upsampled channel " << c << " sample " << j;

            for (int j = 0; j < 2 * n; ++j)
            {
                // The tanh adds harmonics above the original band, and writing the shaped values
                // back into the reference's block makes both downsamplers filter identical data.
                doubled[c][j] = std::tanh (3.0f * doubled[c][j]);
                up.setSample (c, j, doubled[c][j]);
            }
        }

        // Sized by the maximum block, so it holds any n the tests pass.
        float referenceOut[2][halfBandOversamplerMaxBlock];
        float* outputs[] = { referenceOut[0], referenceOut[1] };
        juce::dsp::AudioBlock<float> down (outputs, 2, (size_t) n);
        reference.processSamplesDown (down);

        for (int c = 0; c < 2; ++c)
        {
            float out[halfBandOversamplerMaxBlock];
            ours.downsample (c, doubled[c], out, n);
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR (out[i], referenceOut[c][i], halfBandOversamplerTolerance) << "downsampled channel " << c << " sample " << i;
        }
    }

    void reset()
    {
        reference.reset();
        ours.reset();
    }

    // Two channels, a factor of 1 (one stage of two times), the equiripple half-band FIR, maximum
    // quality and integer latency.
    juce::dsp::Oversampling<float> reference { 2, 1, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true };
    suvel::HalfBandOversampler ours;
    // Holds 2n doubled-rate samples per channel, zeroed before first use.
    float doubled[2][2 * halfBandOversamplerMaxBlock] {};
};

} // namespace

TEST (HalfBandOversampler, HasTheFrameworksLatency)
{
    HalfBandOversamplerSideBySide pair;
    // Our latency is a double; the reference reports whole samples at the base rate.
    EXPECT_DOUBLE_EQ (pair.ours.getLatency(), (double) pair.reference.getLatencyInSamples());
}

TEST (HalfBandOversampler, MatchesTheFrameworkOnNoiseInBlocksOfAnySize)
{
    HalfBandOversamplerSideBySide pair;
    const auto left = suvel::test::whiteNoise (48000, 0.9f, 11);
    const auto right = suvel::test::whiteNoise (48000, 0.9f, 12);
    // Cycled block sizes, including 1 and odd lengths, so the filter state must carry across every
    // kind of block boundary.
    const int sizes[] = { 1, 7, 128, 512, 3, 64, 511, 2, 300, 37 };

    size_t start = 0;
    // Stops once fewer than a full maximum block remains, so any size from the table still fits in
    // the input.
    for (int block = 0; start + halfBandOversamplerMaxBlock <= left.size(); ++block)
    {
        const int n = sizes[block % 10];

        // Halfway through, both start again from silence.
        if (block == 60)
            pair.reset();

        pair.run (left.data() + start, right.data() + start, n);
        // An ASSERT inside `run` only leaves `run`, so the test stops here after the first
        // mismatch.
        if (HasFatalFailure())
            return;

        start += (size_t) n;
    }
}

TEST (HalfBandOversampler, PassesALowToneThroughUpAndDownDelayedByItsLatency)
{
    suvel::HalfBandOversampler oversampler;
    oversampler.prepare (1, 256);
    const int latency = (int) oversampler.getLatency();
    // Holds only if the latency is a whole number of samples, which the index shift at the end
    // needs.
    ASSERT_EQ ((double) latency, oversampler.getLatency());

    // A 1 kHz tone at 48 kHz lies far below the half-band cutoff, so it passes with only the
    // delay.
    const auto tone = [] (int i) { return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0); };
    std::vector<float> input (4096), output (4096);
    for (int i = 0; i < 4096; ++i)
        input[(size_t) i] = tone (i);

    float doubled[512];
    for (int start = 0; start < 4096; start += 256)
    {
        oversampler.upsample (0, input.data() + start, doubled, 256);
        oversampler.downsample (0, doubled, output.data() + start, 256);
    }

    // The first 1024 samples are skipped while the filters fill; after that each output equals the
    // input from `latency` samples earlier.
    for (int i = 1024; i < 4096; ++i)
        ASSERT_NEAR (output[(size_t) i], tone (i - latency), 1.0e-3f) << "sample " << i;
}
