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

constexpr double benchRate = 48000.0;
constexpr int benchSamples = 48000;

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
    stage.prepare (benchRate);
    suvel::CabinetSettings settings;
    settings.room = (float) state.range (0);
    settings.roomSize = 2.0f; // fractional reflection times
    const BenchSignal in;

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int start = 0; start < benchSamples; start += 512)
        {
            settings.micBalance = start % 1024 == 0 ? 40.0f : 41.0f; // keep the designs honest
            stage.setup (settings);
            for (int i = start; i < start + 512 && i < benchSamples; ++i)
            {
                float l = in.left[(size_t) i], r = in.right[(size_t) i];
                stage.process (l, r, 100.0f, 1.0f, 1.0f);
                sum += l + r;
            }
        }
        benchmark::DoNotOptimize (sum);
    }
}

void chorusSecond (benchmark::State& state)
{
    suvel::ChorusStage stage;
    stage.prepare (benchRate);
    suvel::ChorusSettings settings;
    const BenchSignal in;

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int start = 0; start < benchSamples; start += 512)
        {
            stage.setup (settings);
            for (int i = start; i < start + 512 && i < benchSamples; ++i)
            {
                float l = in.left[(size_t) i], r = in.right[(size_t) i];
                stage.process (l, r, 50.0f, 1.0f);
                sum += l + r;
            }
        }
        benchmark::DoNotOptimize (sum);
    }
}

void delaySecond (benchmark::State& state)
{
    suvel::DelayStage stage;
    stage.prepare (benchRate);
    suvel::DelaySettings settings;
    settings.enabled = 1.0f;
    settings.feedback = 60.0f;
    const BenchSignal in;
    int slice = 0;

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int start = 0; start < benchSamples; start += 512, ++slice)
        {
            // A time change every 20 slices keeps the two-tap crossfade in the measurement.
            settings.sync = 0.0f;
            settings.time = (slice / 20) % 2 == 0 ? 375.0f : 380.0f;
            stage.setup (settings);
            for (int i = start; i < start + 512 && i < benchSamples; ++i)
            {
                float l = in.left[(size_t) i] * (float) (state.range (0)) * 0.01f;
                float r = in.right[(size_t) i] * (float) (state.range (0)) * 0.01f;
                stage.process (l, r, 30.0f, 1.0f);
                sum += l + r;
            }
        }
        benchmark::DoNotOptimize (sum);
    }
}

// The three stages in chain order on guitar-like input, as the engine runs them with
// the cabinet, chorus and delay all switched on.
void cabinetChorusDelaySecond (benchmark::State& state)
{
    suvel::CabinetStage cabinet;
    suvel::ChorusStage chorus;
    suvel::DelayStage delay;
    cabinet.prepare (benchRate);
    chorus.prepare (benchRate);
    delay.prepare (benchRate);

    const suvel::CabinetSettings cabinetSettings;
    const suvel::ChorusSettings chorusSettings;
    suvel::DelaySettings delaySettings;
    delaySettings.enabled = 1.0f;
    const auto input = suvel::bench::makeGuitarSignal (benchRate, 1.0);
    std::vector<float> left (input.size()), right (input.size());

    for (auto _ : state)
    {
        left = input;
        right = input;
        for (size_t start = 0; start < left.size(); start += 512)
        {
            const size_t end = std::min (left.size(), start + 512);
            cabinet.setup (cabinetSettings);
            for (size_t i = start; i < end; ++i)
                cabinet.process (left[i], right[i], 100.0f, 1.0f, 1.0f);
            chorus.setup (chorusSettings);
            for (size_t i = start; i < end; ++i)
                chorus.process (left[i], right[i], 40.0f, 1.0f);
            delay.setup (delaySettings);
            for (size_t i = start; i < end; ++i)
                delay.process (left[i], right[i], 20.0f, 1.0f);
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK (cabinetChorusDelaySecond)->Unit (benchmark::kMillisecond);
BENCHMARK (cabinetSecond)->Arg (0)->Arg (60)->Unit (benchmark::kMillisecond);
BENCHMARK (chorusSecond)->Unit (benchmark::kMillisecond);
// Argument: input level in % (10 is around -26 dBFS, inside the ducking range).
BENCHMARK (delaySecond)->Arg (10)->Arg (100)->Unit (benchmark::kMillisecond);
