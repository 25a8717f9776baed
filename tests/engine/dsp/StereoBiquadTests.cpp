#include "engine/dsp/StereoBiquad.h"

#include "WhiteNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

using suvel::Biquad;
using suvel::StereoBiquad;

constexpr double stereoBiquadRate = 48000.0;

// A peak, a low-pass and a high-pass in series: three recursions whose rounding shows.
struct Design { int type; double frequency, q, gainDb; };
constexpr Design chainDesigns[3] { { suvel::biquadPeak, 1300.0, 0.8, 5.0 },
                                   { suvel::biquadLowPass, 5700.0, suvel::butterworthQ, 0.0 },
                                   { suvel::biquadHighPass, 105.0, suvel::butterworthQ, 0.0 } };

bool stereoBiquadSameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }

// One stereo sample through the chain, the channels side by side as the stages write it. Called
// through a pointer, so that it is compiled as a straight stretch of its own, as a stage's step is.
void stepChain (StereoBiquad (&chain)[3], float& left, float& right)
{
    float l = chain[0].process (0, left), r = chain[0].process (1, right);
    l = chain[1].process (0, l); r = chain[1].process (1, r);
    l = chain[2].process (0, l); r = chain[2].process (1, r);
    left = l;
    right = r;
}

// Each filter of a chain hands on a float, in both channels alike: a stereo chain run sample by sample
// (the two channels side by side, as the stages run it) gives, bit for bit, what a chain of mono
// filters gives on each channel. The vectorising compiler must not keep the double between filters.
TEST (StereoBiquad, EachChannelMatchesAMonoChainExactly)
{
    StereoBiquad stereo[3];
    Biquad mono[2][3];

    for (int f = 0; f < 3; ++f)
    {
        const auto& d = chainDesigns[f];
        stereo[f].design (d.type, stereoBiquadRate, d.frequency, d.q, d.gainDb);
        for (auto& channel : mono)
            suvel::designBiquad (channel[f], d.type, stereoBiquadRate, d.frequency, d.q, d.gainDb);
    }

    const auto left = suvel::test::whiteNoise (20000, 0.8f, 1), right = suvel::test::whiteNoise (20000, 0.8f, 2);
    void (*volatile step) (StereoBiquad (&)[3], float&, float&) = stepChain;

    for (size_t i = 0; i < left.size(); ++i)
    {
        float l = left[i], r = right[i];
        step (stereo, l, r);

        float expectedLeft = left[i], expectedRight = right[i];
        for (int f = 0; f < 3; ++f)
        {
            expectedLeft = mono[0][f].process (expectedLeft);
            expectedRight = mono[1][f].process (expectedRight);
        }

        ASSERT_TRUE (stereoBiquadSameBits (l, expectedLeft)) << "left at " << i;
        ASSERT_TRUE (stereoBiquadSameBits (r, expectedRight)) << "right at " << i;
    }
}

// The amplifier's chains hand each filter's double on to the next: each channel is what a plain loop
// in doubles gives, rounded to a float once at the end.
TEST (StereoBiquad, ChainInDoublesRoundsOnceAtTheEnd)
{
    StereoBiquad filters[3];

    for (int f = 0; f < 3; ++f)
    {
        const auto& d = chainDesigns[f];
        filters[f].design (d.type, stereoBiquadRate, d.frequency, d.q, d.gainDb);
        filters[f].state[1] = { 0.125 * f, -0.0625 };
    }

    StereoBiquad plain[3] { filters[0], filters[1], filters[2] };
    StereoBiquad* const chain[] = { &filters[0], &filters[1], &filters[2] };
    auto signal = suvel::test::whiteNoise (2 * 500, 0.8f, 3), expected = signal;
    suvel::runChainInDoubles (chain, signal.data(), 500);

    for (size_t k = 0; k < expected.size(); ++k)
    {
        double x = expected[k];

        for (auto& filter : plain)
        {
            auto& state = filter.state[k % 2];
            const double y = filter.b0 * x + state.z1;
            state.z1 = filter.b1 * x - filter.a1 * y + state.z2;
            state.z2 = filter.b2 * x - filter.a2 * y;
            x = y;
        }

        expected[k] = (float) x;
    }

    EXPECT_EQ (std::memcmp (signal.data(), expected.data(), signal.size() * sizeof (float)), 0);

    for (int f = 0; f < 3; ++f)
        EXPECT_EQ (std::memcmp (filters[f].state, plain[f].state, sizeof plain[f].state), 0) << "filter " << f;
}

