#include "GuitarSignal.h"
#include "engine/stages/AmplifierStage.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr double rate = 48000.0;
constexpr int seconds = 1;
constexpr int slice = 512;

/** One iteration processes one second of 48 kHz stereo audio in 512-sample slices, so the reported
    time per iteration is the CPU time per second of audio. */
void runAmplifierSeconds (benchmark::State& state, const suvel::AmplifierStage::Settings& settings,
                          const std::vector<float>& leftInput, const std::vector<float>& rightInput)
{
    suvel::AmplifierStage amp;
    amp.prepare (rate);
    const int length = (int) rate * seconds;
    std::vector<float> left, right;

    for (auto _ : state)
    {
        left = leftInput;
        right = rightInput;

        for (int start = 0; start < length; start += slice)
            suvel::runStage (amp, settings, { left.data() + start, right.data() + start, std::min (slice, length - start) });

        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * length);
}

/** Arguments: amp index (1x, 2x, 4x, 8x) and voicing: 0 Clean, 1 Drive, 2 a channel switch in
    progress, which runs both voicings. */
void amplifierSecond (benchmark::State& state)
{
    static const char* voicingNames[] = { "Clean", "Drive", "both voicings" };
    const int voicing = (int) state.range (1);
    suvel::AmplifierStage::Settings settings;
    settings.oversampling = (int) state.range (0);
    settings.channel = suvel::SliceRamp::constant (voicing == 2 ? 0.5f : (float) voicing);
    settings.gain = suvel::SliceRamp::constant (voicing == 0 ? 4.8f : 8.0f);
    const auto input = suvel::bench::makeGuitarSignal (rate, seconds);
    state.SetLabel (std::to_string (1 << state.range (0)) + "x " + voicingNames[voicing]);
    runAmplifierSeconds (state, settings, input, input);
}

BENCHMARK (amplifierSecond)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1, 2 } })->Unit (benchmark::kMillisecond);

/** As amplifierSecond with Drive, but the right side gets the signal a little quieter, so both
    channels are computed (the same signal on both sides is computed once). Argument: amp index. */
void amplifierStereoSecond (benchmark::State& state)
{
    suvel::AmplifierStage::Settings settings;
    settings.oversampling = (int) state.range (0);
    settings.channel = suvel::SliceRamp::constant (1.0f);
    settings.gain = suvel::SliceRamp::constant (8.0f);
    const auto input = suvel::bench::makeGuitarSignal (rate, seconds);
    auto quieter = input;
    for (auto& x : quieter)
        x *= 0.9f;
    state.SetLabel (std::to_string (1 << state.range (0)) + "x Drive, sides differ");
    runAmplifierSeconds (state, settings, input, quieter);
}

BENCHMARK (amplifierStereoSecond)->Arg (1)->Arg (3)->Unit (benchmark::kMillisecond);

} // namespace
