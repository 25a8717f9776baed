#include "core/parameters/ParameterRegistry.h"
#include "engine/SoundEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

using suvel::ParameterSnapshot;
using suvel::SoundEngine;
namespace P = suvel::ParameterIndex;

// Everything around the delay switched to its plainest, so its repeats stand alone in the
// engine's output: only the repeats are heard (mix 100), no dither, no limiter.
ParameterSnapshot plainDelay()
{
    auto p = suvel::defaultParameterValues();
    const auto set = [&p] (int index, float value) { p[(size_t) index] = value; };

    set (P::gateEnabled, 0.0f);
    set (P::ampEnabled, 0.0f);
    set (P::cabEnabled, 0.0f);
    set (P::chorusEnabled, 0.0f);
    set (P::modEnabled, 0.0f);
    set (P::reverbEnabled, 0.0f);
    set (P::outputLimiter, 0.0f);
    set (P::outputDither, 0.0f);
    set (P::delayEnabled, 1.0f);
    set (P::delayMix, 100.0f);
    set (P::delayFeedback, 0.0f);
    set (P::delaySync, 0.0f);
    set (P::delayTime, 100.0f);
    set (P::delayDuck, 0.0f);
    return p;
}

void setValue (ParameterSnapshot& p, int index, float value)
{
    p[(size_t) index] = value;
}

void engineDelayRender (SoundEngine& engine, std::vector<float>& left, std::vector<float>& right, const ParameterSnapshot& p,
             bool bypassed = false)
{
    for (size_t start = 0; start < left.size(); start += 480)
        engine.process (left.data() + start, right.data() + start, (int) std::min<size_t> (480, left.size() - start),
                        p.data(), bypassed);
}

int engineDelayFirstNonZero (const std::vector<float>& x)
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
    setValue (p, P::delaySync, c.sync);
    setValue (p, P::delayTime, c.time);
    setValue (p, P::tempoBpm, c.bpm);
    setValue (p, P::delayDivision, c.division);

    auto engine = std::make_unique<SoundEngine>();
    engine->prepare (48000.0);
    const int latency = engine->maxLatency + engine->lookahead;
    std::vector<float> left ((size_t) (latency + c.expectedSamples + 2000)), right (left.size());
    left[0] = 0.25f;
    engineDelayRender (*engine, left, right, p);

    EXPECT_EQ (engineDelayFirstNonZero (left), latency + c.expectedSamples);
    EXPECT_EQ (engineDelayFirstNonZero (right), -1); // without ping-pong the left note stays left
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
        setValue (p, P::delayFeedback, 70.0f);
        setValue (p, P::delayMix, 50.0f);
        auto engine = std::make_unique<SoundEngine>();
        engine->prepare (48000.0);

        std::vector<float> left (9600), right (9600);
        left[0] = 0.25f;
        engineDelayRender (*engine, left, right, p);

        std::vector<float> pause (960, 0.0f), pauseRight (960, 0.0f);
        engineDelayRender (*engine, pause, pauseRight, p, bypassInBetween);

        std::vector<float> after (48000, 0.0f), afterRight (48000, 0.0f);
        engineDelayRender (*engine, after, afterRight, p);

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

