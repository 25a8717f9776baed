#include "core/parameters/ParameterRegistry.h"
#include "engine/SoundEngine.h"
#include "WhiteNoise.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// A signal that is the same on both channels is computed once where the chain keeps the channels
// apart by construction. What comes out must be, bit for bit, what the two-channel computation
// gives: over a signal that is mono, then stereo, then mono again, under every setting that changes
// what the shared part of the chain does.

namespace
{

using suvel::ParameterSnapshot;
using suvel::SoundEngine;
namespace P = suvel::ParameterIndex;

constexpr double engineMonoPathRate = 48000.0;
constexpr int segmentLength = 24000;

bool engineMonoPathSameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }

/** A decaying plucked note with a few harmonics, then a quiet stretch that lets the gate close. */
std::vector<float> engineMonoPathPluck (double frequency, float amplitude, int length)
{
    std::vector<float> x ((size_t) length, 0.0f);
    const int sounding = length * 3 / 4;

    for (int i = 0; i < sounding; ++i)
    {
        const double t = i / engineMonoPathRate;
        double v = 0.0;
        for (int h = 1; h <= 5; ++h)
            v += std::sin (2.0 * 3.14159265358979 * frequency * h * t) / (h * h);
        x[(size_t) i] = (float) (amplitude * std::exp (-4.0 * t) * v);
    }

    return x;
}

struct Input
{
    std::vector<float> left, right;
};

/** Mono, then stereo (the right side quieter and with a little noise of its own), then mono again. */
Input monoStereoMono()
{
    Input in;
    const auto first = engineMonoPathPluck (110.0, 0.4f, segmentLength);
    const auto second = engineMonoPathPluck (147.0, 0.5f, segmentLength);
    const auto noise = suvel::test::whiteNoise ((size_t) segmentLength, 0.01f, 7);
    const auto third = engineMonoPathPluck (196.0, 0.3f, segmentLength);

    for (int i = 0; i < segmentLength; ++i)
    {
        in.left.push_back (first[(size_t) i]);
        in.right.push_back (first[(size_t) i]);
    }

    for (int i = 0; i < segmentLength; ++i)
    {
        in.left.push_back (second[(size_t) i]);
        in.right.push_back (0.7f * second[(size_t) i] + noise[(size_t) i]);
    }

    for (int i = 0; i < segmentLength; ++i)
    {
        in.left.push_back (third[(size_t) i]);
        in.right.push_back (third[(size_t) i]);
    }

    return in;
}

using Settings = std::vector<std::pair<int, float>>;

struct Case
{
    const char* name;
    Settings settings;          // from the start
    Settings stereoPart;        // from the start of the stereo part on
    Settings lastPart;          // from the start of the last mono part on
    bool amplifierMonoInStereo; // the input stage makes the stereo part mono before the amplifier
};

const Case cases[] {
    { "2x Drive, gate on", { { P::ampChannel, 1.0f }, { P::ampGain, 7.0f }, { P::gateEnabled, 1.0f } }, {}, {}, false },
    { "1x Clean, gate off", { { P::engineOversampling, 0.0f }, { P::gateEnabled, 0.0f } }, {}, {}, false },
    { "4x Drive, gate on", { { P::engineOversampling, 2.0f }, { P::ampChannel, 1.0f }, { P::ampGain, 9.0f } }, {}, {}, false },
    { "8x Clean, phase inverted, line input", { { P::engineOversampling, 3.0f }, { P::inputPhase, 1.0f }, { P::inputMode, 1.0f } }, {}, {}, false },
    { "2x, input summed to mono", { { P::inputMono, 1.0f }, { P::ampChannel, 1.0f } }, {}, {}, true },
    { "channel switched in each part", { { P::ampGain, 6.0f } }, { { P::ampChannel, 1.0f } }, { { P::ampChannel, 0.0f } }, false },
    { "oversampling switched in each part", { { P::ampChannel, 1.0f } }, { { P::engineOversampling, 3.0f } },
      { { P::engineOversampling, 2.0f } }, false },
    { "amplifier off, 8x", { { P::ampEnabled, 0.0f }, { P::engineOversampling, 3.0f } }, {}, {}, false },
};

void PrintTo (const Case& c, std::ostream* os) { *os << c.name; }

class SoundEngineMonoPathTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        for (auto* engine : { shortcut.get(), twoChannels.get() })
            engine->prepare (engineMonoPathRate);

        twoChannels->setMonoShortcut (false);
    }

    std::unique_ptr<SoundEngine> shortcut = std::make_unique<SoundEngine>();
    std::unique_ptr<SoundEngine> twoChannels = std::make_unique<SoundEngine>();
};

} // namespace

