/*
 * Tests the input stage, which processes a stereo slice in place with trim, a low cut, a
 * pickup-impedance tone model outside line mode, phase inversion, mono summing and a noise gate.
 * Most tests take settings from openSettings, which turns the gate off, and push whole signals
 * through runStage in 512-sample slices, calling setup before each slice. Results are compared
 * with a reference: a separately run Biquad, a rerun with one setting changed, or tone amplitudes
 * measured by the DspMeasure helpers. Ramped settings such as trim and gate enable are checked at
 * points inside one slice, to show they move gradually across it.
 */
#include "engine/stages/InputStage.h"
#include "DspMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using suvel::InputStage;
namespace t = suvel::test;

// Every stage here is prepared at this rate, and the sample counts below assume it, such as 4800
// samples for 100 ms.
constexpr double inputStageRate = 48000.0;

// runStage copies the input vectors into this struct and processes the copies in place, so the
// callers' inputs are left unchanged.
struct InputStageStereo
{
    std::vector<float> left, right;
};

/** Runs a whole signal through a fresh stage in slices of 512 with constant settings. */
InputStageStereo runStage (InputStage::Settings settings, const std::vector<float>& left, const std::vector<float>& right,
                 InputStage* stageOut = nullptr)
{
    InputStage local;
    // When the caller passes a stage, that stage does the processing so its state, such as the
    // gate, can be inspected afterwards. It is prepared again here in either case.
    InputStage& stage = stageOut != nullptr ? *stageOut : local;
    stage.prepare (inputStageRate);
    InputStageStereo out { left, right };

    // The last slice may be short: 4800 samples give nine full slices and one of 192.
    for (size_t start = 0; start < left.size(); start += 512)
    {
        const int n = (int) std::min<size_t> (512, left.size() - start);
        // setup runs before every slice because ramped settings cover one slice at a time.
        // Constant ramps give every slice the same value.
        stage.setup (settings);
        stage.process ({ out.left.data() + start, out.right.data() + start, n });
    }

    return out;
}

InputStage::Settings openSettings()
{
    InputStage::Settings s;
    // The gate starts disabled so that level-dependent attenuation cannot disturb the filter and
    // gain checks. Only the gate tests switch it on.
    s.gateEnabled = suvel::SliceRamp::constant (0.0f);
    return s;
}

TEST (InputStageTest, LineModeIsTrimAndLowCutOnly)
{
    auto settings = openSettings();
    settings.lineMode = true;
    // Line mode has to ignore this value. The second half of the test shows the same value does
    // change Instrument mode.
    settings.impedanceMOhm = 0.1f; // would dull the top end in Instrument mode
    settings.trimGain = suvel::SliceRamp::constant (2.0f);
    settings.lowCutHz = 150.0f;
    const auto input = t::makeSine (9000.0, inputStageRate, 4800, 0.25f);
    const auto out = runStage (settings, input, input);

    // The reference filter is built with the parameters this test expects of the stage's low cut.
    // The output must equal trim 2 followed by this filter to within 1e-6 at every sample, so line
    // mode may add nothing else.
    suvel::Biquad lowCut;
    suvel::designBiquad (lowCut, 1, inputStageRate, 150.0, 0.7071, 0.0);

    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (out.left[i], lowCut.process (input[i] * 2.0f), 1.0e-6f) << i;

    // The same settings in Instrument mode must bring the 9 kHz tone under 70% of its line-mode
    // amplitude. Both are measured over samples 2400 to 4800, after the filters have settled.
    settings.lineMode = false;
    const auto loaded = runStage (settings, input, input);
    EXPECT_LT (t::toneAmplitude (loaded.left.data() + 2400, 2400, 9000.0, inputStageRate),
               0.7 * t::toneAmplitude (out.left.data() + 2400, 2400, 9000.0, inputStageRate));
}

TEST (InputStageTest, PickupImpedanceShapesTheTopEnd)
{
    // Low impedance dulls the highs and dips the 2.8 kHz resonance, high impedance lifts it.
    struct Case { float impedance; double frequency; double minDb, maxDb; };
    // Each case gives a range of acceptable gain in dB at one frequency. A case passes when the
    // measured gain lies strictly between minDb and maxDb.
    const Case cases[] = {
        { 1.0f, 2800.0, -0.5, 0.5 },
        { 2.2f, 2800.0, 1.0, 3.0 },
        { 0.1f, 2800.0, -9.0, -4.0 },
        { 0.1f, 12000.0, -40.0, -6.0 },
        { 1.0f, 300.0, -0.3, 0.3 },
    };

    for (const auto& c : cases)
    {
        auto settings = openSettings();
        settings.impedanceMOhm = c.impedance;
        const auto input = t::makeSine (c.frequency, inputStageRate, 9600, 0.1f);
        const auto out = runStage (settings, input, input);
        // The gain is measured over the second half of the 9600 samples, against the input
        // amplitude of 0.1. For example, an output amplitude of 0.2 gives about +6 dB.
        const double db = 20.0 * std::log10 (t::toneAmplitude (out.right.data() + 4800, 4800, c.frequency, inputStageRate) / 0.1);
        EXPECT_GT (db, c.minDb) << c.impedance << " MOhm at " << c.frequency;
        EXPECT_LT (db, c.maxDb) << c.impedance << " MOhm at " << c.frequency;
    }
}

