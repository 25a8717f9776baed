/*
 * Tests for the cabinet stage run it over seeded noise, impulses or sines, then compare the
 * outputs of whole runs, mostly bit for bit. runCabinet builds a fresh stage at 48 kHz and turns
 * mix, enabled and level into constant ramps. It calls setup before each 512-sample slice and
 * processes a copy of the input in place. The tests check the room onset against the dry cabinet,
 * the ends of the microphone balance, settings that must or must not match, bypass and mix 0, how
 * dark a microphone sounds at the edge, and wide against baseline vector units.
 */
#include "engine/stages/CabinetStage.h"

#include "ScopedWideVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace suvel
{
namespace
{

// This rate is used both to prepare the stage and in the tests' own arithmetic for onsets and
// sines.
constexpr double cabinetStageTestRate = 48000.0;

struct StereoSignal
{
    // Both channels have the same length; the helpers size everything from left.
    std::vector<float> left, right;
};

// The generator is seeded, so the same seed gives the same samples, which bit-for-bit comparisons
// of separate runs need. Left and right draw in turn from one generator, so the two channels
// differ.
StereoSignal makeNoise (int numSamples, float amplitude, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    StereoSignal s { std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples) };
    for (int i = 0; i < numSamples; ++i)
    {
        s.left[(size_t) i] = uniform (random);
        s.right[(size_t) i] = uniform (random);
    }
    return s;
}

// Puts a unit sample at index 0 of both channels, so numSamples must be at least 1.
StereoSignal makeImpulse (int numSamples)
{
    StereoSignal s { std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples) };
    s.left[0] = 1.0f;
    s.right[0] = 1.0f;
    return s;
}

struct CabinetRun
{
    // These defaults apply as constant ramps over every slice unless a test passes its own.
    float mix = 100.0f, enabled = 1.0f, levelGain = 1.0f;
};

// Runs a freshly prepared cabinet over the signal in slices of 512, as the engine does.
StereoSignal runCabinet (CabinetStage::Settings settings, const StereoSignal& in, CabinetRun run = {})
{
    // A new stage for each call, so no filter or room state carries over between the runs being
    // compared.
    CabinetStage stage;
    stage.prepare (cabinetStageTestRate);
    StereoSignal out = in;
    const int n = (int) in.left.size();
    settings.mix = SliceRamp::constant (run.mix);
    settings.enabled = SliceRamp::constant (run.enabled);
    settings.levelGain = SliceRamp::constant (run.levelGain);

    for (int start = 0; start < n; start += 512)
    {
        // The last slice is shorter: 6000 samples give eleven slices of 512, then one of 368.
        stage.setup (settings);
        stage.process ({ out.left.data() + start, out.right.data() + start, std::min (512, n - start) });
    }
    return out;
}

bool identical (const StereoSignal& a, const StereoSignal& b)
{
    // Vector equality compares floats exactly, so any change of any bit of value counts.
    return a.left == b.left && a.right == b.right;
}

TEST (ChoiceTable, InterpolatesThroughTheMiddleEntryAndClamps)
{
    // Cases walk the table: 0.5 lies halfway from 80 to 105, giving 92.5, and 1.5 lies halfway
    // from 105 to 65, giving 85. Choices below 0 or above 2 clamp to the end values.
    struct Case { double choice, expected; };
    // Model high-pass: from 80 Hz (0) to 65 Hz (2) passes through 105 Hz (1).
    for (auto c : { Case { 0.0, 80.0 }, Case { 0.5, 92.5 }, Case { 1.0, 105.0 }, Case { 1.5, 85.0 },
                    Case { 2.0, 65.0 }, Case { 3.0, 65.0 }, Case { -1.0, 80.0 } })
        EXPECT_DOUBLE_EQ (interpolateChoiceTable (80.0, 105.0, 65.0, c.choice), c.expected) << c.choice;
}