TEST_P (SoundEngineMonoPathTest, GivesTheTwoChannelResultBitForBit)
{
    const auto& c = GetParam();
    const auto in = monoStereoMono();
    auto p = suvel::defaultParameterValues();
    for (const auto& [index, value] : c.settings)
        p[(size_t) index] = value;

    auto oursLeft = in.left, oursRight = in.right, theirsLeft = in.left, theirsRight = in.right;
    const int blockSizes[] { 480, 512, 100, 37, 1000, 128 };
    const int total = (int) in.left.size();
    bool amplifierMono[3] { true, true, true }, dryMono[3] { true, true, true };

    for (int start = 0, block = 0; start < total; ++block)
    {
        const int n = std::min (blockSizes[block % 6], total - start);
        const int part = start / segmentLength;

        if (start % segmentLength == 0 && part > 0)
            for (const auto& [index, value] : part == 1 ? c.stereoPart : c.lastPart)
                p[(size_t) index] = value;

        shortcut->process (oursLeft.data() + start, oursRight.data() + start, n, p.data(), false);
        twoChannels->process (theirsLeft.data() + start, theirsRight.data() + start, n, p.data(), false);

        // Blocks that straddle two parts count for the later one.
        const int partAtEnd = (start + n - 1) / segmentLength;
        amplifierMono[partAtEnd] = amplifierMono[partAtEnd] && shortcut->didAmplifierRunMono();
        dryMono[partAtEnd] = dryMono[partAtEnd] && shortcut->didDryPathsRunMono();
        EXPECT_FALSE (twoChannels->didAmplifierRunMono() || twoChannels->didDryPathsRunMono());
        start += n;
    }

    for (int i = 0; i < total; ++i)
    {
        ASSERT_TRUE (engineMonoPathSameBits (oursLeft[(size_t) i], theirsLeft[(size_t) i])) << c.name << ", left at " << i;
        ASSERT_TRUE (engineMonoPathSameBits (oursRight[(size_t) i], theirsRight[(size_t) i])) << c.name << ", right at " << i;
    }

    // The shortcut was taken while the signal was mono, and only where it is exact while not.
    EXPECT_TRUE (amplifierMono[0] && dryMono[0]) << c.name;
    EXPECT_EQ (amplifierMono[1], c.amplifierMonoInStereo) << c.name;
    EXPECT_FALSE (dryMono[1]) << c.name;

    // The output is not silent, so the comparison says something.
    float peak = 0.0f;
    for (float x : oursLeft)
        peak = std::max (peak, std::abs (x));
    EXPECT_GT (peak, 0.01f) << c.name;
}

INSTANTIATE_TEST_SUITE_P (Settings, SoundEngineMonoPathTest, ::testing::ValuesIn (cases), [] (const auto& info)
{
    std::string name;
    for (const char* c = info.param.name; *c != 0; ++c)
        if (std::isalnum ((unsigned char) *c))
            name += *c;
    return name;
});

// After a reset both channels start from silence, so the shortcut is taken again at once; after
// different input it comes back once the channels hold the same memory again (here the dry paths,
// whose memory is a plain delay).
TEST (SoundEngineMonoPath, TakenAgainAfterAResetOrOnceTheChannelsAgreeAgain)
{
    auto engine = std::make_unique<SoundEngine>();
    engine->prepare (engineMonoPathRate);
    auto p = suvel::defaultParameterValues();
    p[(size_t) P::inputMono] = 1.0f; // the amplifier sees the same signal on both sides throughout
    const auto in = monoStereoMono();
    std::vector<float> left (in.left.begin() + segmentLength, in.left.end());
    std::vector<float> right (in.right.begin() + segmentLength, in.right.end());

    engine->process (left.data(), right.data(), 256, p.data(), false);
    EXPECT_FALSE (engine->didDryPathsRunMono());
    EXPECT_TRUE (engine->didAmplifierRunMono());

    // The rest of the stereo part, then the mono part: the dry paths agree again once their whole
    // delay has been filled with the same input.
    const int delay = engine->maxLatency + engine->lookahead;
    int start = 256;
    for (; start < segmentLength; start += 256)
        engine->process (left.data() + start, right.data() + start, std::min (256, segmentLength - start), p.data(), false);

    EXPECT_FALSE (engine->didDryPathsRunMono());
    start = segmentLength;
    engine->process (left.data() + start, right.data() + start, delay, p.data(), false);
    start += delay;
    EXPECT_FALSE (engine->didDryPathsRunMono()); // the block that completed the agreement still ran both
    engine->process (left.data() + start, right.data() + start, 64, p.data(), false);
    EXPECT_TRUE (engine->didDryPathsRunMono());

    // Stereo input again, then a reset: mono from the first block on.
    engine->process (left.data(), right.data(), 256, p.data(), false);
    EXPECT_FALSE (engine->didDryPathsRunMono());
    engine->reset();
    std::vector<float> same (left.begin() + segmentLength, left.begin() + segmentLength + 256);
    auto copy = same;
    engine->process (same.data(), copy.data(), 256, p.data(), false);
    EXPECT_TRUE (engine->didDryPathsRunMono());
    EXPECT_TRUE (engine->didAmplifierRunMono());
}
