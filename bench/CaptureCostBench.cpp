// The capture players' time against the cost estimate, over shapes that reach each player's
// paths: the figures the estimate's coefficients are fitted to.

#include "GuitarSignal.h"
#include "engine/capture/CaptureCost.h"
#include "engine/capture/CaptureModelFactory.h"
#include "engine/capture/CaptureReader.h"
#include "engine/dsp/VectorPath.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{

/** A capture of the config's shape with small random weights, as many as the reader asks for. */
suvel::CaptureDescription costShape (const juce::String& architecture, const juce::String& config)
{
    // The reader is run once with no weights to learn how many the shape wants: the number after
    // "shape needs " in its status is taken as the count, and the loop below fills exactly that
    // many before the second read.
    auto root = juce::JSON::parse (R"({"version": "0.6.0", "sample_rate": 48000, "weights": []})");
    root.getDynamicObject()->setProperty ("architecture", architecture);
    root.getDynamicObject()->setProperty ("config", juce::JSON::parse (config));

    suvel::CaptureDescription description;
    juce::String status;
    suvel::readCaptureJson (root, description, status);
    const auto needed = status.fromFirstOccurrenceOf ("shape needs ", false, false).getLargeIntValue();

    // A fixed seed gives the same weights on every run, so timings of one shape stay comparable
    // between runs; the values are drawn from [-0.1, 0.1).
    std::mt19937 random (7);
    std::uniform_real_distribution<double> weight (-0.1, 0.1);
    juce::Array<juce::var> weights;
    for (juce::int64 i = 0; i < needed; ++i)
        weights.add (weight (random));
    root.getDynamicObject()->setProperty ("weights", weights);
    // On a failed second read the description is emptied, and captureCost skips a description with
    // neither weights nor a chain.
    if (! suvel::readCaptureJson (root, description, status))
        description = {};
    return description;
}

// Builds one WaveNet array of the given width and depth. Dilation l is 1 << (l % 10), so 20 layers
// give 1, 2, ..., 512 twice and 5 layers give 1, 2, 4, 8, 16.
juce::String waveNetLayers (int channels, int layers, bool gated)
{
    juce::StringArray dilations;
    for (int l = 0; l < layers; ++l)
        dilations.add (juce::String (1 << (l % 10)));
    return R"({"layers": [{"input_size": 1, "condition_size": 1, "head_size": 1, "channels": )" + juce::String (channels)
           + R"(, "kernel_size": 3, "dilations": [)" + dilations.joinIntoString (",") + R"(], "activation": "Tanh", "gated": )"
           + (gated ? "true" : "false") + R"(, "head_bias": true}], "head": null, "head_scale": 0.02})";
}

// ConvNet config with dilation 1 << (i % 12) per block, so 12 blocks give 1 to 2048 once and 24
// blocks give that run twice.
juce::String convNetBlocks (int channels, int blocks)
{
    juce::StringArray dilations;
    for (int i = 0; i < blocks; ++i)
        dilations.add (juce::String (1 << (i % 12)));
    return R"({"channels": )" + juce::String (channels) + R"(, "dilations": [)" + dilations.joinIntoString (",")
           + R"(], "batchnorm": true, "activation": "Tanh"})";
}

// Plays one second of the guitar signal through the shape in 64-sample blocks per iteration, then
// reports the shape's counted work and the cost estimate beside the measured time.
void captureCost (benchmark::State& state, suvel::CaptureDescription (*make)(), bool wideVectors)
{
    const auto description = make();
    if (description.weights.empty() && description.chain.empty())
    {
        state.SkipWithError ("the shape was not read");
        return;
    }

    // The wide-vector switch is only consulted while the model is built, so it is set just for
    // createCaptureModel and put back to true at once; every later benchmark then starts with wide
    // vectors allowed.
    suvel::allowWideVectors (wideVectors);
    auto capture = suvel::createCaptureModel (description);
    suvel::allowWideVectors (true);
    capture->prepare (64);
    const auto input = suvel::bench::makeGuitarSignal (48000.0, 1.0);
    std::vector<float> output (input.size());

    for (auto _ : state)
    {
        for (size_t start = 0; start < input.size(); start += 64)
            capture->process (input.data() + start, output.data() + start, (int) std::min ((size_t) 64, input.size() - start));
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }

    const auto work = suvel::captureModelWork (description);
    state.counters["fusedMacs"] = work.fusedMacs;
    state.counters["frameMacs"] = work.frameMacs;
    state.counters["firMacs"] = work.firMacs;
    state.counters["scalarActivations"] = work.scalarActivations;
    state.counters["products"] = work.products;
    state.counters["estimatedNs"] = suvel::estimatedNanosecondsPerSample (description);
    // Items are samples, so the reported rate is samples of audio played per second.
    state.SetItemsProcessed (state.iterations() * (int64_t) input.size());
}

