#include "engine/stages/DelayStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace suvel
{
namespace
{

constexpr double delayStageTestRate = 48000.0;

DelayStage::Settings openDelay()
{
    DelayStage::Settings s;
    s.sync = false;
    s.time = 20.0f;
    s.feedback = 0.0f;
    s.lowCut = 20.0f;
    s.highCut = 16000.0f;
    s.pingPong = false;
    s.duck = 0.0f;
    s.mix = SliceRamp::constant (100.0f);
    s.enabled = SliceRamp::constant (1.0f);
    return s;
}

struct DelayStageStereo
{
    std::vector<float> left, right;

    explicit DelayStageStereo (size_t n) : left (n, 0.0f), right (n, 0.0f) {}
};

// Processes in slices of 512 with the settings the callback gives for each slice start, and the mix.
template <typename SettingsAt>
DelayStageStereo runDelay (DelayStage& stage, const DelayStageStereo& in, SettingsAt settingsAt, float mix = 100.0f)
{
    DelayStageStereo out = in;
    const size_t n = in.left.size();
    for (size_t start = 0; start < n; start += 512)
    {
        auto settings = settingsAt (start);
        settings.mix = SliceRamp::constant (mix);
        stage.setup (settings);
        stage.process ({ out.left.data() + start, out.right.data() + start, (int) std::min<size_t> (512, n - start) });
    }
    return out;
}

DelayStageStereo runDelay (const DelayStage::Settings& s, const DelayStageStereo& in, float mix = 100.0f)
{
    DelayStage stage;
    stage.prepare (delayStageTestRate);
    return runDelay (stage, in, [&s] (size_t) { return s; }, mix);
}

int delayStageFirstNonZero (const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f)
            return (int) i;
    return -1;
}

double energy (const std::vector<float>& x, size_t from, size_t to)
{
    double e = 0.0;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        e += (double) x[i] * x[i];
    return e;
}

struct TimeCase { bool sync; float time, bpm, division; double expectedSamples; };

class DelayTimeTest : public ::testing::TestWithParam<TimeCase> {};

// The first repeat of an impulse lands exactly on the time the settings ask for.
TEST_P (DelayTimeTest, FirstRepeatArrivesAfterTheTime)
{
    const auto c = GetParam();
    auto s = openDelay();
    s.sync = c.sync;
    s.time = c.time;
    s.bpm = c.bpm;
    s.division = c.division;

    EXPECT_NEAR (DelayStage::delayTimeInSamples (s, delayStageTestRate), c.expectedSamples, 1.0e-6);

    DelayStageStereo in ((size_t) std::ceil (c.expectedSamples) + 1000);
    in.left[0] = 1.0f;
    const auto out = runDelay (s, in);
    EXPECT_EQ (delayStageFirstNonZero (out.left), (int) std::floor (c.expectedSamples));
}

INSTANTIATE_TEST_SUITE_P (FreeAndSynced, DelayTimeTest,
                          ::testing::Values (TimeCase { true, 0.0f, 120.0f, 7.0f, 18000.0 },   // 1/8D at 120
                                             TimeCase { true, 0.0f, 20.0f, 11.0f, 576000.0 },  // 1/1 at 20: 12 s
                                             TimeCase { true, 0.0f, 10.0f, 11.0f, 576000.0 },  // below 20 counts as 20
                                             TimeCase { true, 0.0f, 120.0f, 8.0f, 24000.0 },   // 1/4
                                             TimeCase { true, 0.0f, 300.0f, 0.0f, 1200.0 },    // 1/32 at 300
                                             TimeCase { false, 375.0f, 120.0f, 7.0f, 18000.0 },
                                             TimeCase { false, 2000.0f, 120.0f, 7.0f, 96000.0 }));

// A time change fades from the old tap to the new one over 50 ms instead of sweeping the
// read position, so a steady tone keeps its pitch throughout.
TEST (DelayStage, TimeChangeCrossfadesWithoutPitchGlide)
{
    const double frequency = 1002.0;
    const size_t n = 48000;
    DelayStageStereo in (n);
    for (size_t i = 0; i < n; ++i)
        in.left[i] = in.right[i] = (float) std::sin (2.0 * M_PI * frequency * (double) i / delayStageTestRate);

    auto s = openDelay();
    s.time = 375.0f;
    const size_t changeAt = 512 * 40; // after the first repeats have arrived
    DelayStage stage;
    stage.prepare (delayStageTestRate);
    std::vector<float> fades;
    DelayStageStereo out = in;

    for (size_t start = 0; start < n; start += 512)
    {
        s.time = start < changeAt ? 375.0f : 500.0f;
        stage.setup (s);
        fades.push_back (stage.getTimeFade());
        stage.process ({ out.left.data() + start, out.right.data() + start, (int) std::min<size_t> (512, n - start) });
    }

    EXPECT_DOUBLE_EQ (stage.getTimeCurrent(), 24000.0);
    EXPECT_DOUBLE_EQ (stage.getTimePrevious(), 18000.0);
    EXPECT_EQ (fades[40], 0.0f);
    EXPECT_EQ (fades[45], 1.0f); // 2400 samples later the fade is over

    // Count zero crossings in the 50 ms of the fade: a glide would move them far off 100.
    int crossings = 0;
    for (size_t i = changeAt + 1; i < changeAt + 2400; ++i)
        if ((out.left[i - 1] < 0.0f) != (out.left[i] < 0.0f))
            ++crossings;
    EXPECT_NEAR (crossings, 2.0 * frequency * 0.05, 3.0);

    for (size_t i = changeAt; i < changeAt + 2400; ++i)
        ASSERT_LT (std::abs (out.left[i]), 1.05f);
}

TEST (DelayStage, TimeChangesWaitForTheRunningFadeAndTinyOnesAreIgnored)
{
    DelayStage stage;
    stage.prepare (delayStageTestRate);
    auto s = openDelay();
    s.time = 375.0f;
    s.mix = SliceRamp::constant (50.0f);
    stage.setup (s);
    EXPECT_EQ (stage.getTimeFade(), 1.0f);

    s.time = std::nextafter (375.0f, 400.0f); // far under 0.01 sample
    stage.setup (s);
    EXPECT_EQ (stage.getTimeFade(), 1.0f);
    EXPECT_DOUBLE_EQ (stage.getTimeCurrent(), 18000.0);

    s.time = 400.0f;
    stage.setup (s);
    EXPECT_DOUBLE_EQ (stage.getTimeCurrent(), 19200.0);

    float l = 0.0f, r = 0.0f;
    stage.process ({ &l, &r, 1 });
    s.time = 450.0f; // arrives during the fade: waits
    stage.setup (s);
    EXPECT_DOUBLE_EQ (stage.getTimeCurrent(), 19200.0);

    for (int i = 0; i < 2400; ++i)
        stage.process ({ &l, &r, 1 });
    stage.setup (s);
    EXPECT_DOUBLE_EQ (stage.getTimePrevious(), 19200.0);
    EXPECT_DOUBLE_EQ (stage.getTimeCurrent(), 21600.0);

    stage.reset();
    s.time = 100.0f;
    stage.setup (s); // after a reset the time is taken without a fade
    EXPECT_EQ (stage.getTimeFade(), 1.0f);
    EXPECT_DOUBLE_EQ (stage.getTimeCurrent(), 4800.0);
}

// With ping-pong a left-only note enters the left line at half level and the repeats
// alternate: left, right, left. Without it the right side stays silent.
TEST (DelayStage, PingPongAlternatesSides)
{
    auto s = openDelay();
    s.time = 100.0f; // 4800 samples
    s.feedback = 50.0f;
    const size_t t = 4800;
    DelayStageStereo in (5 * t);
    in.left[0] = 1.0f;

    s.pingPong = true;
    const auto pp = runDelay (s, in);
    s.pingPong = false;
    const auto straight = runDelay (s, in);

    EXPECT_EQ (delayStageFirstNonZero (pp.left), (int) t);
    EXPECT_EQ (delayStageFirstNonZero (pp.right), (int) (2 * t));
    EXPECT_EQ (delayStageFirstNonZero (straight.right), -1);

    // Half the amplitude of the straight repeat: a quarter of its energy.
    EXPECT_NEAR (energy (pp.left, t, 2 * t) / energy (straight.left, t, 2 * t), 0.25, 1.0e-4);

    // Each window is dominated by the side whose turn it is.
    EXPECT_GT (energy (pp.right, 2 * t, 3 * t), 100.0 * energy (pp.left, 2 * t + 200, 3 * t));
    EXPECT_GT (energy (pp.left, 3 * t, 4 * t), 100.0 * energy (pp.right, 3 * t + 200, 4 * t));
}

struct DuckCase { double levelDb, expectedDuckDb; };

class DelayDuckTest : public ::testing::TestWithParam<DuckCase> {};

// A steady playing level lowers the repeats by the ducking amount scaled over -36..-12 dBFS.
TEST_P (DelayDuckTest, RepeatsAreLoweredByThePlayingLevel)
{
    const auto c = GetParam();
    const float amplitude = (float) std::pow (10.0, c.levelDb / 20.0);
    const size_t n = 24000;
    DelayStageStereo in (n);
    for (size_t i = 0; i < n; ++i)
        in.left[i] = in.right[i] = (i / 48) % 2 == 0 ? amplitude : -amplitude; // |x| steady

    auto s = openDelay();
    s.duck = 0.0f;
    const auto plain = runDelay (s, in);
    s.duck = 12.0f;
    const auto ducked = runDelay (s, in);

    const double ratioDb = 10.0 * std::log10 (energy (ducked.left, 12000, n) / energy (plain.left, 12000, n));
    EXPECT_NEAR (ratioDb, -c.expectedDuckDb, 0.02) << c.levelDb;
}

INSTANTIATE_TEST_SUITE_P (Levels, DelayDuckTest,
                          ::testing::Values (DuckCase { -6.0, 12.0 }, DuckCase { -12.0, 12.0 }, DuckCase { -24.0, 6.0 },
                                             DuckCase { -30.0, 3.0 }, DuckCase { -40.0, 0.0 }));

TEST (DelayStage, EightyFivePercentFeedbackDecays)
{
    for (bool pingPong : { false, true })
    {
        auto s = openDelay();
        s.feedback = 85.0f;
        s.pingPong = pingPong;
        DelayStageStereo in (48000 * 6);
        in.left[0] = 1.0f;
        in.right[0] = 1.0f;
        const auto out = runDelay (s, in);

        const double early = energy (out.left, 0, 48000) + energy (out.right, 0, 48000);
        const double late = energy (out.left, 48000 * 5, 48000 * 6) + energy (out.right, 48000 * 5, 48000 * 6);
        EXPECT_GT (early, 0.1);
        EXPECT_LT (late, early * 1.0e-8) << "ping-pong " << pingPong;
    }
}

// Loud material at full feedback stays bounded and dies away once the input stops.
TEST (DelayStage, HotRepeatsStayBoundedAndDie)
{
    auto s = openDelay();
    s.feedback = 85.0f;
    s.time = 50.0f;
    s.lowCut = 20.0f;
    s.highCut = 16000.0f;
    DelayStageStereo in (48000 * 8);
    for (size_t i = 0; i < 48000; ++i)
        in.left[i] = in.right[i] = (i / 24) % 2 == 0 ? 6.0f : -6.0f;

    const auto out = runDelay (s, in, 50.0f);
    for (size_t i = 0; i < out.left.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i])) << i;
        ASSERT_LT (std::abs (out.left[i]), 20.0f) << i;
    }
    EXPECT_LT (energy (out.left, 48000 * 7, 48000 * 8), 1.0e-6);
}