namespace
{

//==============================================================================
// Turning the time while a steady tone sounds. The tone's period is a whole number of samples,
// so the level of each period of the output is exact; only the repeats are heard (mix 100).

struct TimeChangeRun
{
    std::vector<float> out;
    int engineLookahead = 0;
};

// The tone from sample 0, the parameters switched from `before` to `after` at `changeAt`
// (a multiple of the 480-sample blocks, so also a slice start).
TimeChangeRun renderTimeChange (const ParameterSnapshot& before, const ParameterSnapshot& after, int period,
                                int changeAt, int length)
{
    auto engine = std::make_unique<SoundEngine>();
    engine->prepare (48000.0);
    TimeChangeRun run;
    run.engineLookahead = engine->lookahead;
    run.out.resize ((size_t) length);
    std::vector<float> right ((size_t) length);

    for (int i = 0; i < length; ++i)
        run.out[(size_t) i] = right[(size_t) i] = 0.25f * (float) std::sin (2.0 * M_PI * (double) i / (double) period);

    for (int start = 0; start < length; start += 480)
        engine->process (run.out.data() + start, right.data() + start, std::min (480, length - start),
                         start < changeAt ? before.data() : after.data(), false);
    return run;
}

// Level in dB of each whole period from `from` on, against the tone's level 0.25.
std::vector<double> periodLevels (const std::vector<float>& x, int from, int period)
{
    std::vector<double> levels;
    for (int start = from; start + period <= (int) x.size(); start += period)
    {
        double sum = 0.0;
        for (int i = start; i < start + period; ++i)
            sum += (double) x[(size_t) i] * x[(size_t) i];
        levels.push_back (20.0 * std::log10 (std::sqrt (2.0 * sum / period) / 0.25 + 1.0e-12));
    }
    return levels;
}

// Separate stretches in which the level is down by more than 0.5 dB.
int countDips (const std::vector<double>& levels)
{
    int dips = 0;
    bool inDip = false;
    for (double db : levels)
    {
        if (db < -0.5 && ! inDip)
            ++dips;
        inDip = db < -0.5;
    }
    return dips;
}

// Largest deviation, in samples, of the spacing of rising zero crossings from the period.
double largestPeriodError (const std::vector<float>& x, int from, int to, int period)
{
    double previous = -1.0, worst = 0.0;
    for (int i = from + 1; i < to; ++i)
    {
        const float a = x[(size_t) i - 1], b = x[(size_t) i];
        if (a < 0.0f && b >= 0.0f)
        {
            const double crossing = (double) (i - 1) + (double) a / (double) (a - b);
            if (previous >= 0.0)
                worst = std::max (worst, std::abs (crossing - previous - period));
            previous = crossing;
        }
    }
    return worst;
}

struct TimeStepCase
{
    const char* what;
    int period;               // samples: 64 (750 Hz) puts the two taps a quarter period apart
    bool synced;
    float fromValue, toValue; // P::delayTime in ms, or with sync P::tempoBpm at "1/8D"
    double expectedDipDb;     // the middle of one linear crossfade of the two taps
};

class SoundEngineDelayTimeStep : public ::testing::TestWithParam<TimeStepCase> {};

// Free 375 -> 500 ms, or a tapped tempo 120 -> 90 BPM with the synced "1/8D" (the same two
// times): one 50 ms crossfade from the 375 ms tap to the 500 ms tap, and nothing more.
TEST_P (SoundEngineDelayTimeStep, OneFiftyMillisecondCrossfadeWithoutPitchChange)
{
    const auto c = GetParam();
    auto before = plainDelay();
    setValue (before, P::delaySync, c.synced ? 1.0f : 0.0f);
    setValue (before, P::delayDivision, 7.0f);
    setValue (before, c.synced ? P::tempoBpm : P::delayTime, c.fromValue);
    auto after = before;
    setValue (after, c.synced ? P::tempoBpm : P::delayTime, c.toValue);

    const int changeAt = 480 * 60, length = changeAt + 48000, fadeLength = 2400;
    const auto run = renderTimeChange (before, after, c.period, changeAt, length);
    const auto settled = renderTimeChange (after, after, c.period, changeAt, length);

    // The delay runs before the limiter's lookahead, so that is when the change is heard.
    // Levels are taken against the steady repeats before it (the loop filters shape the tone).
    const int fadeStart = changeAt + run.engineLookahead;
    const double steadyDb = periodLevels (run.out, fadeStart - 20 * c.period, c.period).front();
    auto levels = periodLevels (run.out, fadeStart, c.period);
    for (auto& db : levels)
        db -= steadyDb;

    const auto lowest = std::min_element (levels.begin(), levels.end());
    const double deepest = *lowest;
    EXPECT_GT (deepest, -3.5) << c.what;
    EXPECT_NEAR (deepest, c.expectedDipDb, 0.1) << c.what;
    if (c.expectedDipDb < -0.5) // the taps weigh the same half way through the fade
    {
        EXPECT_NEAR ((double) (lowest - levels.begin()) * c.period, fadeLength / 2, 2.0 * c.period) << c.what;
    }

    // One dip, within the 50 ms of the fade; from its end on the output is the 500 ms tap, as
    // if the time had always been 500 ms.
    EXPECT_EQ (countDips (levels), c.expectedDipDb < -0.5 ? 1 : 0) << c.what;
    for (size_t k = (size_t) (fadeLength / c.period) + 1; k < levels.size(); ++k)
        ASSERT_NEAR (levels[k], 0.0, 0.05) << c.what << " period " << k;
    for (int i = fadeStart + fadeLength + 480; i < length; ++i)
        ASSERT_NEAR (run.out[(size_t) i], settled.out[(size_t) i], 1.0e-3f) << c.what << " at " << i;

    // The pitch holds: every period through the change lasts its length to within 1.5 %.
    EXPECT_LT (largestPeriodError (run.out, fadeStart - 4800, length, c.period), 0.015 * c.period) << c.what;
}

INSTANTIATE_TEST_SUITE_P (FreeAndTapped, SoundEngineDelayTimeStep,
                          ::testing::Values (TimeStepCase { "free, quarter period apart", 64, false, 375.0f, 500.0f, -3.01 },
                                             TimeStepCase { "free, in phase", 48, false, 375.0f, 500.0f, 0.0 },
                                             TimeStepCase { "free, eighth period apart", 128, false, 375.0f, 500.0f, -0.69 },
                                             TimeStepCase { "tapped, quarter period apart", 64, true, 120.0f, 90.0f, -3.01 },
                                             TimeStepCase { "tapped, in phase", 48, true, 120.0f, 90.0f, 0.0 }));

} // namespace
