// The whole chain with every effect on, through the processor's processBlock at 48 kHz stereo:
// CPU time per second of audio per oversampling factor and host block size, and the slowest
// single block while a preset-style change crossfades the engines and switches oversampling.

#include "bench/GuitarSignal.h"
#include "core/ParameterRegistry.h"
#include "core/SuvelProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace
{

constexpr double benchRate = 48000.0;

const std::vector<float>& guitarSecond()
{
    static const auto signal = suvel::bench::makeGuitarSignal (benchRate, 1.0);
    return signal;
}

/** Every effect switched on and doing work. */
const std::vector<std::pair<const char*, float>>& allEffectsOn()
{
    static const std::vector<std::pair<const char*, float>> values {
        { "gate.enabled", 1.0f },   { "amp.enabled", 1.0f },    { "amp.channel", 1.0f },
        { "amp.gain", 7.0f },       { "cab.enabled", 1.0f },    { "cab.room", 40.0f },
        { "chorus.enabled", 1.0f }, { "chorus.mix", 40.0f },    { "delay.enabled", 1.0f },
        { "delay.feedback", 45.0f },{ "delay.mix", 30.0f },     { "reverb.enabled", 1.0f },
        { "reverb.type", 2.0f },    { "reverb.mix", 30.0f },    { "reverb.decay", 4.0f },
        { "mod.enabled", 1.0f },    { "mod.tremDepth", 40.0f }, { "mod.motion", 50.0f },
        { "mod.shimmer", 40.0f },   { "output.limiter", 1.0f }, { "output.dither", 1.0f },
    };
    return values;
}

/** A processor on a private, empty library folder with no update checks; deletes the folder. */
struct BenchProcessor
{
    BenchProcessor (int oversampling, int blockSize)
    {
        library.createDirectory();
        processor = std::make_unique<SuvelProcessor> (library, false);
        for (const auto& [id, value] : allEffectsOn())
            processor->setParameterValue (suvel::indexOfParameter (id), value);
        processor->setParameterValue (suvel::indexOfParameter ("engine.oversampling"), (float) oversampling);
        processor->prepareToPlay (benchRate, blockSize);
        buffer.setSize (2, blockSize);
    }

    ~BenchProcessor()
    {
        processor->releaseResources();
        processor.reset();
        library.deleteRecursively();
    }

    /** Renders host block `index` of the looping guitar second; returns its wall time in seconds. */
    double renderBlock (size_t start, int n)
    {
        const auto& input = guitarSecond();
        buffer.setSize (2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, input[(start + (size_t) i) % input.size()]);

        const auto begin = std::chrono::steady_clock::now();
        processor->processBlock (buffer, midi);
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - begin).count();
    }

    /** A preset-style change: every value written between two generation steps. */
    void changeSound (int oversampling)
    {
        processor->parameterGeneration.fetch_add (1);
        processor->setParameterValue (suvel::indexOfParameter ("amp.gain"), 3.0f);
        processor->setParameterValue (suvel::indexOfParameter ("reverb.type"), 0.0f);
        processor->setParameterValue (suvel::indexOfParameter ("delay.division"), 5.0f);
        processor->setParameterValue (suvel::indexOfParameter ("engine.oversampling"), (float) oversampling);
        processor->parameterGeneration.fetch_add (1);
    }

    juce::File library = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getNonexistentChildFile ("suvel-bench-", "", false);
    std::unique_ptr<SuvelProcessor> processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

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

    state.SetLabel (std::to_string (1 << oversampling) + "x, block " + std::to_string (blockSize));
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
    state.SetLabel (std::to_string (1 << from) + "x to " + std::to_string (1 << to) + "x, block 128");
}

} // namespace

BENCHMARK (wholeChainSecond)
    ->ArgsProduct ({ { 0, 1, 2, 3 }, { 128 } })
    ->ArgsProduct ({ { 1, 3 }, { 32, 512 } })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (worstBlockDuringCrossfade)->Args ({ 1, 3 })->Args ({ 3, 1 })->Iterations (5)->Unit (benchmark::kMillisecond);
