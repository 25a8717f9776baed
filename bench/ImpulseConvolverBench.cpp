#include "engine/impulse/ImpulseConvolver.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

/** One iteration convolves one second of 48 kHz stereo audio in 512-sample slices with a 200 ms
    stereo response; the time per iteration is the CPU time per second of audio. */
void impulseConvolverSecond (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    constexpr int length = 48000;
    constexpr int slice = 512;
    juce::AudioBuffer<float> response (2, (int) (0.2 * rate));
    std::mt19937 random (1);
    std::normal_distribution<float> noise;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < response.getNumSamples(); ++i)
            response.setSample (c, i, 0.05f * noise (random) * (float) std::exp (-i / 2000.0));

    suvel::ImpulseConvolver convolver;
    convolver.prepare (rate);
    convolver.load (suvel::ImpulseKernel::make (response));
    std::vector<float> input ((size_t) length), left ((size_t) slice), right ((size_t) slice);

    for (int i = 0; i < length; ++i)
        input[(size_t) i] = 0.5f * (float) std::sin (6.283185307179586 * 196.0 * i / rate);

    // Past the crossfade from silence, so only the steady convolution is timed.
    for (int start = 0; start < length; start += slice)
        convolver.process ({ left.data(), right.data(), slice });

    for (auto _ : state)
    {
        for (int start = 0; start + slice <= length; start += slice)
        {
            std::copy_n (input.begin() + start, slice, left.begin());
            std::copy_n (input.begin() + start, slice, right.begin());
            convolver.process ({ left.data(), right.data(), slice });
            benchmark::DoNotOptimize (left.data());
        }
    }
}

/** Two slots (the cabinet's two microphones) with a 200 ms stereo response each, over one second
    of 48 kHz stereo audio in 128-sample slices: what sharing the input's transforms saves. */
void impulseConvolverTwoSlotsSecond (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    constexpr int length = 48000;
    constexpr int slice = 128;
    suvel::ImpulseConvolver convolver (2);
    convolver.prepare (rate);

    for (int slot = 0; slot < 2; ++slot)
    {
        juce::AudioBuffer<float> response (2, (int) (0.2 * rate));
        std::mt19937 random ((unsigned) slot + 1);
        std::normal_distribution<float> noise;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < response.getNumSamples(); ++i)
                response.setSample (c, i, 0.05f * noise (random) * (float) std::exp (-i / 2000.0));

        convolver.install (suvel::ImpulseKernel::make (response), slot);
    }

    std::vector<float> left ((size_t) length), right ((size_t) length), outputs[2][2];

    for (int i = 0; i < length; ++i)
        left[(size_t) i] = right[(size_t) i] = 0.5f * (float) std::sin (6.283185307179586 * 196.0 * i / rate);

    for (auto& slot : outputs)
        for (auto& side : slot)
            side.resize ((size_t) slice);

    for (auto _ : state)
    {
        for (int start = 0; start + slice <= length; start += slice)
        {
            const suvel::StereoSlice slices[2] = { { outputs[0][0].data(), outputs[0][1].data(), slice },
                                                   { outputs[1][0].data(), outputs[1][1].data(), slice } };
            convolver.processSlots (left.data() + start, right.data() + start, slices);
            benchmark::DoNotOptimize (outputs[1][1].data());
        }
    }
}

BENCHMARK (impulseConvolverSecond)->Unit (benchmark::kMillisecond);
BENCHMARK (impulseConvolverTwoSlotsSecond)->Unit (benchmark::kMillisecond);

} // namespace
