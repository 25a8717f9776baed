#include "engine/Amplifier.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

constexpr double rate = 48000.0;
constexpr int seconds = 1;
constexpr int slice = 512;

/** A plucked chord-like test signal around -12 dBFS: a few decaying partials, re-struck every 500 ms. */
std::vector<float> makeGuitarLikeSignal (int length)
{
    std::vector<float> x ((size_t) length);
    const double partials[] = { 82.41, 123.47, 164.81, 246.94, 329.63, 659.26, 1318.5 };

    for (int i = 0; i < length; ++i)
    {
        const double t = (i % 24000) / rate;
        double sum = 0.0;

        for (int k = 0; k < 7; ++k)
            sum += std::sin (6.283185307179586 * partials[k] * i / rate) * std::exp (-t * (2.0 + k)) / (1.0 + k);

        x[(size_t) i] = (float) (0.25 * sum / 2.6);
    }

    return x;
}

/** One iteration processes one second of 48 kHz stereo audio in 512-sample slices, so the reported
    time per iteration is the CPU time per second of audio. Arguments: stage index (1x, 2x, 4x, 8x)
    and voicing: 0 Clean, 1 Drive, 2 a channel switch in progress, which runs both voicings. */
void amplifierSecond (benchmark::State& state)
{
    static const char* voicingNames[] = { "Clean", "Drive", "both voicings" };
    const int voicing = (int) state.range (1);
    suvel::Amplifier amp;
    amp.prepare (rate);
    suvel::Amplifier::Settings settings;
    settings.oversampling = (int) state.range (0);
    settings.channelStart = settings.channelEnd = voicing == 2 ? 0.5f : (float) voicing;
    settings.gainStart = settings.gainEnd = voicing == 0 ? 4.8f : 8.0f;
    const int length = (int) rate * seconds;
    const auto input = makeGuitarLikeSignal (length);
    std::vector<float> left ((size_t) length), right ((size_t) length);
    state.SetLabel (std::to_string (1 << state.range (0)) + "x " + voicingNames[voicing]);

    for (auto _ : state)
    {
        for (int start = 0; start < length; start += slice)
        {
            const int n = std::min (slice, length - start);
            amp.process (input.data() + start, input.data() + start, input.data() + start, input.data() + start,
                         left.data() + start, right.data() + start, n, settings);
        }

        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * length);
}

BENCHMARK (amplifierSecond)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1, 2 } })->Unit (benchmark::kMillisecond);

} // namespace