// runChain over an interleaved block is the same arithmetic as process() per sample and channel.
TEST (StereoBiquad, ChainOverABlockMatchesSampleBySample)
{
    StereoBiquad block[3], single[3];
    for (int f = 0; f < 3; ++f)
    {
        const auto& d = chainDesigns[f];
        block[f].design (d.type, stereoBiquadRate, d.frequency, d.q, d.gainDb);
        single[f] = block[f];
    }

    const auto noise = suvel::test::whiteNoise (2 * 4000, 0.8f, 3);
    auto interleaved = noise;
    StereoBiquad* const chain[] = { &block[0], &block[1], &block[2] };

    for (size_t start = 0; start < noise.size(); start += 2 * 300) // blocks of 300 stereo samples, the last shorter
        suvel::runChain (chain, interleaved.data() + start, (int) std::min<size_t> (300, (noise.size() - start) / 2));

    for (size_t i = 0; i < noise.size(); ++i)
    {
        float x = noise[i];
        for (auto& f : single)
            x = f.process ((int) (i % 2), x);

        ASSERT_TRUE (stereoBiquadSameBits (interleaved[i], x)) << i;
    }
}

// Two filters side by side in one loop give, output and state, what each gives run on its own.
TEST (StereoBiquad, SideBySideMatchesEachFilterAlone)
{
    StereoBiquad highPass, lowPass;
    highPass.design (suvel::biquadHighPass, stereoBiquadRate, 85.0, suvel::butterworthQ, 0.0);
    lowPass.design (suvel::biquadLowPass, stereoBiquadRate, 7000.0, suvel::butterworthQ, 0.0);
    highPass.state[1] = { 0.25, -0.125 };
    lowPass.state[0] = { -0.5, 0.0625 };
    StereoBiquad highPassAlone = highPass, lowPassAlone = lowPass;

    const auto first = suvel::test::whiteNoise (2 * 1000, 0.8f, 4), second = suvel::test::whiteNoise (2 * 1000, 0.8f, 5);
    auto firstSideBySide = first, secondSideBySide = second, firstAlone = first, secondAlone = second;

    for (int start = 0; start < 1000; start += 300) // blocks of 300 stereo samples, the last shorter
    {
        const int count = std::min (300, 1000 - start);
        suvel::runSideBySide (highPass, firstSideBySide.data() + 2 * start, lowPass, secondSideBySide.data() + 2 * start, count);
        StereoBiquad* const highPassChain[] = { &highPassAlone };
        StereoBiquad* const lowPassChain[] = { &lowPassAlone };
        suvel::runChain (highPassChain, firstAlone.data() + 2 * start, count);
        suvel::runChain (lowPassChain, secondAlone.data() + 2 * start, count);
    }

    EXPECT_EQ (std::memcmp (firstSideBySide.data(), firstAlone.data(), first.size() * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (secondSideBySide.data(), secondAlone.data(), second.size() * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (highPass.state, highPassAlone.state, sizeof highPass.state), 0);
    EXPECT_EQ (std::memcmp (lowPass.state, lowPassAlone.state, sizeof lowPass.state), 0);
}

/** Two chains of numFirst and numSecond filters on signals whose channels are the same, run by
    runMonoChainsSideBySide and by runChainInDoubles on each (with the power stage's entry after the
    first chain, taken on its own after it): false where an output, a state or a level differs. */
template <int numFirst, int numSecond>
bool monoChainsMatchEachChainAlone (bool withEntry = false)
{
    constexpr Design designs[4] { chainDesigns[0], chainDesigns[1], chainDesigns[2], { suvel::biquadLowShelf, 240.0, 0.7, -4.0 } };
    StereoBiquad filters[2][4];

    for (int c = 0; c < 2; ++c)
        for (int f = 0; f < 4; ++f)
        {
            const auto& d = designs[(f + c) % 4];
            filters[c][f].design (d.type, stereoBiquadRate, d.frequency, d.q, d.gainDb);
            filters[c][f].state[0] = filters[c][f].state[1] = { 0.125 * (f + 1) - 0.25 * c, 0.0625 * f };
        }

    StereoBiquad alone[2][4];
    std::copy (&filters[0][0], &filters[0][0] + 8, &alone[0][0]);
    StereoBiquad* first[numFirst], * second[numSecond], * firstAlone[numFirst], * secondAlone[numSecond];

    for (int f = 0; f < numFirst; ++f)
    {
        first[f] = &filters[0][f];
        firstAlone[f] = &alone[0][f];
    }

    for (int f = 0; f < numSecond; ++f)
    {
        second[f] = &filters[1][f];
        secondAlone[f] = &alone[1][f];
    }

    // Each signal's channels the same, as the amplifier gives them in mono.
    auto firstSignal = suvel::test::whiteNoise (2 * 500, 0.8f, 6), secondSignal = suvel::test::whiteNoise (2 * 500, 0.8f, 7);
    for (size_t k = 0; k < firstSignal.size(); k += 2)
    {
        firstSignal[k + 1] = firstSignal[k];
        secondSignal[k + 1] = secondSignal[k];
    }

    auto firstAloneSignal = firstSignal, secondAloneSignal = secondSignal;
    const auto masters = suvel::test::whiteNoise (500, 2.0f, 8);
    std::vector<float> levels (500), levelsAlone (500);
    suvel::simd::LevelFollower follower (0.25f, 0.5f, 0.9f), followerAlone = follower;

    for (int start = 0; start < 500; start += 64)
    {
        const int count = std::min (64, 500 - start);
        const suvel::simd::PowerEntry entry { masters.data() + start, levels.data() + start, &follower };
        suvel::runMonoChainsSideBySide (first, firstSignal.data() + 2 * start, second, secondSignal.data() + 2 * start, count,
                                        withEntry ? &entry : nullptr);
        suvel::runChainInDoubles (firstAlone, firstAloneSignal.data() + 2 * start, count);
        suvel::runChainInDoubles (secondAlone, secondAloneSignal.data() + 2 * start, count);

        if (withEntry)
        {
            const suvel::simd::PowerEntry entryAlone { masters.data() + start, levelsAlone.data() + start, &followerAlone };

            for (int j = 0; j < count; ++j)
                entryAlone.take (j, firstAloneSignal[(size_t) (2 * (start + j))], firstAloneSignal[(size_t) (2 * (start + j) + 1)]);

            entryAlone.finish (count);
        }
    }

    if (std::memcmp (levels.data(), levelsAlone.data(), levels.size() * sizeof (float)) != 0 || follower.level() != followerAlone.level())
        return false;

    bool statesMatch = true;
    for (int c = 0; c < 2; ++c)
        for (int f = 0; f < 4; ++f)
            statesMatch = statesMatch && std::memcmp (filters[c][f].state, alone[c][f].state, sizeof alone[c][f].state) == 0;

    return statesMatch && std::memcmp (firstSignal.data(), firstAloneSignal.data(), firstSignal.size() * sizeof (float)) == 0
        && std::memcmp (secondSignal.data(), secondAloneSignal.data(), secondSignal.size() * sizeof (float)) == 0;
}

// Two chains of one voice, one in each lane, give every output and state that each chain gives on
// its own, for every pair of lengths the amplifier runs and a second chain shorter than the first.
TEST (StereoBiquad, MonoChainsSideBySideMatchEachChainAlone)
{
    EXPECT_TRUE ((monoChainsMatchEachChainAlone<1, 1>()));
    EXPECT_TRUE ((monoChainsMatchEachChainAlone<4, 3>()));
    EXPECT_TRUE ((monoChainsMatchEachChainAlone<4, 1>()));
    EXPECT_TRUE ((monoChainsMatchEachChainAlone<3, 3>()));
    EXPECT_TRUE ((monoChainsMatchEachChainAlone<4, 3> (true)));
    EXPECT_TRUE ((monoChainsMatchEachChainAlone<1, 1> (true)));
}

TEST (StereoBiquad, ABrokenChannelStartsAfreshAndTheOtherKeepsItsState)
{
    StereoBiquad filter;
    filter.design (suvel::biquadLowPass, stereoBiquadRate, 1000.0, suvel::butterworthQ, 0.0);
    EXPECT_FALSE (filter.isBroken());

    for (int i = 0; i < 100; ++i)
    {
        filter.process (0, 0.5f);
        filter.process (1, 0.5f);
    }

    filter.process (0, std::numeric_limits<float>::infinity());
    ASSERT_TRUE (filter.isBroken (0));
    ASSERT_FALSE (filter.isBroken (1));

    const auto right = filter.state[1];
    filter.resetBrokenChannels();
    EXPECT_FALSE (filter.isBroken());
    EXPECT_EQ (filter.state[0].z1, 0.0);
    EXPECT_EQ (filter.state[0].z2, 0.0);
    EXPECT_EQ (filter.state[1].z1, right.z1);
    EXPECT_EQ (filter.state[1].z2, right.z2);

    EXPECT_FALSE (filter.isQuieterThan (1.0e-10));
    filter.reset();
    EXPECT_TRUE (filter.isQuieterThan (1.0e-10));
}

} // namespace
