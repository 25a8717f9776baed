// The crossfade between the processor's two engines, measured against two reference engines that
// receive exactly what each engine under test receives: the mixed output must be the outgoing
// engine's output moved linearly towards the incoming one's over 50 ms, and nothing else.

#include "core/parameters/ParameterRegistry.h"
#include "engine/render/EngineCrossfade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{

using suvel::EngineCrossfade;
using suvel::ParameterSnapshot;
using suvel::SoundEngine;
namespace P = suvel::ParameterIndex;

constexpr int maxChunk = 512;

ParameterSnapshot engineCrossfadeDefaults() { return suvel::defaultParameterValues(); }

ParameterSnapshot with (ParameterSnapshot values, int index, float value)
{
    values[(size_t) index] = value;
    return values;
}

struct Stereo
{
    std::vector<float> left, right;
    int size() const { return (int) left.size(); }
};

// Two tones and a little noise, different on each side.
Stereo guitarLike (int length, uint32_t seed = 5u)
{
    Stereo s { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
    uint32_t state = seed;
    for (int n = 0; n < length; ++n)
    {
        state = state * 1664525u + 1013904223u;
        const float noise = ((float) (state >> 8) / 16777216.0f - 0.5f) * 0.02f;
        s.left[(size_t) n] = 0.3f * (float) std::sin (0.031 * n) + 0.1f * (float) std::sin (0.27 * n) + noise;
        s.right[(size_t) n] = 0.25f * (float) std::sin (0.043 * n + 1.0) + noise;
    }
    return s;
}

Stereo engineCrossfadeConstant (int length, float value)
{
    return { std::vector<float> ((size_t) length, value), std::vector<float> ((size_t) length, value) };
}

// What one stretch of rendering gave, sample by sample. Outside a fade `outgoing` and `incoming` both
// hold the running engine's output.
struct Take
{
    Stereo mixed, outgoing, incoming;
    std::vector<double> weight;        // the weight the incoming engine should have
    std::vector<char> inFade;          // whether both engines rendered the sample
    std::vector<bool> fadingAfterChunk;
    std::vector<bool> expectedFadingAfterChunk;
};

/** Two engines under a crossfade, and a reference engine beside each that gets the same calls. */
class CrossfadeRig
{
public:
    explicit CrossfadeRig (double rate) : sampleRate (rate)
    {
        for (auto* set : { &engines, &references })
            for (auto& engine : *set)
            {
                engine = std::make_unique<SoundEngine>();
                engine->prepare (rate);
            }

        crossfade = std::make_unique<EngineCrossfade> (*engines[0], *engines[1]);
        crossfade->prepare (rate);
    }

    /** Starts a fade: the standby engine and its reference are reset, the running one goes on with `from`. */
    void start (const ParameterSnapshot& from, const ParameterSnapshot& to)
    {
        crossfade->start (from, to);
        references[(size_t) (1 - running)]->reset();
        fadeFrom = from;
        fadePosition = 0;
        fading = true;
    }

    void prepare()
    {
        crossfade->prepare (sampleRate);
        running = 0;
        fading = false;
    }

    /** Renders `input` in chunks of at most 512, with the values that `valuesAt` gives for each chunk's
        first sample. */
    Take render (const Stereo& input, int chunk, const std::function<ParameterSnapshot (int)>& valuesAt)
    {
        chunk = std::min (chunk, maxChunk);
        const int length = input.size();
        Take take { input, input, input, std::vector<double> ((size_t) length, 0.0), std::vector<char> ((size_t) length, 0), {}, {} };

        for (int start = 0; start < length; start += chunk)
        {
            const int n = std::min (chunk, length - start);
            const auto values = valuesAt (start);
            float* left = take.mixed.left.data() + start;
            float* right = take.mixed.right.data() + start;
            crossfade->process (left, right, standby[0], standby[1], n, values.data(), false);

            // The references: the running one with `from` while fading, the incoming one with the values.
            float* outLeft = take.outgoing.left.data() + start;
            float* outRight = take.outgoing.right.data() + start;
            float* inLeft = take.incoming.left.data() + start;
            float* inRight = take.incoming.right.data() + start;

            if (! fading)
            {
                references[(size_t) running]->process (outLeft, outRight, n, values.data(), false);
                std::copy_n (outLeft, n, inLeft);
                std::copy_n (outRight, n, inRight);
            }
            else
            {
                references[(size_t) running]->process (outLeft, outRight, n, fadeFrom.data(), false);
                references[(size_t) (1 - running)]->process (inLeft, inRight, n, values.data(), false);
                std::fill_n (take.inFade.begin() + start, n, 1);

                // The weight goes from 0 by 1 / length per sample; once it reaches 1 the fade is over,
                // though the rest of the chunk still comes from both engines.
                const int fadeLength = expectedFadeLength();
                for (int i = 0; i < n; ++i)
                    take.weight[(size_t) (start + i)] = std::min (1.0, (double) (fadePosition + i) / fadeLength);

                fadePosition += n;
                if (fadePosition >= fadeLength)
                {
                    fading = false;
                    running = 1 - running;
                }
            }

            take.fadingAfterChunk.push_back (crossfade->isFading());
            take.expectedFadingAfterChunk.push_back (fading);
        }

        return take;
    }

    Take render (const Stereo& input, int chunk, const ParameterSnapshot& values)
    {
        return render (input, chunk, [&] (int) { return values; });
    }

    int expectedFadeLength() const { return std::max (1, (int) (sampleRate * 0.05)); }

    const double sampleRate;

private:
    std::unique_ptr<SoundEngine> engines[2], references[2];
    std::unique_ptr<EngineCrossfade> crossfade;
    float standby[2][maxChunk] {}; // the standby engine's copy of a chunk, as the renderer gives it
    ParameterSnapshot fadeFrom {};
    int running = 0;
    int fadePosition = 0;
    bool fading = false;
};

/** Outside a fade the mix is the running engine's output, bit for bit; inside it is the outgoing
    output moved by the weight towards the incoming one. */
void expectMixFollowsTheWeight (const Take& take, const char* what)
{
    int wrong = 0;
    for (size_t n = 0; n < take.weight.size() && wrong < 5; ++n)
        for (auto side : { &Stereo::left, &Stereo::right })
        {
            const double a = (take.outgoing.*side)[n], b = (take.incoming.*side)[n];
            const double y = (take.mixed.*side)[n];

            if (! take.inFade[n])
            {
                if (y != a)
                {
                    ++wrong;
                    ADD_FAILURE() << what << ": sample " << n << " is " << y << ", the running engine gave " << a;
                }
                continue;
            }

            const double expected = a + (b - a) * take.weight[n];
            if (std::abs (y - expected) > 1.0e-6 * (std::abs (a) + std::abs (b)) + 1.0e-9)
            {
                ++wrong;
                ADD_FAILURE() << what << ": sample " << n << " is " << y << ", expected " << expected
                              << " (outgoing " << a << ", incoming " << b << ", weight " << take.weight[n] << ")";
            }
        }
}

void expectFadingFlagFollowsTheLength (const Take& take, const char* what)
{
    ASSERT_EQ (take.fadingAfterChunk.size(), take.expectedFadingAfterChunk.size());
    for (size_t c = 0; c < take.fadingAfterChunk.size(); ++c)
        ASSERT_EQ (take.fadingAfterChunk[c], take.expectedFadingAfterChunk[c]) << what << ": after chunk " << c;
}

//==============================================================================
struct LengthCase
{
    double rate;
    int chunk;
    int fadeLength; // 50 ms, whole samples
};

void PrintTo (const LengthCase& c, std::ostream* os) { *os << c.rate << " Hz in chunks of " << c.chunk; }

class CrossfadeLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P (CrossfadeLength, MovesLinearlyToTheIncomingEngineInFiftyMilliseconds)
{
    const auto& c = GetParam();
    CrossfadeRig rig (c.rate);
    ASSERT_EQ (rig.expectedFadeLength(), c.fadeLength);

    const auto from = engineCrossfadeDefaults();
    const auto to = with (with (engineCrossfadeDefaults(), P::outputLevel, 6.0f), P::ampGain, 7.5f);
    const int warmUp = (int) (0.1 * c.rate);

    const auto before = rig.render (guitarLike (warmUp, 1u), c.chunk, from);
    expectMixFollowsTheWeight (before, "before the fade");

    rig.start (from, to);
    const auto fade = rig.render (guitarLike (c.fadeLength + warmUp, 2u), c.chunk, to);
    expectFadingFlagFollowsTheLength (fade, "fade");
    expectMixFollowsTheWeight (fade, "fade");

    // Halfway through, the mix is neither engine alone.
    const size_t half = (size_t) c.fadeLength / 2;
    EXPECT_NE (fade.mixed.left[half], fade.outgoing.left[half]);
    EXPECT_NE (fade.mixed.left[half], fade.incoming.left[half]);

    // The fade ends with the chunk that reaches 50 ms; from then on the incoming engine plays alone.
    const size_t firstAlone = (size_t) ((c.fadeLength + c.chunk - 1) / c.chunk * c.chunk);
    for (size_t n = 0; n < fade.weight.size(); ++n)
        ASSERT_EQ (fade.inFade[n] != 0, n < firstAlone) << n;
}

INSTANTIATE_TEST_SUITE_P (EngineCrossfade, CrossfadeLength,
                          ::testing::Values (LengthCase { 44100.0, 512, 2205 },
                                             LengthCase { 48000.0, 512, 2400 },
                                             LengthCase { 48000.0, 1, 2400 },
                                             LengthCase { 48000.0, 97, 2400 },
                                             LengthCase { 48000.0, 480, 2400 }, // the fade ends on a chunk edge
                                             LengthCase { 96000.0, 300, 4800 },
                                             LengthCase { 192000.0, 512, 9600 }));

//==============================================================================
// Click-free: a sample-to-sample step of the mix is never larger than the larger step of the two
// engines plus the fade's own slope, the difference between them over the fade length.

struct SettingsChange
{
    const char* what;
    std::function<ParameterSnapshot()> from, to;
};

void PrintTo (const SettingsChange& c, std::ostream* os) { *os << c.what; }

class CrossfadeSteps : public ::testing::TestWithParam<SettingsChange> {};

TEST_P (CrossfadeSteps, AddNoStepBeyondTheEnginesOwnAndTheFadeSlope)
{
    const auto& c = GetParam();
    CrossfadeRig rig (48000.0);
    const auto from = c.from(), to = c.to();
    const int length = 3 * rig.expectedFadeLength();

    rig.render (guitarLike (4800, 3u), 256, from);
    rig.start (from, to);
    const auto take = rig.render (guitarLike (length, 4u), 256, to);
    expectMixFollowsTheWeight (take, c.what);

    const double slope = 1.0 / rig.expectedFadeLength();
    double worstExcess = -1.0;
    for (auto side : { &Stereo::left, &Stereo::right })
    {
        const auto& y = take.mixed.*side;
        const auto& a = take.outgoing.*side;
        for (size_t n = 1; n < y.size(); ++n)
        {
            const auto& b = take.incoming.*side;
            const double allowed = std::max (std::abs ((double) a[n] - a[n - 1]), std::abs ((double) b[n] - b[n - 1]))
                                 + slope * std::abs ((double) b[n - 1] - a[n - 1]) + 1.0e-6;
            worstExcess = std::max (worstExcess, std::abs ((double) y[n] - y[n - 1]) - allowed);
        }
    }
    EXPECT_LE (worstExcess, 0.0);
}

INSTANTIATE_TEST_SUITE_P (
    EngineCrossfade, CrossfadeSteps,
    ::testing::Values (
        SettingsChange { "level up 12 dB", engineCrossfadeDefaults, [] { return with (engineCrossfadeDefaults(), P::outputLevel, 12.0f); } },
        SettingsChange { "amplifier switched off", engineCrossfadeDefaults, [] { return with (engineCrossfadeDefaults(), P::ampEnabled, 0.0f); } },
        SettingsChange { "other channel, more gain",
                         engineCrossfadeDefaults, [] { return with (with (engineCrossfadeDefaults(), P::ampChannel, 1.0f), P::ampGain, 9.0f); } },
        SettingsChange { "delay and reverb switched on", engineCrossfadeDefaults,
                         [] { return with (with (engineCrossfadeDefaults(), P::delayEnabled, 1.0f), P::reverbEnabled, 1.0f); } },
        SettingsChange { "from near silence to full level", [] { return with (engineCrossfadeDefaults(), P::outputLevel, -60.0f); },
                         [] { return with (engineCrossfadeDefaults(), P::outputLevel, 12.0f); } },
        SettingsChange { "the same values", engineCrossfadeDefaults, engineCrossfadeDefaults }));

//==============================================================================
// Values that change while a fade runs reach the incoming engine only; the outgoing one keeps the
// values the fade started from. When the fade ends they simply go on with the engine that faded in.

struct ChangeCase
{
    const char* what;
    int changeAt; // sample of the fade at whose chunk the values change
};

void PrintTo (const ChangeCase& c, std::ostream* os) { *os << c.what; }

class CrossfadeChanges : public ::testing::TestWithParam<ChangeCase> {};

TEST_P (CrossfadeChanges, ReachOnlyTheIncomingEngineAndGoOnWithIt)
{
    const auto& c = GetParam();
    CrossfadeRig rig (48000.0);
    const auto from = engineCrossfadeDefaults();
    const auto to = with (engineCrossfadeDefaults(), P::outputLevel, -6.0f);
    const auto changed = with (with (to, P::outputLevel, 6.0f), P::inputTrim, -12.0f);

    rig.render (guitarLike (4800, 5u), 240, from);
    rig.start (from, to);
    const auto take = rig.render (guitarLike (3 * rig.expectedFadeLength(), 6u), 240,
                                  [&] (int sample) { return sample >= c.changeAt ? changed : to; });
    expectFadingFlagFollowsTheLength (take, c.what);
    expectMixFollowsTheWeight (take, c.what);
}

INSTANTIATE_TEST_SUITE_P (EngineCrossfade, CrossfadeChanges,
                          ::testing::Values (ChangeCase { "with the first chunk", 0 },
                                             ChangeCase { "a quarter into the fade", 600 },
                                             ChangeCase { "with the fade's last chunk", 2160 },
                                             ChangeCase { "just after the fade", 2400 },
                                             ChangeCase { "long after the fade", 4800 }));

TEST (EngineCrossfade, FadedOutEngineIsResetAndFadesBackIn)
{
    CrossfadeRig rig (48000.0);
    const auto first = engineCrossfadeDefaults();
    const auto second = with (engineCrossfadeDefaults(), P::outputLevel, 8.0f);
    const auto third = with (engineCrossfadeDefaults(), P::ampChannel, 1.0f);
    const int length = rig.expectedFadeLength() + 1000;

    rig.render (guitarLike (4800, 7u), 128, first);
    rig.start (first, second);
    expectMixFollowsTheWeight (rig.render (guitarLike (length, 8u), 128, second), "to the second engine");

    rig.start (second, third);
    const auto back = rig.render (guitarLike (length, 9u), 128, third);
    expectFadingFlagFollowsTheLength (back, "back to the first engine");
    expectMixFollowsTheWeight (back, "back to the first engine");

    rig.start (third, first);
    expectMixFollowsTheWeight (rig.render (guitarLike (length, 10u), 128, first), "to the second engine again");
}

TEST (EngineCrossfade, PrepareEndsAFadeAndRunsTheFirstEngine)
{
    CrossfadeRig rig (48000.0);
    const auto from = engineCrossfadeDefaults();
    const auto to = with (engineCrossfadeDefaults(), P::outputLevel, 8.0f);

    rig.render (guitarLike (4800, 11u), 256, from);
    rig.start (from, to);
    rig.render (guitarLike (1000, 12u), 256, to);

    rig.prepare();
    const auto after = rig.render (guitarLike (2000, 13u), 256, to);
    for (bool fading : after.fadingAfterChunk)
        EXPECT_FALSE (fading);
    expectMixFollowsTheWeight (after, "after prepare");
}

//==============================================================================
// Silence and steady or extreme input: the mix stays finite and within the larger of the two
// engines' magnitudes, whatever the engines make of the input.

struct InputCase
{
    const char* what;
    std::function<Stereo (int)> make;
};

void PrintTo (const InputCase& c, std::ostream* os) { *os << c.what; }

class CrossfadeInputs : public ::testing::TestWithParam<InputCase> {};

TEST_P (CrossfadeInputs, StayWithinTheEnginesOutputs)
{
    const auto& c = GetParam();
    CrossfadeRig rig (48000.0);
    const auto from = engineCrossfadeDefaults();
    const auto to = with (with (engineCrossfadeDefaults(), P::ampChannel, 1.0f), P::outputLevel, 12.0f);
    const int length = 2 * rig.expectedFadeLength();

    rig.render (c.make (4800), 512, from);
    rig.start (from, to);
    const auto take = rig.render (c.make (length), 512, to);
    expectMixFollowsTheWeight (take, c.what);

    for (auto side : { &Stereo::left, &Stereo::right })
        for (size_t n = 0; n < take.weight.size(); ++n)
        {
            const float y = (take.mixed.*side)[n];
            ASSERT_TRUE (std::isfinite (y)) << n;
            const double bound = std::max (std::abs ((double) (take.outgoing.*side)[n]),
                                           std::abs ((double) (take.incoming.*side)[n]));
            ASSERT_LE (std::abs ((double) y), bound * (1.0 + 1.0e-6) + 1.0e-9) << n;
        }
}

INSTANTIATE_TEST_SUITE_P (
    EngineCrossfade, CrossfadeInputs,
    ::testing::Values (InputCase { "silence", [] (int n) { return engineCrossfadeConstant (n, 0.0f); } },
                       InputCase { "full-scale DC", [] (int n) { return engineCrossfadeConstant (n, 1.0f); } },
                       InputCase { "negative DC", [] (int n) { return engineCrossfadeConstant (n, -0.5f); } },
                       InputCase { "full-scale alternation",
                                   [] (int n)
                                   {
                                       auto s = engineCrossfadeConstant (n, 1.0f);
                                       for (int i = 1; i < n; i += 2)
                                           s.left[(size_t) i] = s.right[(size_t) i] = -1.0f;
                                       return s;
                                   } }));

TEST (EngineCrossfade, SilenceThroughAFadeIsSilence)
{
    CrossfadeRig rig (48000.0);
    const auto from = engineCrossfadeDefaults();
    const auto to = with (engineCrossfadeDefaults(), P::outputLevel, 12.0f);

    rig.render (engineCrossfadeConstant (4800, 0.0f), 512, from);
    rig.start (from, to);
    const auto take = rig.render (engineCrossfadeConstant (2 * rig.expectedFadeLength(), 0.0f), 512, to);

    float peak = 0.0f;
    for (auto side : { &Stereo::left, &Stereo::right })
        for (float v : take.mixed.*side)
            peak = std::max (peak, std::abs (v));
    EXPECT_EQ (peak, 0.0f);
}

} // namespace