TEST (FeedbackLimit, IdentityWithinOneThenSmoothAndRising)
{
    for (float x : { -1.0f, -0.999f, -0.3f, 0.0f, 0.5f, 0.999f, 1.0f })
        EXPECT_EQ (limitFeedback (x), x);

    // Just past 1 the limit continues from 1 with slope 1: no jump down.
    EXPECT_NEAR (limitFeedback (1.001f), 1.001f, 1.0e-5f);
    EXPECT_NEAR (limitFeedback (-1.001f), -1.001f, 1.0e-5f);

    float previous = limitFeedback (-50.0f);
    for (float x = -50.0f; x <= 50.0f; x += 0.01f)
    {
        const float y = limitFeedback (x);
        ASSERT_GE (y, previous) << x;
        ASSERT_LE (std::abs (y), 2.0f) << x;
        ASSERT_EQ (limitFeedback (-x), -y) << x;
        previous = y;
    }
}

// Switched off, the delay takes nothing new in, the dry signal returns to full level, and
// what is already in the lines still repeats at the mix level.
TEST (DelayStage, SwitchedOffKeepsTheTailButTakesNothingIn)
{
    auto s = openDelay();
    s.time = 100.0f; // 4800 samples

    const auto run = [&s] (bool noteWhileOff)
    {
        DelayStage stage;
        stage.prepare (delayStageTestRate);
        auto on = s;
        DelayStageStereo first (512);
        first.left[0] = 1.0f;
        runDelay (stage, first, [&on] (size_t) { return on; }, 50.0f);

        auto off = s;
        off.enabled = SliceRamp::constant (0.0f);
        DelayStageStereo second (9600);
        second.left[100] = noteWhileOff ? 1.0f : 0.0f;
        return runDelay (stage, second, [&off] (size_t) { return off; }, 50.0f);
    };

    const auto withNote = run (true);
    const auto withoutNote = run (false);

    EXPECT_EQ (withNote.left[100], 1.0f); // dry at full level
    EXPECT_GT (energy (withNote.left, 4800 - 512, 4800 - 512 + 400), 0.01); // the earlier repeat
    for (size_t i = 0; i < withNote.left.size(); ++i)
    {
        if (i != 100)
        {
            ASSERT_EQ (withNote.left[i], withoutNote.left[i]) << i;
        }
    }
}

