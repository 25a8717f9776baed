// CPU time per second of 48 kHz stereo audio for each of the late stages on its own
// (the shimmer's pitch shifter, the reverb with its shimmer, modulation, output), in slices of 128
// samples with every feature busy, and the reverb while its size keeps moving.

#include "bench/GuitarSignal.h"
#include "engine/stages/ModulationStage.h"
#include "engine/stages/OutputStage.h"
#include "engine/stages/ReverbStage.h"
#include "engine/dsp/ShimmerShifter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr double lateStagesRate = 48000.0;
constexpr int sliceSize = 128;

/** Runs `process (left, right, start, n)` over one second of guitar-like stereo per iteration. */
template <typename Process>
void runSeconds (benchmark::State& state, Process&& process)
{
    static const auto input = suvel::bench::makeGuitarSignal (lateStagesRate, 1.0);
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

void shimmerShifter (benchmark::State& state)
{
    suvel::ShimmerShifter shimmer;
    shimmer.prepare (lateStagesRate);
    float outLeft[sliceSize], outRight[sliceSize];
    runSeconds (state, [&] (float* l, float* r, size_t, int n) { shimmer.process (l, r, outLeft, outRight, n); });
}

suvel::ReverbStage::Settings busyReverb()
{
    suvel::ReverbStage::Settings settings;
    settings.type = 2;
    settings.decay = 4.0f;
    settings.shimmer = 40.0f;
    settings.mix = suvel::SliceRamp::constant (30.0f);
    settings.enabled = suvel::SliceRamp::constant (1.0f);
    return settings;
}

void reverbStage (benchmark::State& state)
{
    suvel::ReverbStage reverb;
    reverb.prepare (lateStagesRate);
    const auto settings = busyReverb();
    runSeconds (state, [&] (float* l, float* r, size_t, int n) {
        suvel::runStage (reverb, settings, { l, r, n });
    });
}

// The worst case of a moving setting: the size changes every slice, so a move always runs.
void reverbStageMoving (benchmark::State& state)
{
    suvel::ReverbStage reverb;
    reverb.prepare (lateStagesRate);
    auto settings = busyReverb();
    runSeconds (state, [&] (float* l, float* r, size_t start, int n) {
        settings.size = (start / sliceSize) % 2 == 0 ? 30.0f : 70.0f;
        suvel::runStage (reverb, settings, { l, r, n });
    });
}

void modulationStage (benchmark::State& state)
{
    suvel::ModulationStage modulation;
    modulation.prepare (lateStagesRate);
    suvel::ModulationStage::Settings settings;
    settings.tremoloDepth = 40.0f;
    settings.motion = 50.0f;
    runSeconds (state, [&] (float* l, float* r, size_t, int n) {
        suvel::runStage (modulation, settings, { l, r, n });
    });
}

void outputStage (benchmark::State& state)
{
    suvel::OutputStage output;
    output.prepare (lateStagesRate);
    suvel::OutputStage::Settings settings;
    settings.dither = 1;
    settings.levelGain = suvel::SliceRamp::constant (2.0f);
    static const float dry[sliceSize] {};
    settings.dryLeft = settings.dryRight = dry;
    runSeconds (state, [&] (float* l, float* r, size_t, int n) {
        suvel::runStage (output, settings, { l, r, n });
    });
}

} // namespace

BENCHMARK (shimmerShifter)->Unit (benchmark::kMillisecond);
BENCHMARK (reverbStage)->Unit (benchmark::kMillisecond);
BENCHMARK (reverbStageMoving)->Unit (benchmark::kMillisecond);
BENCHMARK (modulationStage)->Unit (benchmark::kMillisecond);
BENCHMARK (outputStage)->Unit (benchmark::kMillisecond);
