#include "core/ParameterRegistry.h"
#include "engine/SoundEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using suvel::ParameterSnapshot;
using suvel::SoundEngine;

// Everything around the delay switched to its plainest, so its repeats stand alone in the
// engine's output: only the repeats are heard (mix 100), no dither, no limiter.
ParameterSnapshot plainDelay()
{
    auto p = suvel::defaultParameterValues();
    const auto set = [&p] (const char* id, float value)
    {
        const int index = suvel::indexOfParameter (id);
        ASSERT_GE (index, 0) << id;
        p[(size_t) index] = value;
    };

    set ("gate.enabled", 0.0f);
    set ("amp.enabled", 0.0f);
    set ("cab.enabled", 0.0f);
    set ("chorus.enabled", 0.0f);
    set ("mod.enabled", 0.0f);
    set ("reverb.enabled", 0.0f);
    set ("output.limiter", 0.0f);
    set ("output.dither", 0.0f);
    set ("delay.enabled", 1.0f);
    set ("delay.mix", 100.0f);
    set ("delay.feedback", 0.0f);
    set ("delay.sync", 0.0f);
    set ("delay.time", 100.0f);
    set ("delay.duck", 0.0f);
    return p;
}

void setValue (ParameterSnapshot& p, const char* id, float value)
{
    p[(size_t) suvel::indexOfParameter (id)] = value;
}

void render (SoundEngine& engine, std::vector<float>& left, std::vector<float>& right, const ParameterSnapshot& p,
             bool bypassed = false)
{
    for (size_t start = 0; start < left.size(); start += 480)
        engine.process (left.data() + start, right.data() + start, (int) std::min<size_t> (480, left.size() - start),
                        p.data(), bypassed);
}

int firstNonZero (const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f)
            return (int) i;
    return -1;
}

struct EchoCase { float sync, time, bpm, division; int expectedSamples; };

class SoundEngineDelay : public ::testing::TestWithParam<EchoCase> {};

// The first repeat leaves the engine the delay time after the note, on top of the engine's
// own latency; the synced time follows the tempo of the snapshot.
TEST_P (SoundEngineDelay, RepeatArrivesAfterTheTimeAndTheLatency)
{
    const auto c = GetParam();
    auto p = plainDelay();
    setValue (p, "delay.sync", c.sync);
    setValue (p, "delay.time", c.time);
    setValue (p, "tempo.bpm", c.bpm);
    setValue (p, "delay.division", c.division);

    auto engine = std::make_unique<SoundEngine>();
    engine->prepare (48000.0);
    const int latency = engine->maxLatency + engine->lookahead;
    std::vector<float> left ((size_t) (latency + c.expectedSamples + 2000)), right (left.size());
    left[0] = 0.25f;
    render (*engine, left, right, p);

    EXPECT_EQ (firstNonZero (left), latency + c.expectedSamples);
    EXPECT_EQ (firstNonZero (right), -1); // without ping-pong the left note stays left
}

INSTANTIATE_TEST_SUITE_P (FreeAndSynced, SoundEngineDelay,
                          ::testing::Values (EchoCase { 0.0f, 100.0f, 120.0f, 7.0f, 4800 },
                                             EchoCase { 1.0f, 100.0f, 120.0f, 7.0f, 18000 },
                                             EchoCase { 1.0f, 100.0f, 240.0f, 8.0f, 12000 }));

// Entering the full bypass clears the repeats, so releasing it brings no stale echo back.
TEST (SoundEngineDelayBypass, ReleasingTheBypassBringsNoOldRepeats)
{
    for (bool bypassInBetween : { false, true })
    {
        auto p = plainDelay();
        setValue (p, "delay.feedback", 70.0f);
        setValue (p, "delay.mix", 50.0f);
        auto engine = std::make_unique<SoundEngine>();
        engine->prepare (48000.0);

        std::vector<float> left (9600), right (9600);
        left[0] = 0.25f;
        render (*engine, left, right, p);

        std::vector<float> pause (960, 0.0f), pauseRight (960, 0.0f);
        render (*engine, pause, pauseRight, p, bypassInBetween);

        std::vector<float> after (48000, 0.0f), afterRight (48000, 0.0f);
        render (*engine, after, afterRight, p);

        double energy = 0.0;
        for (size_t i = 0; i < after.size(); ++i)
            energy += (double) after[i] * after[i] + (double) afterRight[i] * afterRight[i];

        if (bypassInBetween)
            EXPECT_LT (energy, 1.0e-12);
        else
            EXPECT_GT (energy, 1.0e-4);
    }
}

} // namespace