// In the whole cabinet the room shows as the difference from the dry cabinet: nothing
// before the first reflection of each channel, then sound.
TEST (CabinetStage, RoomStartsAtTheFirstReflectionOfEachSize)
{
    // 6000 samples are 125 ms, well past the latest expected onset of 13 ms times 1.7, about 1061
    // samples.
    const auto impulse = makeImpulse (6000);

    for (int size = 0; size < 3; ++size)
    {
        CabinetStage::Settings dry;
        dry.room = 0.0f;
        dry.roomSize = (float) size;
        CabinetStage::Settings wet = dry;
        wet.room = 100.0f;

        const auto a = runCabinet (dry, impulse);
        const auto b = runCabinet (wet, impulse);
        // Scales the per-channel first-reflection time for room sizes 0, 1 and 2.
        const double factor = size == 0 ? 0.6 : size == 1 ? 1.0 : 1.7;

        for (int c = 0; c < 2; ++c)
        {
            const auto& x = c == 0 ? a.left : a.right;
            const auto& y = c == 0 ? b.left : b.right;
            // Stays -1 if dry and wet never differ, which then fails the lower bound.
            int onset = -1;
            for (size_t i = 0; i < x.size() && onset < 0; ++i)
                if (x[i] != y[i])
                    onset = (int) i;

            // For example, the right channel at size 2 gives 48 × 13 × 1.7 = 1060.8 samples, so
            // the onset must fall between 1059 and 1061.
            const double first = cabinetStageTestRate * 0.001 * (c == 0 ? 11.0 : 13.0) * factor;
            EXPECT_GE (onset, (int) std::floor (first) - 1) << "size " << size << " channel " << c;
            EXPECT_LE (onset, (int) std::ceil (first)) << "size " << size << " channel " << c;
        }
    }
}

TEST (CabinetStage, MicBalanceEndsIsolateEachMicrophone)
{
    const auto noise = makeNoise (4096, 0.5f, 7);

    // At balance 0 only microphone 1 is heard: changing microphone 1 changes the output and
    // changing microphone 2 does not. At 100 it is the other way round.
    struct Case { float balance; bool mic1Heard; };
    for (auto c : { Case { 0.0f, true }, Case { 100.0f, false } })
    {
        CabinetStage::Settings base;
        base.micBalance = c.balance;
        base.mic1 = 0.0f; base.position1 = 20.0f;
        base.mic2 = 1.0f; base.position2 = 70.0f;

        CabinetStage::Settings otherMic1 = base;
        otherMic1.mic1 = 2.0f; otherMic1.position1 = 90.0f;
        CabinetStage::Settings otherMic2 = base;
        otherMic2.mic2 = 2.0f; otherMic2.position2 = 0.0f;

        const auto reference = runCabinet (base, noise);
        EXPECT_EQ (identical (reference, runCabinet (otherMic1, noise)), ! c.mic1Heard) << c.balance;
        EXPECT_EQ (identical (reference, runCabinet (otherMic2, noise)), c.mic1Heard) << c.balance;
    }
}

// Settings that must sound the same, to the bit, and near neighbours that must not.
TEST (CabinetStage, EquivalentSettingsSoundTheSame)
{
    // Builds default settings with a single change applied, so each pair differs only where the
    // case says.
    const auto with = [] (auto change)
    {
        CabinetStage::Settings s;
        change (s);
        return s;
    };

    struct Case { const char* what; CabinetStage::Settings a, b; bool same; };
    const Case cases[] {
        { "room 0 adds nothing whatever the size", with ([] (auto& s) { s.room = 0.0f; s.roomSize = 0.0f; }),
          with ([] (auto& s) { s.room = 0.0f; s.roomSize = 2.0f; }), true },
        { "room 1 is heard", with ([] (auto& s) { s.room = 0.0f; }), with ([] (auto& s) { s.room = 1.0f; }), false },
        { "custom IR sounds as the 4x12", with ([] (auto& s) { s.model = 3.0f; }), with ([] (auto& s) { s.model = 2.0f; }), true },
        { "the 1x12 differs", with ([] (auto& s) { s.model = 3.0f; }), with ([] (auto& s) { s.model = 1.0f; }), false },
    };

    const auto noise = makeNoise (8192, 0.5f, 11);
    for (const auto& c : cases)
        EXPECT_EQ (identical (runCabinet (c.a, noise), runCabinet (c.b, noise)), c.same) << c.what;
}

TEST (CabinetStage, SwitchedOffPassesTheAmplifierExactly)
{
    const auto noise = makeNoise (4096, 0.8f, 3);
    CabinetStage::Settings s;
    s.room = 100.0f;
    // Mix 60, enabled 0, level 3: switched off, none of mix, level or the full room may touch the
    // signal.
    const auto out = runCabinet (s, noise, { 60.0f, 0.0f, 3.0f });
    EXPECT_TRUE (identical (out, noise));
}

