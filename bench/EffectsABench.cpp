// Cost of the cabinet, chorus and delay stages: one iteration is one second of 48 kHz stereo,
// processed in slices of 512 with the slice setup the engine does, every option switched on.
#include "bench/GuitarSignal.h"
#include "engine/stages/CabinetStage.h"
#include "engine/stages/ChorusStage.h"
#include "engine/stages/DelayStage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{

// Sample rate and length of one iteration: exactly one second.
constexpr double effectsRate = 48000.0;
constexpr int benchSamples = 48000;

// Uniform noise in [-0.5, 0.5) on both channels, seeded so every run and every instance holds the
// same samples.
struct BenchSignal
{
    std::vector<float> left, right;

    BenchSignal() : left (benchSamples), right (benchSamples)
    {
        std::mt19937 random (42);
        std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
        for (int i = 0; i < benchSamples; ++i)
        {
            left[(size_t) i] = uniform (random);
            right[(size_t) i] = uniform (random);
        }
    }
};

void cabinetSecond (benchmark::State& state)
{
    suvel::CabinetStage stage;
    stage.prepare (effectsRate);
    suvel::CabinetStage::Settings settings;
    // Argument 0 or 60 from the registration below.
    settings.room = (float) state.range (0);
    settings.roomSize = 2.0f; // fractional reflection times
    const BenchSignal in;
    BenchSignal out;

    for (auto _ : state)
    {
        // The input is copied back each iteration so every pass processes the same signal, not the
        // previous pass's output; the stage's own state carries over.
        out.left = in.left;
        out.right = in.right;
        // 48000 samples are 93 full slices of 512 and a last one of 384.
        for (int start = 0; start < benchSamples; start += 512)
        {
            // Slices starting on a multiple of 1024 get 40 and the rest 41, so the balance changes
            // on every slice.
            settings.micBalance = start % 1024 == 0 ? 40.0f : 41.0f; // keep the designs honest
            stage.setup (settings);
            stage.process ({ out.left.data() + start, out.right.data() + start, std::min (512, benchSamples - start) });
        }
        benchmark::DoNotOptimize (out.left.data());
        benchmark::ClobberMemory();
    }
}

void chorusSecond (benchmark::State& state)
{
    suvel::ChorusStage stage;
    stage.prepare (effectsRate);
    suvel::ChorusStage::Settings settings;
    settings.mix = suvel::SliceRamp::constant (50.0f);
    settings.enabled = suvel::SliceRamp::constant (1.0f);
    const BenchSignal in;
    BenchSignal out;

    for (auto _ : state)
    {
        out.left = in.left;
        out.right = in.right;
        for (int start = 0; start < benchSamples; start += 512)
        {
            // Setup runs before each slice with unchanged settings, as the engine calls it per
            // slice.
            stage.setup (settings);
            stage.process ({ out.left.data() + start, out.right.data() + start, std::min (512, benchSamples - start) });
        }
        benchmark::DoNotOptimize (out.left.data());
        benchmark::ClobberMemory();
    }
}

void delaySecond (benchmark::State& state)
{
    suvel::DelayStage stage;
    stage.prepare (effectsRate);
    suvel::DelayStage::Settings settings;
    settings.enabled = suvel::SliceRamp::constant (1.0f);
    settings.mix = suvel::SliceRamp::constant (30.0f);
    settings.feedback = 60.0f;
    BenchSignal in, out;
    for (auto* channel : { &in.left, &in.right })
        for (auto& x : *channel)
            x *= (float) (state.range (0)) * 0.01f;
    // Declared outside the loop so the time pattern continues across iterations instead of
    // restarting each second.
    int slice = 0;

    for (auto _ : state)
    {
        out.left = in.left;
        out.right = in.right;
        for (int start = 0; start < benchSamples; start += 512, ++slice)
        {
            // A time change every 20 slices keeps the two-tap crossfade in the measurement.
            settings.sync = false;
            // Slices 0 to 19 use 375, 20 to 39 use 380, and so on alternating.
            settings.time = (slice / 20) % 2 == 0 ? 375.0f : 380.0f;
            stage.setup (settings);
            stage.process ({ out.left.data() + start, out.right.data() + start, std::min (512, benchSamples - start) });
        }
        benchmark::DoNotOptimize (out.left.data());
        benchmark::ClobberMemory();
    }
}

// The three stages in chain order on guitar-like input, as the engine runs them with
// the cabinet, chorus and delay all switched on.
void cabinetChorusDelaySecond (benchmark::State& state)
{
    suvel::CabinetStage cabinet;
    suvel::ChorusStage chorus;
    suvel::DelayStage delay;
    cabinet.prepare (effectsRate);
    chorus.prepare (effectsRate);
    delay.prepare (effectsRate);

    // The cabinet runs with default settings; only chorus and delay mix and enable are set.
    const suvel::CabinetStage::Settings cabinetSettings;
    suvel::ChorusStage::Settings chorusSettings;
    chorusSettings.mix = suvel::SliceRamp::constant (40.0f);
    chorusSettings.enabled = suvel::SliceRamp::constant (1.0f);
    suvel::DelayStage::Settings delaySettings;
    delaySettings.mix = suvel::SliceRamp::constant (20.0f);
    delaySettings.enabled = suvel::SliceRamp::constant (1.0f);
    // One mono guitar signal copied into both channels each iteration.
    const auto input = suvel::bench::makeGuitarSignal (effectsRate, 1.0);
    std::vector<float> left (input.size()), right (input.size());

    for (auto _ : state)
    {
        left = input;
        right = input;
        for (size_t start = 0; start < left.size(); start += 512)
        {
            // The same slice is passed through the three stages in turn, each processing it in
            // place.
            const suvel::StereoSlice slice { left.data() + start, right.data() + start,
                                             (int) std::min<size_t> (512, left.size() - start) };
            suvel::runStage (cabinet, cabinetSettings, slice);
            suvel::runStage (chorus, chorusSettings, slice);
            suvel::runStage (delay, delaySettings, slice);
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

// Cabinet is run with room 0 and 60; delay with input at 10% and 100%.
BENCHMARK (cabinetChorusDelaySecond)->Unit (benchmark::kMillisecond);
BENCHMARK (cabinetSecond)->Arg (0)->Arg (60)->Unit (benchmark::kMillisecond);
BENCHMARK (chorusSecond)->Unit (benchmark::kMillisecond);
// Argument: input level in % (10 is around -26 dBFS, inside the ducking range).
BENCHMARK (delaySecond)->Arg (10)->Arg (100)->Unit (benchmark::kMillisecond);
