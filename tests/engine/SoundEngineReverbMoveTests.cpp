// The reverb while its size or type moves under a ringing note: the move must not click.
#include "core/parameters/ParameterRegistry.h"
#include "engine/SoundEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{

using suvel::ParameterSnapshot;
using suvel::SoundEngine;
namespace P = suvel::ParameterIndex;

// The block size is 10 ms at this rate; moveAt = 24000 is block 50, so a step lands exactly on a
// block start.
constexpr double engineReverbMoveRate = 48000.0;
constexpr int engineReverbMoveBlockSize = 480;

// Only the reverb's output is heard (mix 100, nothing else on, no ducking, no dither).
ParameterSnapshot reverbOnly()
{
    // Defaults with every other stage off. The reverb is fully wet with no ducking, so its level
    // does not follow the input. Decay is fixed at 2 and shimmer is off.
    auto p = suvel::defaultParameterValues();
    const auto set = [&p] (int index, float value) { p[(size_t) index] = value; };
    set (P::gateEnabled, 0.0f);
    set (P::ampEnabled, 0.0f);
    set (P::cabEnabled, 0.0f);
    set (P::chorusEnabled, 0.0f);
    set (P::modEnabled, 0.0f);
    set (P::delayEnabled, 0.0f);
    set (P::outputLimiter, 0.0f);
    set (P::outputDither, 0.0f);
    set (P::reverbEnabled, 1.0f);
    set (P::reverbMix, 100.0f);
    set (P::reverbDuck, 0.0f);
    set (P::reverbDecay, 2.0f);
    set (P::modShimmer, 0.0f);
    return p;
}

// A plucked G3 whose harmonics die away over a few seconds, with a short noisy attack.
std::vector<float> engineReverbMoveRingingNote (int length)
{
    std::vector<float> x ((size_t) length);
    // A fixed seed, so every render gets the same note and only the reverb setting differs between
    // them.
    uint32_t noise = 12345u;
    for (int n = 0; n < length; ++n)
    {
        const double t = n / engineReverbMoveRate;
        double v = 0.0;
        for (int h = 1; h <= 8; ++h)
            v += std::sin (2.0 * M_PI * 196.0 * h * t) * std::exp (-t * (0.6 + 0.4 * h)) / h;
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits of the generator mapped to [-0.5, 0.5), with an envelope that dies
        // within a few milliseconds.
        const double attack = ((double) (noise >> 8) / 16777216.0 - 0.5) * std::exp (-t * 400.0);
        x[(size_t) n] = (float) (0.3 * v + 0.2 * attack);
    }
    return x;
}

struct ReverbSetting
{
    float type, size;
};

// Renders the note with the setting that `at` gives for each block start (in samples).
std::vector<float> engineReverbMoveRender (const std::function<ReverbSetting (int)>& at, int length)
{
    // A fresh engine for each render, so the moving and steady renders start from the same state.
    auto engine = std::make_unique<SoundEngine>();
    engine->prepare (engineReverbMoveRate);
    auto left = engineReverbMoveRingingNote (length), right = left;
    auto p = reverbOnly();

    for (int start = 0; start < length; start += engineReverbMoveBlockSize)
    {
        // Asked once per block, so the setting holds for the whole block and a sweep moves in
        // 480-sample steps.
        const auto s = at (start);
        p[(size_t) suvel::ParameterIndex::reverbType] = s.type;
        p[(size_t) suvel::ParameterIndex::reverbSize] = s.size;
        engine->process (left.data() + start, right.data() + start, std::min (engineReverbMoveBlockSize, length - start), p.data(), false);
    }
    return left;
}

float engineReverbMoveLargestStep (const std::vector<float>& x, int from, int to)
{
    float largest = 0.0f;
    // Starting at max(1, from) keeps i - 1 at zero or above. An empty range gives 0.
    for (int i = std::max (1, from); i < to; ++i)
        largest = std::max (largest, std::abs (x[(size_t) i] - x[(size_t) i - 1]));
    return largest;
}

struct EngineReverbMoveMoveCase
{
    const char* what;
    ReverbSetting from, to;
    double sweepSeconds; // 0: a step
};

class ReverbMove : public ::testing::TestWithParam<EngineReverbMoveMoveCase> {};

// The largest sample-to-sample step of the output while the setting moves, against the largest
// step of the steady sound at either end of the move over the same stretch.
TEST_P (ReverbMove, LargestStepStaysNearTheSteadySound)
{
    const auto c = GetParam();
    const int moveAt = 24000, length = 72000;
    // 0.5 s gives 24000 samples. 0 makes the move a single step.
    const int sweep = (int) (c.sweepSeconds * engineReverbMoveRate);

    const auto moving = engineReverbMoveRender ([&c, moveAt, sweep] (int start) {
        // With a sweep of 0 every start from moveAt on returns the target, so the division below
        // is never reached with a zero sweep.
        if (start < moveAt)
            return c.from;
        if (start >= moveAt + sweep)
            return c.to;
        // Linear in block start. Example: a sweep of 24000 and a start of 36000 give w = 0.5, so a
        // size moving from 0 to 100 is at 50. Only the size sweeps; the type stays at its starting
        // value until the end.
        const float w = (float) (start - moveAt) / (float) sweep;
        return ReverbSetting { c.from.type, c.from.size + (c.to.size - c.from.size) * w };
    }, length);
    const auto steadyFrom = engineReverbMoveRender ([&c] (int) { return c.from; }, length);
    const auto steadyTo = engineReverbMoveRender ([&c] (int) { return c.to; }, length);

    // Both steady renders are measured from the move to the end (1 s). The moving render must stay
    // below 1.5 times the larger of their largest steps.
    const float steady = std::max (engineReverbMoveLargestStep (steadyFrom, moveAt, length), engineReverbMoveLargestStep (steadyTo, moveAt, length));
    const float moved = engineReverbMoveLargestStep (moving, moveAt, length);
    EXPECT_LT (moved, 1.5f * steady) << c.what << ": " << moved / steady << " times the steady sound's";
}

// Three cases move the size at a fixed type, as a step or a half-second sweep. Four step the type
// at size 50.
INSTANTIATE_TEST_SUITE_P (SizeAndType, ReverbMove,
                          ::testing::Values (EngineReverbMoveMoveCase { "size step 0 -> 100", { 1, 0 }, { 1, 100 }, 0.0 },
                                             EngineReverbMoveMoveCase { "size sweep 0 -> 100 in 0.5 s", { 1, 0 }, { 1, 100 }, 0.5 },
                                             EngineReverbMoveMoveCase { "size step 100 -> 0", { 1, 100 }, { 1, 0 }, 0.0 },
                                             EngineReverbMoveMoveCase { "Room -> Hall", { 0, 50 }, { 2, 50 }, 0.0 },
                                             EngineReverbMoveMoveCase { "Hall -> Room", { 2, 50 }, { 0, 50 }, 0.0 },
                                             EngineReverbMoveMoveCase { "Room -> Plate", { 0, 50 }, { 1, 50 }, 0.0 },
                                             EngineReverbMoveMoveCase { "Plate -> Hall", { 1, 50 }, { 2, 50 }, 0.0 }));

} // namespace