TEST (InputStageTest, PhaseInvertsBothChannelsAndMonoSumsToHalf)
{
    auto settings = openSettings();
    const auto left = t::makeSine (440.0, inputStageRate, 2000, 0.5f);
    const std::vector<float> silent (left.size(), 0.0f);
    const auto normal = runStage (settings, left, left);

    settings.invertPhase = true;
    const auto inverted = runStage (settings, left, left);

    // Exact equality is required: inversion must be a pure sign flip of both channels, with no
    // other difference in rounding or state.
    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_EQ (inverted.left[i], -normal.left[i]);
        ASSERT_EQ (inverted.right[i], -normal.right[i]);
    }

    settings.invertPhase = false;
    settings.mono = true;
    // A left-only signal in mono must match, sample for sample, a stereo run fed half that signal
    // on both sides, that is (L + R) / 2.
    const auto mono = runStage (settings, left, silent);
    std::vector<float> half (left.size());

    for (size_t i = 0; i < left.size(); ++i)
        half[i] = left[i] * 0.5f;

    settings.mono = false;
    const auto reference = runStage (settings, half, half);

    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_EQ (mono.left[i], reference.left[i]);
        ASSERT_EQ (mono.right[i], reference.left[i]);
    }
}

TEST (InputStageTest, TrimRampsAcrossTheSlice)
{
    auto settings = openSettings();
    settings.lineMode = true;
    settings.lowCutHz = 20.0f;
    // The trim ramps from 1 to 3 over this one slice. Near the middle of the 400 samples the gain
    // should be about 2, and about 3 at the end.
    settings.trimGain = { 1.0f, 3.0f };
    InputStage stage;
    stage.prepare (inputStageRate);
    stage.setup (settings);
    // A Nyquist-rate square passes the 20 Hz low cut at unity, so the output shows the gain.
    std::vector<float> in (400);

    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (i % 2 == 0) ? 0.1f : -0.1f;

    auto out = in, right = in;
    stage.process ({ out.data(), right.data(), 400 });
    EXPECT_NEAR (std::abs (out[199]), 0.1f * 2.0f, 0.01f);
    EXPECT_NEAR (std::abs (out[399]), 0.1f * 3.0f, 0.01f);
}

/** Alternating samples of one amplitude: after the 20 Hz low cut the detector sees a constant level. */
std::vector<float> steadyLevel (float levelDb, int length)
{
    // A level of -63 dB gives an amplitude of about 0.000708.
    const float amplitude = std::pow (10.0f, levelDb / 20.0f);
    std::vector<float> x ((size_t) length);

    for (int i = 0; i < length; ++i)
        x[(size_t) i] = (i % 2 == 0) ? amplitude : -amplitude;

    return x;
}

TEST (InputStageTest, GateAttenuatesQuietSignalsAndPassesLoudOnes)
{
    struct Case { float levelDb; float rangeDb; double expectedGainDb; };
    // The threshold is -60 dB. The expected gain follows from how far the level sits below it and
    // from the range.
    const Case cases[] = {
        { -40.0f, 60.0f, 0.0 },    // well above the threshold
        { -63.0f, 40.0f, -20.0 },  // closed, 3 dB below: half the range
        { -80.0f, 40.0f, -40.0 },  // closed, far below: the full range
    };

    for (const auto& c : cases)
    {
        auto settings = openSettings();
        settings.lineMode = true;
        settings.gateEnabled = suvel::SliceRamp::constant (1.0f);
        settings.gate.thresholdDb = -60.0f;
        settings.gate.rangeDb = c.rangeDb;
        const auto in = steadyLevel (c.levelDb, 48000);
        const auto out = runStage (settings, in, in);
        // The gain is read at the very last sample, one second in, once the gate has settled. It
        // compares output and input magnitudes there.
        const double gainDb = 20.0 * std::log10 (std::abs (out.left.back()) / std::abs (in.back()));
        EXPECT_NEAR (gainDb, c.expectedGainDb, 0.2) << c.levelDb << " dB";
    }
}

