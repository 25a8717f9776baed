// CPU time per second of 48 kHz stereo audio for each of the late stages on its own
// (shimmer, reverb, modulation, output), in slices of 128 samples with every feature busy, and
// the reverb while its size keeps moving.

#include "bench/GuitarSignal.h"
#include "engine/stages/ModulationStage.h"
#include "engine/stages/OutputStage.h"
#include "engine/stages/ReverbStage.h"
#include "engine/stages/ShimmerStage.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr double benchRate = 48000.0;
constexpr int sliceSize = 128;

/** Runs `process (left, right, start, n)` over one second of guitar-like stereo per iteration. */
template <typename Process>
void runSeconds (benchmark::State& state, Process&& process)
{
    static const auto input = suvel::bench::makeGuitarSignal (benchRate, 1.0);
    std::vector<float> left (input.size()), right (input.size());
    for (auto _ : state)
    {
        left = input;
        right = input;
        for (size_t start = 0; start < left.size(); start += sliceSize)
            process (left.data() + start, right.data() + start, start, (int) std::min<size_t> (sliceSize, left.size() - start));
        benchmark::DoNotOptimize (left.data());
    }
}

suvel::SliceRamp steady (float value) { return suvel::SliceRamp::constant (value, sliceSize); }

void shimmerStage (benchmark::State& state)
{
    suvel::ShimmerStage shimmer;
    shimmer.prepare (benchRate);
    float outLeft[sliceSize], outRight[sliceSize];
    runSeconds (state, [&] (float* l, float* r, size_t, int n) {
        shimmer.setup();
        shimmer.process (l, r, outLeft, outRight, n);
    });
}

void reverbStage (benchmark::State& state)
{
    suvel::ReverbStage reverb;
    reverb.prepare (benchRate);
    suvel::ReverbSettings settings;
    settings.type = 2;
    settings.decay = 4.0f;
    settings.shimmer = 40.0f;
    float shimmer[sliceSize] {};
    runSeconds (state, [&] (float* l, float* r, size_t, int n) {
        reverb.setup (settings);
        reverb.process (l, r, shimmer, shimmer, n, 1.0f, steady (30.0f), steady (1.0f));
    });
}

// The worst case of a moving setting: the size changes every slice, so a move always runs.
void reverbStageMoving (benchmark::State& state)
{
    suvel::ReverbStage reverb;
    reverb.prepare (benchRate);
    suvel::ReverbSettings settings;
    settings.type = 2;
    settings.decay = 4.0f;
    settings.shimmer = 40.0f;
    float shimmer[sliceSize] {};
    runSeconds (state, [&] (float* l, float* r, size_t start, int n) {
        settings.size = (start / sliceSize) % 2 == 0 ? 30.0f : 70.0f;
        reverb.setup (settings);
        reverb.process (l, r, shimmer, shimmer, n, 1.0f, steady (30.0f), steady (1.0f));
    });
}

void modulationStage (benchmark::State& state)
{
    suvel::ModulationStage modulation;
    modulation.prepare (benchRate);
    suvel::ModulationSettings settings;
    settings.tremoloDepth = 40.0f;
    settings.motion = 50.0f;
    runSeconds (state, [&] (float* l, float* r, size_t, int n) {
        modulation.setup (settings);
        modulation.process (l, r, n, steady (100.0f), steady (1.0f));
    });
}

void outputStage (benchmark::State& state)
{
    suvel::OutputStage output;
    output.prepare (benchRate, 48);
    suvel::OutputSettings settings;
    settings.dither = 1;
    float dry[sliceSize] {};
    runSeconds (state, [&] (float* l, float* r, size_t, int n) {
        output.setup (settings);
        output.process (l, r, dry, dry, n, steady (100.0f), steady (2.0f));
    });
}

} // namespace

BENCHMARK (shimmerStage)->Unit (benchmark::kMillisecond);
BENCHMARK (reverbStage)->Unit (benchmark::kMillisecond);
BENCHMARK (reverbStageMoving)->Unit (benchmark::kMillisecond);
BENCHMARK (modulationStage)->Unit (benchmark::kMillisecond);
BENCHMARK (outputStage)->Unit (benchmark::kMillisecond);
