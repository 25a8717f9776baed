#include "engine/stages/InputStage.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

/** One iteration processes one second of 48 kHz stereo audio in 512-sample slices. Argument: the
    input level in dBFS, which decides whether the gate sits open, closed or in between. */
void inputStageSecond (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    constexpr int length = 48000;
    suvel::InputStage stage;
    stage.prepare (rate);
    suvel::InputStage::Settings settings;
    const float amplitude = std::pow (10.0f, (float) state.range (0) / 20.0f);
    std::vector<float> input ((size_t) length), left, right;

    for (int i = 0; i < length; ++i)
        input[(size_t) i] = amplitude * (float) std::sin (6.283185307179586 * 196.0 * i / rate);

    for (auto _ : state)
    {
        left = input;
        right = input;

        for (int start = 0; start < length; start += 512)
            suvel::runStage (stage, settings, { left.data() + start, right.data() + start, std::min (512, length - start) });

        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * length);
}

BENCHMARK (inputStageSecond)->Arg (-20)->Arg (-70)->Unit (benchmark::kMillisecond);

} // namespace