TEST (CabinetStage, MixZeroGivesTheAmplifierTimesTheLevel)
{
    const auto noise = makeNoise (4096, 0.8f, 5);
    // Mix 0, enabled, level 2. Doubling a float is exact, so exact equality with twice the input
    // can hold.
    const auto out = runCabinet (CabinetStage::Settings(), noise, { 0.0f, 1.0f, 2.0f });
    for (size_t i = 0; i < noise.left.size(); ++i)
    {
        ASSERT_EQ (out.left[i], 2.0f * noise.left[i]);
        ASSERT_EQ (out.right[i], 2.0f * noise.right[i]);
    }
}

// Sine gain of microphone 1 alone, the room and the cuts out of the way.
double micOneGainDb (float position, double frequency)
{
    // Balance 0 isolates microphone 1, room 0 removes reflections, and the cuts sit at 20 Hz and
    // 20 kHz.
    CabinetStage::Settings s;
    s.micBalance = 0.0f;
    s.room = 0.0f;
    s.lowCut = 20.0f;
    s.highCut = 20000.0f;
    s.position1 = position;

    // One second of sine. Only its second half is measured, so the filters' start-up transient is
    // skipped.
    const int n = 48000;
    StereoSignal in { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
    for (int i = 0; i < n; ++i)
        in.left[(size_t) i] = in.right[(size_t) i] = (float) std::sin (2.0 * M_PI * frequency * i / cabinetStageTestRate);

    const auto out = runCabinet (s, in);
    double sumIn = 0.0, sumOut = 0.0;
    for (int i = n / 2; i < n; ++i)
    {
        sumIn += in.left[(size_t) i] * in.left[(size_t) i];
        sumOut += out.left[(size_t) i] * out.left[(size_t) i];
    }
    // Energy ratio in decibels; for example, half the energy gives about -3 dB.
    return 10.0 * std::log10 (sumOut / sumIn);
}

// Moving a microphone to the edge of the cone darkens it: its low-pass halves in frequency.
TEST (CabinetStage, MicrophoneAtTheEdgeIsDarker)
{
    // Each drop is the gain at 12 kHz minus the gain at 500 Hz, more negative when darker. The
    // edge must be at least 6 dB darker than the centre.
    const double centreDrop = micOneGainDb (0.0f, 12000.0) - micOneGainDb (0.0f, 500.0);
    const double edgeDrop = micOneGainDb (100.0f, 12000.0) - micOneGainDb (100.0f, 500.0);
    EXPECT_LT (edgeDrop, centreDrop - 6.0);
}

// The microphones on the wide unit give the baseline unit's samples, bit for bit: each microphone
// alone, mixed, with the room, for each model and pair of microphones.
TEST (CabinetStage, WideMicrophonesAreTheBaselineOnes)
{
    struct Case
    {
        float model, mic1, mic2, balance, room;
    };
    // The last case takes values between table entries for model and microphones, so interpolated
    // settings are covered too.
    const Case cases[] { { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f }, { 1.0f, 2.0f, 0.0f, 100.0f, 30.0f }, { 2.0f, 1.0f, 2.0f, 37.0f, 80.0f },
                         { 1.4f, 0.6f, 1.7f, 50.0f, 10.0f } };
    const auto in = makeNoise (3000, 0.8f, 41);

    for (const auto& c : cases)
    {
        CabinetStage::Settings s;
        s.model = c.model;
        s.mic1 = c.mic1;
        s.mic2 = c.mic2;
        s.micBalance = c.balance;
        s.room = c.room;

        StereoSignal out[2];
        // The bool indexes the results: out[0] is the run with wide false, out[1] with wide true.
        for (bool wide : { false, true })
        {
            const test::ScopedWideVectors unit (wide);
            out[wide] = runCabinet (s, in);
        }

        // memcmp compares bytes, stricter than ==: +0 against -0 or differing NaN bits would fail.
        ASSERT_EQ (std::memcmp (out[0].left.data(), out[1].left.data(), in.left.size() * sizeof (float)), 0) << "model " << c.model << ", balance " << c.balance;
        ASSERT_EQ (std::memcmp (out[0].right.data(), out[1].right.data(), in.right.size() * sizeof (float)), 0) << "model " << c.model << ", balance " << c.balance;
    }
}

} // namespace
} // namespace suvel
