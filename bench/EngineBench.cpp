// CPU time per second of 48 kHz stereo guitar-like audio, through one SoundEngine and
// through the processor's processBlock, at three host block sizes.

#include "bench/GuitarSignal.h"
#include "core/parameters/ParameterRegistry.h"
#include "plugin/SuvelProcessor.h"
#include "engine/SoundEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

// Sample rate shared by engine preparation, processor preparation and the test signal, so one
// second of input is 48000 samples.
constexpr double engineRate = 48000.0;

// Built on first call as a function-local static and shared by both engine benchmarks, so
// generating the signal never falls inside a timed loop.
const std::vector<float>& engineInputSecond()
{
    static const auto signal = suvel::bench::makeGuitarSignal (engineRate, 1.0);
    return signal;
}

// Each iteration renders one second of audio; the reported time is the CPU time per second.
void soundEngineSecond (benchmark::State& state)
{
    // Host block size from the registration arguments: 32, 128 or 512 samples.
    const int blockSize = (int) state.range (0);
    auto engine = std::make_unique<suvel::SoundEngine>();
    engine->prepare (engineRate);
    // One parameter array held for the whole run; every process call receives its data pointer, so
    // every block runs with the same default settings.
    const auto parameters = suvel::defaultParameterValues();
    const auto& input = engineInputSecond();
    std::vector<float> left (input.size()), right (input.size());

    for (auto _ : state)
    {
        // Restores the dry input on each iteration because process works in place; without this,
        // later iterations would process the previous output.
        left = input;
        right = input;
        // The final block may be shorter: 48000 divides evenly by 32 and 128, but at 512 there are
        // 93 full blocks (47616 samples) and one of 384.
        for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
        {
            const int n = (int) std::min ((size_t) blockSize, left.size() - start);
            engine->process (left.data() + start, right.data() + start, n, parameters.data(), false);
        }
        // DoNotOptimize and ClobberMemory together keep the compiler from discarding the processed
        // samples as unused.
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }

    state.SetLabel ("one second of 48 kHz stereo per iteration");
}

void processorSecond (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    // A private, empty library folder and no update checks.
    const auto library = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getNonexistentChildFile ("suvel-bench-", "", false);
    // Created before the processor is constructed and removed with deleteRecursively after it is
    // destroyed, so the benchmark leaves no library folder behind.
    library.createDirectory();
    auto processor = std::make_unique<suvel::SuvelProcessor> (library, false);
    // prepareToPlay receives blockSize as the largest block; every processBlock call below passes
    // at most that many samples.
    processor->prepareToPlay (engineRate, blockSize);

    const auto& input = engineInputSecond();
    // Allocated at full block size before timing; setSize with its last argument true shrinks it
    // to the final, shorter block without reallocating inside the loop.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
        {
            const int n = (int) std::min ((size_t) blockSize, input.size() - start);
            buffer.setSize (2, n, false, false, true);
            // Both channels get the same mono input, as in the engine benchmark.
            buffer.copyFrom (0, 0, input.data() + start, n);
            buffer.copyFrom (1, 0, input.data() + start, n);
            processor->processBlock (buffer, midi);
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    processor->releaseResources();
    processor.reset();
    library.deleteRecursively();
    state.SetLabel ("one second of 48 kHz stereo per iteration");
}

void delayLineReads (benchmark::State& state)
{
    suvel::DelayLine line;
    // Two seconds of history (96000 samples), filled before timing so every read lands on written
    // data.
    line.setSize (48000 * 2);
    for (int i = 0; i < 48000 * 2; ++i)
        line.write ((float) (i % 97) * 0.01f);

    double delay = 1234.5;
    float sum = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < 1024; ++i)
        {
            // Writes a tiny value derived from the running sum, so each write depends on the
            // previous read and the loop cannot be reordered away.
            line.write (sum * 1.0e-9f);
            sum += line.read (delay);
            // A fractional step of 0.37 samples keeps reads between samples; the delay wraps to
            // 10.25 once past 90000, staying inside the 96000-sample line.
            delay += 0.37;
            if (delay > 90000.0)
                delay = 10.25;
        }
        benchmark::DoNotOptimize (sum);
    }
    // Each iteration counts 1024 write-and-read pairs as items.
    state.SetItemsProcessed (state.iterations() * 1024);
}

} // namespace

BENCHMARK (soundEngineSecond)->Arg (32)->Arg (128)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (processorSecond)->Arg (32)->Arg (128)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (delayLineReads);
