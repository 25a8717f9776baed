// Two-times up- and downsampling of one second of 48 kHz stereo, in slices of the argument's
// length: the framework's equiripple FIR oversampler as the amplifier configures it, and the
// polyphase half-band oversampler with the same filters.

#include "bench/GuitarSignal.h"
#include "engine/dsp/HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{

// Largest slice both oversamplers are prepared for; the 128 and 512 arguments stay within it, and
// the half-band benchmark's stack buffer holds 2 × maxSlice doubled samples.
constexpr int maxSlice = 512;

// Built once as a function-local static and shared by both benchmarks, outside any timed loop.
const std::vector<float>& input()
{
    static const auto signal = suvel::bench::makeGuitarSignal (48000.0, 1.0);
    return signal;
}

void frameworkOversampler2x (benchmark::State& state)
{
    const int slice = (int) state.range (0);
    // Two channels and one 2× stage (factor 1 means 2^1); the last two arguments select the
    // maximum-quality filter and integer latency.
    juce::dsp::Oversampling<float> oversampler (2, 1, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
    // Sizes the internal buffers for up to maxSlice input samples, so no slice may exceed it.
    oversampler.initProcessing (maxSlice);
    const auto& x = input();
    std::vector<float> left (x.size()), right (x.size());

    for (auto _ : state)
    {
        for (size_t start = 0; start < x.size(); start += (size_t) slice)
        {
            const auto n = std::min ((size_t) slice, x.size() - start);
            // The same mono input feeds both channels; the downsampled result lands in left and
            // right at the same offset, so the whole second is kept.
            const float* in[] = { x.data() + start, x.data() + start };
            oversampler.processSamplesUp (juce::dsp::AudioBlock<const float> (in, 2, n));
            float* out[] = { left.data() + start, right.data() + start };
            juce::dsp::AudioBlock<float> block (out, 2, n);
            oversampler.processSamplesDown (block);
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
}

void halfBandOversampler2x (benchmark::State& state)
{
    const int slice = (int) state.range (0);
    suvel::HalfBandOversampler oversampler;
    oversampler.prepare (2, maxSlice);
    const auto& x = input();
    std::vector<float> left (x.size()), right (x.size());
    // Holds one channel's doubled samples at a time, reused for the second channel because each
    // channel is upsampled and then immediately downsampled.
    float doubled[2 * maxSlice];

    for (auto _ : state)
    {
        for (size_t start = 0; start < x.size(); start += (size_t) slice)
        {
            const int n = (int) std::min ((size_t) slice, x.size() - start);
            float* out[] = { left.data() + start, right.data() + start };
            for (int c = 0; c < 2; ++c)
            {
                // The channel index selects that channel's filter state, so the two channels'
                // histories stay separate.
                oversampler.upsample (c, x.data() + start, doubled, n);
                oversampler.downsample (c, doubled, out[c], n);
            }
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

// At 128 the second divides into 375 slices exactly; at 512 the final slice has 384 samples.
BENCHMARK (frameworkOversampler2x)->Arg (128)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (halfBandOversampler2x)->Arg (128)->Arg (512)->Unit (benchmark::kMillisecond);
