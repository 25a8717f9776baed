// The command-line renderer's pipeline on one core: ten seconds of the guitar signal and a fixed
// second of tail through the whole chain (every effect on) in host blocks of 128, as suvel-render
// renders a file, and the resampler that converts an input's rate. x_real_time is seconds of
// audio per second of CPU.

#include "bench/BenchProcessor.h"
#include "core/offline/OfflineRender.h"
#include "engine/dsp/SincResampler.h"

#include <benchmark/benchmark.h>

namespace
{

using suvel::bench::benchRate;

constexpr double inputSeconds = 10.0;

juce::AudioBuffer<float> guitarInput()
{
    juce::AudioBuffer<float> input (2, (int) (benchRate * inputSeconds));
    for (int c = 0; c < 2; ++c)
        suvel::bench::copyLooped (0, input.getNumSamples(), input.getWritePointer (c));
    return input;
}

void offlineRenderWholeChain (benchmark::State& state)
{
    const int oversampling = (int) state.range (0);
    const auto input = guitarInput();
    suvel::OfflineRenderSettings settings;
    settings.fixedTailSeconds = 1.0;
    double audioSeconds = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto bench = std::make_unique<suvel::bench::BenchProcessor> (oversampling, 128);
        state.ResumeTiming();

        const auto output = suvel::renderOffline (*bench->processor, input, benchRate, settings);
        benchmark::DoNotOptimize (output.getReadPointer (0));
        audioSeconds += output.getNumSamples() / benchRate;

        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }

    state.counters["x_real_time"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.SetLabel (suvel::bench::factorLabel (oversampling) + ", block 128, 10 s + 1 s tail");
}

void resampleForRender (benchmark::State& state)
{
    const double from = (double) state.range (0), to = (double) state.range (1);
    const auto input = guitarInput();
    double audioSeconds = 0.0;

    for (auto _ : state)
    {
        const suvel::SincResampler resampler (from, to);
        for (int c = 0; c < 2; ++c)
        {
            const auto output = resampler.process (input.getReadPointer (c), input.getNumSamples());
            benchmark::DoNotOptimize (output.data());
        }
        audioSeconds += input.getNumSamples() / from;
    }

    state.counters["x_real_time"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.SetLabel ("stereo, " + std::to_string ((int) from) + " to " + std::to_string ((int) to) + " Hz");
}

} // namespace

BENCHMARK (offlineRenderWholeChain)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (resampleForRender)->Args ({ 44100, 48000 })->Args ({ 96000, 48000 })->Unit (benchmark::kMillisecond);