suvel::CaptureDescription fused16() { return costShape ("WaveNet", waveNetLayers (16, 20, false)); }
suvel::CaptureDescription fused32() { return costShape ("WaveNet", waveNetLayers (32, 20, false)); }
suvel::CaptureDescription frames64() { return costShape ("WaveNet", waveNetLayers (64, 5, false)); }
suvel::CaptureDescription gated16() { return costShape ("WaveNet", waveNetLayers (16, 10, true)); }
suvel::CaptureDescription lstm24() { return costShape ("LSTM", R"({"input_size": 1, "hidden_size": 24, "num_layers": 1})"); }
suvel::CaptureDescription lstm64x2() { return costShape ("LSTM", R"({"input_size": 1, "hidden_size": 64, "num_layers": 2})"); }
suvel::CaptureDescription linear2048() { return costShape ("Linear", R"({"receptive_field": 2048, "bias": true})"); }
suvel::CaptureDescription linear32768() { return costShape ("Linear", R"({"receptive_field": 32768, "bias": false})"); }
suvel::CaptureDescription convNet16() { return costShape ("ConvNet", convNetBlocks (16, 24)); }
suvel::CaptureDescription convNet48() { return costShape ("ConvNet", convNetBlocks (48, 12)); }

// Registers each shape twice: with wide vectors allowed, and as "Baseline" with them refused, both
// reported in milliseconds over at least half a second of runs.
#define SUVEL_COST_SHAPE(shape)                                                                          \
    BENCHMARK_CAPTURE (captureCost, shape, shape, true)->Unit (benchmark::kMillisecond)->MinTime (0.5);  \
    BENCHMARK_CAPTURE (captureCost, shape##Baseline, shape, false)->Unit (benchmark::kMillisecond)->MinTime (0.5);

SUVEL_COST_SHAPE (fused16)
SUVEL_COST_SHAPE (fused32)
SUVEL_COST_SHAPE (frames64)
SUVEL_COST_SHAPE (gated16)
SUVEL_COST_SHAPE (lstm24)
SUVEL_COST_SHAPE (lstm64x2)
SUVEL_COST_SHAPE (linear2048)
SUVEL_COST_SHAPE (linear32768)
SUVEL_COST_SHAPE (convNet16)
SUVEL_COST_SHAPE (convNet48)

/** Building and pre-warming the dearest shapes the reader lets through, each near half a core:
    a 64-channel WaveNet looking back as far as allowed, and a Linear as long as allowed. */
void captureBuildAndPrewarm (benchmark::State& state, suvel::CaptureDescription (*make)())
{
    const auto description = make();
    // Only the weights are checked here: both shapes below are single architectures, not chains.
    if (description.weights.empty())
    {
        state.SkipWithError ("the shape was not read");
        return;
    }

    // Each iteration builds a fresh model and prepares it, so the time covers construction and the
    // pre-warming done in prepare.
    for (auto _ : state)
    {
        auto capture = suvel::createCaptureModel (description);
        capture->prepare (64);
        benchmark::DoNotOptimize (capture.get());
    }
    state.counters["coreShare"] = suvel::estimatedCoreShare (description);
}

suvel::CaptureDescription deepestWaveNet()
{
    return costShape ("WaveNet", R"({"layers": [{"input_size": 1, "condition_size": 1, "head_size": 1, "channels": 64,
        "kernel_size": 3, "dilations": [1, 16, 256, 4096, 65536], "activation": "Tanh", "gated": false, "head_bias": true}],
        "head": null, "head_scale": 0.02})");
}
suvel::CaptureDescription longestLinear() { return costShape ("Linear", R"({"receptive_field": 200000, "bias": false})"); }

// A fixed three iterations instead of the library's own count.
BENCHMARK_CAPTURE (captureBuildAndPrewarm, deepestWaveNet, deepestWaveNet)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (captureBuildAndPrewarm, longestLinear, longestLinear)->Unit (benchmark::kMillisecond)->Iterations (3);

} // namespace
