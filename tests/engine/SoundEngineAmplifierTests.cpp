/*
 * Tests the engine's input stage and amplifier through SoundEngine::process, using parameter
 * snapshots built from the registry defaults. engineAmplifierRender cuts a mono signal into
 * blocks, processes copies of it for both channels in place, and returns the left channel. Each
 * test prepares a fresh engine at 48 kHz in SetUp. It then checks a bypassed amplifier against a
 * reference filter, exact silence, timing across an oversampling change, and bounds at full drive.
 */
#include "core/parameters/ParameterRegistry.h"
#include "engine/SoundEngine.h"
#include "DspMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

// The input stage and the amplifier inside the engine: parameters reach them from the snapshot
// and their output keeps the engine's fixed latency.

namespace
{

using suvel::ParameterSnapshot;
using suvel::SoundEngine;
namespace P = suvel::ParameterIndex;
namespace t = suvel::test;

constexpr double engineAmplifierRate = 48000.0;

void engineAmplifierSet (ParameterSnapshot& p, int index, float value)
{
    p[(size_t) index] = value;
}

// Blocks default to 480 samples, 10 ms at 48 kHz, and the final block is shorter when the length
// is not a multiple of 480.
std::vector<float> engineAmplifierRender (SoundEngine& engine, const std::vector<float>& input, const ParameterSnapshot& p,
                           int blockSize = 480)
{
    auto left = input, right = input;

    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min<size_t> ((size_t) blockSize, input.size() - start);
        engine.process (left.data() + start, right.data() + start, n, p.data(), false);
    }

    return left;
}

class SoundEngineAmplifierTest : public ::testing::Test
{
protected:
    void SetUp() override { engine->prepare (engineAmplifierRate); }

    std::unique_ptr<SoundEngine> engine = std::make_unique<SoundEngine>();
    // Fresh defaults for each test, edited by the test before rendering.
    ParameterSnapshot p = suvel::defaultParameterValues();
};

TEST_F (SoundEngineAmplifierTest, AmplifierOffPassesTheLowCutInputAtTheEngineLatency)
{
    engineAmplifierSet (p, P::ampEnabled, 0.0f);
    engineAmplifierSet (p, P::gateEnabled, 0.0f);
    engineAmplifierSet (p, P::cabEnabled, 0.0f); // and nothing after the amplifier that shapes the sound
    engineAmplifierSet (p, P::modEnabled, 0.0f);
    engineAmplifierSet (p, P::inputMode, 1.0f); // Line
    engineAmplifierSet (p, P::inputTrim, 6.0f);
    engineAmplifierSet (p, P::inputLowcut, 100.0f);
    const auto input = t::makeSine (440.0, engineAmplifierRate, 4800, 0.2f);
    const auto out = engineAmplifierRender (*engine, input, p);
    // The whole delay from input to output is the engine's fixed latency plus its lookahead.
    const int latency = engine->maxLatency + engine->lookahead;

    suvel::Biquad lowCut;
    // The reference path is a 100 Hz high-pass with Q 0.7071, fed the input after the 6 dB trim
    // (10^(6 * 0.05) = 1.995 in gain). Shifted by the latency, the engine's output must match it
    // within 1e-6.
    suvel::designBiquad (lowCut, suvel::biquadHighPass, engineAmplifierRate, 100.0, 0.7071, 0.0);
    const float trim = std::pow (10.0f, 6.0f * 0.05f);

    for (size_t i = 0; i < input.size(); ++i)
    {
        const float expected = lowCut.process (input[i] * trim);

        if (i + (size_t) latency < out.size())
        {
            ASSERT_NEAR (out[i + (size_t) latency], expected, 1.0e-6f) << i;
        }
    }

    // The engine must emit exact zeros until the first input sample can reach the output.
    for (int i = 0; i < latency; ++i)
        ASSERT_EQ (out[(size_t) i], 0.0f);
}

TEST_F (SoundEngineAmplifierTest, SilenceGivesExactSilence)
{
    // Runs both amplifier channel values at gain 10, and reset clears the previous pass so that
    // each starts from rest.
    for (float channel : { 0.0f, 1.0f })
    {
        engineAmplifierSet (p, P::ampChannel, channel);
        engineAmplifierSet (p, P::ampGain, 10.0f);
        engine->reset();

        for (float x : engineAmplifierRender (*engine, std::vector<float> (4096, 0.0f), p))
            ASSERT_EQ (x, 0.0f);
    }
}

TEST_F (SoundEngineAmplifierTest, ChangingTheOversamplingKeepsTheLatencyAndTheTiming)
{
    // One engine switches from 2x to 8x half-way, the other stays at 2x: a 1 kHz tone from both
    // stays in phase through and after the 100 ms crossfade.
    engineAmplifierSet (p, P::ampGain, 1.0f);
    engineAmplifierSet (p, P::gateEnabled, 0.0f);
    // Only maxLatency, without the lookahead, is compared; switching the oversampling must leave
    // it unchanged.
    const int latency = engine->maxLatency;
    auto reference = std::make_unique<SoundEngine>();
    reference->prepare (engineAmplifierRate);
    const auto input = t::makeSine (1000.0, engineAmplifierRate, 19200, 0.1f);
    const std::vector<float> first (input.begin(), input.begin() + 9600), second (input.begin() + 9600, input.end());

    auto switching = engineAmplifierRender (*engine, first, p);
    auto steady = engineAmplifierRender (*reference, first, p);
    auto switched = p;
    // Only the second 9600 samples use the new oversampling value.
    engineAmplifierSet (switched, P::engineOversampling, 3.0f);
    const auto switchingTail = engineAmplifierRender (*engine, second, switched);
    const auto steadyTail = engineAmplifierRender (*reference, second, p);
    switching.insert (switching.end(), switchingTail.begin(), switchingTail.end());
    steady.insert (steady.end(), steadyTail.begin(), steadyTail.end());

    EXPECT_EQ (engine->maxLatency, latency);
    // The first 4800 samples (100 ms) are skipped while the engine settles. After that the two
    // outputs may differ by at most 5 % of the steady tone's amplitude.
    const double amplitude = t::toneAmplitude (steady.data() + 4800, 4800, 1000.0, engineAmplifierRate);
    ASSERT_GT (amplitude, 0.001);
    double worst = 0.0;

    for (size_t i = 4800; i < switching.size(); ++i)
        worst = std::max (worst, (double) std::abs (switching[i] - steady[i]));

    EXPECT_LT (worst, 0.05 * amplitude);
}

TEST_F (SoundEngineAmplifierTest, DriveAtFullGainStaysBoundedAndFinite)
{
    engineAmplifierSet (p, P::ampChannel, 1.0f);
    engineAmplifierSet (p, P::ampGain, 10.0f);
    engineAmplifierSet (p, P::ampMaster, 6.0f);
    engineAmplifierSet (p, P::ampLevel, 12.0f);
    // Full-scale noise with 24 dB of input trim drives the amplifier hard. The bound of 6 comes
    // from +12 dB, about 10^(12/20) = 3.98, rounded up to 4 and applied to 1.5.
    engineAmplifierSet (p, P::inputTrim, 24.0f);
    juce::Random random (11);
    std::vector<float> noise (9600);

    for (auto& x : noise)
        x = random.nextFloat() * 2.0f - 1.0f;

    for (float x : engineAmplifierRender (*engine, noise, p))
    {
        ASSERT_TRUE (std::isfinite (x));
        ASSERT_LT (std::abs (x), 4.0f * 1.5f); // +12 dB level on a power stage that stays below 1.5
    }
}

} // namespace