// Switched off, the delay rests once its tail has died away, and when it is switched on
// again it answers a note exactly as a fresh delay does.
TEST (DelayStage, RestsWhenSilentAndWakesLikeAFreshDelay)
{
    auto on = openDelay();
    on.time = 50.0f;
    on.feedback = 60.0f;
    on.pingPong = true;
    auto off = on;
    off.enabled = SliceRamp::constant (0.0f);

    DelayStage used;
    used.prepare (delayStageTestRate);
    DelayStageStereo note (4800);
    note.left[0] = 0.5f;
    runDelay (used, note, [&on] (size_t) { return on; }, 50.0f);

    int slicesUntilIdle = 0;
    for (; slicesUntilIdle < 2000 && ! used.isIdle(); ++slicesUntilIdle)
        runDelay (used, DelayStageStereo (512), [&off] (size_t) { return off; }, 50.0f);
    EXPECT_TRUE (used.isIdle());
    EXPECT_GT (slicesUntilIdle, 10); // not before the repeats have died away

    DelayStage fresh;
    fresh.prepare (delayStageTestRate);
    const auto a = runDelay (used, note, [&on] (size_t) { return on; }, 50.0f);
    const auto b = runDelay (fresh, note, [&on] (size_t) { return on; }, 50.0f);
    EXPECT_FALSE (used.isIdle());
    for (size_t i = 0; i < a.left.size(); ++i)
    {
        ASSERT_EQ (a.left[i], b.left[i]) << i;
        ASSERT_EQ (a.right[i], b.right[i]) << i;
    }
}

TEST (DelayStage, BypassKeepsInputOutAndClearTailsSilences)
{
    auto s = openDelay();
    s.time = 50.0f;
    s.bypassAmount = 1.0f;
    DelayStageStereo in (4800);
    in.left[0] = 1.0f;
    const auto bypassed = runDelay (s, in, 50.0f);
    EXPECT_EQ (bypassed.left[0], 0.5f); // the dry impulse
    EXPECT_EQ (energy (bypassed.left, 1, in.left.size()), 0.0);

    s.bypassAmount = 0.0f;
    DelayStage stage;
    stage.prepare (delayStageTestRate);
    DelayStageStereo note (512);
    note.left[0] = 1.0f;
    runDelay (stage, note, [&s] (size_t) { return s; });
    stage.clearTails();
    const auto after = runDelay (stage, DelayStageStereo (4800), [&s] (size_t) { return s; });
    EXPECT_EQ (delayStageFirstNonZero (after.left), -1);
}

} // namespace
} // namespace suvel
