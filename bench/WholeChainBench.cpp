// The whole chain with every effect on, through the processor's processBlock at 48 kHz stereo:
// CPU time per second of audio per oversampling factor and host block size, and the slowest
// single block while a preset-style change crossfades the engines and switches oversampling.

#include "bench/BenchProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace
{

using suvel::bench::BenchProcessor;
using suvel::bench::benchRate;
using suvel::bench::guitarSecond;

// Each iteration renders one second of audio; the reported CPU time is per second of audio.
void wholeChainSecond (benchmark::State& state)
{
    const int oversampling = (int) state.range (0);
    const int blockSize = (int) state.range (1);
    BenchProcessor bench (oversampling, blockSize);
    const auto length = guitarSecond().size();

    for (auto _ : state)
    {
        for (size_t start = 0; start < length; start += (size_t) blockSize)
            bench.renderBlock (start, (int) std::min ((size_t) blockSize, length - start));
        benchmark::DoNotOptimize (bench.buffer.getReadPointer (0));
    }

    state.SetLabel (suvel::bench::factorLabel (oversampling) + ", block " + std::to_string (blockSize));
}

// The same chain with "Custom IR" playing a 200 ms stereo response in each microphone slot, against
// wholeChainSecond at the same oversampling and block size.
void wholeChainWithImpulsesSecond (benchmark::State& state)
{
    const int oversampling = (int) state.range (0);
    const int blockSize = (int) state.range (1);
    BenchProcessor bench (oversampling, blockSize);

    for (int slot = 0; slot < 2; ++slot)
    {
        auto response = std::make_shared<suvel::SlotResponse>();
        response->response.sampleRate = benchRate;
        response->response.samples.setSize (2, (int) (0.2 * benchRate));
        std::mt19937 random ((unsigned) slot + 1);
        std::normal_distribution<float> noise;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < response->response.samples.getNumSamples(); ++i)
                response->response.samples.setSample (c, i, 0.05f * noise (random) * (float) std::exp (-i / 2000.0));

        bench.processor->getSound().setImpulseResponse (slot, std::move (response));
    }

    bench.processor->getSound().setParameterValue (suvel::ParameterIndex::cabModel, 3.0f);
    bench.processor->prepareToPlay (benchRate, blockSize);
    const auto length = guitarSecond().size();

    for (auto _ : state)
    {
        for (size_t start = 0; start < length; start += (size_t) blockSize)
            bench.renderBlock (start, (int) std::min ((size_t) blockSize, length - start));
        benchmark::DoNotOptimize (bench.buffer.getReadPointer (0));
    }

    state.SetLabel (suvel::bench::factorLabel (oversampling) + ", block " + std::to_string (blockSize) + ", two 200 ms stereo IRs");
}

// Half a second settled, then the sound changes (engine crossfade) together with an
// oversampling switch; reports the slowest block of the following half second against the
// block's real-time budget.
void worstBlockDuringCrossfade (benchmark::State& state)
{
    const int from = (int) state.range (0);
    const int to = (int) state.range (1);
    constexpr int blockSize = 128;
    const auto half = (size_t) benchRate / 2;
    double worst = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto bench = std::make_unique<BenchProcessor> (from, blockSize);
        for (size_t start = 0; start < half; start += blockSize)
            bench->renderBlock (start, blockSize);
        bench->changeSound (to);
        state.ResumeTiming();

        for (size_t start = half; start < 2 * half; start += blockSize)
            worst = std::max (worst, bench->renderBlock (start, blockSize));

        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }

    state.counters["worst_block_us"] = worst * 1.0e6;
    state.counters["budget_us"] = blockSize / benchRate * 1.0e6;
    state.SetLabel (suvel::bench::factorLabel (from) + " to " + suvel::bench::factorLabel (to) + ", block 128");
}

} // namespace

BENCHMARK (wholeChainSecond)
    ->ArgsProduct ({ { 0, 1, 2, 3 }, { 128 } })
    ->ArgsProduct ({ { 1, 3 }, { 32, 512 } })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (wholeChainWithImpulsesSecond)->ArgsProduct ({ { 0, 1 }, { 128 } })->Unit (benchmark::kMillisecond);
BENCHMARK (worstBlockDuringCrossfade)->Args ({ 1, 3 })->Args ({ 3, 1 })->Iterations (5)->Unit (benchmark::kMillisecond);
