// What a host waits for in setStateInformation when the project holds the dearest capture the
// reader accepts (a 64-channel WaveNet looking back about 140k samples), beside a project without
// one, and how long after the call the capture plays.
//   taskset -c 0 build-tests/bench/suvel_bench --benchmark_filter=captureRestore

#include "engine/capture/CaptureReader.h"
#include "plugin/SuvelProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace
{

/** The .nam text of that WaveNet, with small random weights, as many as the reader asks for. */
juce::String dearestCaptureText()
{
    auto root = juce::JSON::parse (R"({"version": "0.6.0", "sample_rate": 48000, "weights": [], "architecture": "WaveNet"})");
    root.getDynamicObject()->setProperty ("config", juce::JSON::parse (R"({"layers": [{"input_size": 1, "condition_size": 1,
        "head_size": 1, "channels": 64, "kernel_size": 3, "dilations": [1, 16, 256, 4096, 65536], "activation": "Tanh",
        "gated": false, "head_bias": true}], "head": null, "head_scale": 0.02})"));

    suvel::CaptureDescription description;
    juce::String status;
    suvel::readCaptureJson (root, description, status);
    const auto needed = status.fromFirstOccurrenceOf ("shape needs ", false, false).getLargeIntValue();

    std::mt19937 random (11);
    std::uniform_real_distribution<double> weight (-0.1, 0.1);
    juce::Array<juce::var> weights;
    for (juce::int64 i = 0; i < needed; ++i)
        weights.add (weight (random));
    root.getDynamicObject()->setProperty ("weights", weights);
    return juce::JSON::toString (root, true);
}

/** State blocks of one sound with and without that capture, made once. */
struct RestoreBlocks
{
    RestoreBlocks()
    {
        folder.createDirectory();
        const auto file = folder.getChildFile ("Dearest.nam");
        file.replaceWithText (dearestCaptureText());

        suvel::SuvelProcessor processor (folder.getChildFile ("library"), false);
        loaded = processor.getSound().loadCapture (file).loaded;
        processor.getStateInformation (withCapture);
        processor.getSound().clearCapture();
        processor.getStateInformation (withoutCapture);
    }

    ~RestoreBlocks() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("suvel-bench-", "", false);
    juce::MemoryBlock withCapture, withoutCapture;
    bool loaded = false;
};

RestoreBlocks& restoreBlocks()
{
    static RestoreBlocks blocks;
    return blocks;
}

/** A processor playing at 48 kHz, on a library of its own. */
struct RestoringProcessor
{
    RestoringProcessor() { processor.prepareToPlay (48000.0, 128); }
    ~RestoringProcessor() { library.deleteRecursively(); }

    juce::File library = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("suvel-bench-", "", false);
    suvel::SuvelProcessor processor { library, false };
};

/** The call alone: the worker is held, so that it takes no time from the call on a shared core. */
void captureRestoreCall (benchmark::State& state, bool withCapture)
{
    auto& blocks = restoreBlocks();
    if (! blocks.loaded)
    {
        state.SkipWithError ("the capture was not read");
        return;
    }

    RestoringProcessor restoring;
    restoring.processor.getAudioPath().getCaptureBuilder().hold (true);
    const auto& block = withCapture ? blocks.withCapture : blocks.withoutCapture;

    for (auto _ : state)
        restoring.processor.setStateInformation (block.getData(), (int) block.getSize());

    state.counters["blockBytes"] = (double) block.getSize();
}

/** The call, then the wait until the capture is built and handed to the engines (the next block
    crossfades to it): the worker is free. */
void captureRestoreUntilPlaying (benchmark::State& state)
{
    auto& blocks = restoreBlocks();
    if (! blocks.loaded)
    {
        state.SkipWithError ("the capture was not read");
        return;
    }

    RestoringProcessor restoring;
    double callSeconds = 0.0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        restoring.processor.setStateInformation (blocks.withCapture.getData(), (int) blocks.withCapture.getSize());
        callSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        restoring.processor.getSound().finishCapture();
    }

    state.counters["callMs"] = benchmark::Counter (callSeconds * 1000.0, benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE (captureRestoreCall, withoutCapture, false)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK_CAPTURE (captureRestoreCall, withDearestCapture, true)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (captureRestoreUntilPlaying)->Unit (benchmark::kMillisecond)->Iterations (3);

} // namespace