TEST (InputStageTest, DisabledGateLeavesTheFilteredSignalBitExact)
{
    auto settings = openSettings();
    settings.gate.thresholdDb = -20.0f;
    settings.gate.rangeDb = 80.0f;
    settings.gate.releaseMs = 10.0f;
    const auto in = t::makeSine (200.0, inputStageRate, 6000, 0.01f); // -40 dBFS: far under the threshold
    InputStage stage;
    // The stage is passed in so that the gate state can be queried after the run.
    const auto disabled = runStage (settings, in, in, &stage);
    EXPECT_FALSE (stage.getGate().isOpen());
    EXPECT_LT (stage.getGate().getGainDb(), -70.0f) << "the detector keeps running";

    // A gate with no range gives the unattenuated signal. The disabled gate must match it bit for
    // bit, even though its own detector has closed.
    settings.gate.rangeDb = 0.0f; // a gate that never attenuates
    const auto reference = runStage (settings, in, in);

    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ (disabled.left[i], reference.left[i]) << i;
}

TEST (InputStageTest, EnablingTheGateFadesItsGainIn)
{
    auto settings = openSettings();
    settings.lineMode = true;
    settings.gate.rangeDb = 60.0f;
    settings.gate.releaseMs = 10.0f;
    // The level is -90 dBFS, so the gate closes fully. 12288 samples make 24 slices of 512.
    const auto in = steadyLevel (-90.0f, 12288);
    InputStage stage;
    stage.prepare (inputStageRate);
    auto out = in, right = in;
    settings.gateEnabled = suvel::SliceRamp::constant (0.0f);

    // Twenty-three slices with the gate disabled let the detector settle closed while the output
    // stays at full level.
    for (int start = 0; start < 11776; start += 512)
    {
        stage.setup (settings);
        stage.process ({ out.data() + start, right.data() + start, 512 });
    }

    // In the final slice the enable amount ramps from 0 to 0.5. The expected ratio is 1 - e * (1 -
    // 0.001): about 0.75 at sample 255 (e about 0.25) and about 0.5 at sample 511.
    settings.gateEnabled = { 0.0f, 0.5f };
    stage.setup (settings);
    stage.process ({ out.data() + 11776, right.data() + 11776, 512 });
    // The gate gain is -60 dB (0.001): half enabled gives about half the signal.
    EXPECT_NEAR (std::abs (out[11775] / in[11775]), 1.0f, 1.0e-3f);
    EXPECT_NEAR (std::abs (out[11776 + 255] / in[11776 + 255]), 1.0f - 0.25f * 0.999f, 0.01f);
    EXPECT_NEAR (std::abs (out[11776 + 511] / in[11776 + 511]), 1.0f - 0.5f * 0.999f, 0.01f);
}

TEST (InputStageTest, GenericStageProperties)
{
    auto settings = InputStage::Settings();
    // These tests start from default Settings rather than openSettings, so the gate keeps its
    // default state.
    settings.trimGain = suvel::SliceRamp::constant (16.0f); // +24 dB, the top of the trim
    settings.impedanceMOhm = 2.2f;

    // Silence in gives exact silence out.
    const std::vector<float> silence (2048, 0.0f);
    const auto quiet = runStage (settings, silence, silence);

    for (float x : quiet.left)
        ASSERT_EQ (x, 0.0f);

    // Loud noise stays finite and bounded.
    juce::Random random (7);
    std::vector<float> noise (9600);

    for (auto& x : noise)
        x = random.nextFloat() * 2.0f - 1.0f;

    const auto loud = runStage (settings, noise, noise);

    for (float x : loud.right)
    {
        ASSERT_TRUE (std::isfinite (x));
        // The bound is 64: the trim of 16 with four times headroom.
        ASSERT_LT (std::abs (x), 16.0f * 4.0f);
    }

    // Non-finite samples count as zeros and leave the rest of the signal intact.
    auto poisoned = noise, zeroed = noise;
    poisoned[100] = std::numeric_limits<float>::quiet_NaN();
    poisoned[2000] = std::numeric_limits<float>::infinity();
    poisoned[2001] = -std::numeric_limits<float>::infinity();
    zeroed[100] = zeroed[2000] = zeroed[2001] = 0.0f;
    const auto afterNaN = runStage (settings, poisoned, poisoned);
    const auto reference = runStage (settings, zeroed, zeroed);

    for (size_t i = 0; i < noise.size(); ++i)
        ASSERT_EQ (afterNaN.left[i], reference.left[i]) << i;
}

} // namespace
