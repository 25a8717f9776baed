/*
 * Measures how the amplifier stage sounds by running sine tones through a freshly prepared stage
 * and analysing its settled output with the test measurement helpers. settledOutput drives the
 * stage in 512-sample slices, calls setup before each process, and drops the first 24000 samples
 * so smoothers and filters have settled. voicing builds settings with constant channel and gain
 * and a -6 dB master. The tests then check distortion against gain, the output bound, the spans of
 * the tone controls and aliasing at each oversampling factor.
 */
#include "engine/stages/AmplifierStage.h"
#include "DspMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using suvel::AmplifierStage;
namespace t = suvel::test;

constexpr double amplifierStageSoundRate = 48000.0;

/** The steady-state output of a fresh amplifier for a mono input, the first half second dropped. */
std::vector<float> settledOutput (const AmplifierStage::Settings& settings, const std::vector<float>& input)
{
    AmplifierStage amp;
    amp.prepare (amplifierStageSoundRate);
    // The same mono signal goes to both channels and is processed in place; only the left copy is
    // returned.
    auto left = input, right = input;

    for (size_t start = 0; start < input.size(); start += 512)
    {
        // The last slice may be short: 24000 + 16384 = 40384 samples give 78 full slices (39936)
        // and a 448-sample tail.
        const int n = (int) std::min<size_t> (512, input.size() - start);
        amp.setup (settings);
        amp.process ({ left.data() + start, right.data() + start, n });
    }

    // 24000 samples are half a second at 48 kHz, so an input of 24000 + stretch leaves exactly
    // stretch samples to measure.
    return { left.begin() + 24000, left.end() };
}

// Channel 0 gives the clean voicing and 1 the drive, as the voicing test in the other file checks
// for these values.
AmplifierStage::Settings voicing (float channel, float gain)
{
    AmplifierStage::Settings s;
    s.channel = suvel::SliceRamp::constant (channel);
    s.gain = suvel::SliceRamp::constant (gain);
    s.masterDb = suvel::SliceRamp::constant (-6.0f);
    return s;
}

// 375 Hz has exactly 128 samples per period, so a 16384-sample stretch holds whole periods.
constexpr double testTone = 375.0;
// 16384 / 128 = 128 whole periods of the test tone.
constexpr int stretch = 16384;

TEST (AmplifierStageSoundTest, CleanAtLowGainKeepsASineClean)
{
    const auto out = settledOutput (voicing (0.0f, 2.0f), t::makeSine (testTone, amplifierStageSoundRate, 24000 + stretch, 0.1f));
    const double thd = t::totalHarmonicDistortion (out.data(), stretch, testTone, amplifierStageSoundRate);
    EXPECT_LT (thd, 0.01) << thd;
    // The tone must still come through, so a low distortion figure cannot come from a near-silent
    // output.
    EXPECT_GT (t::toneAmplitude (out.data(), stretch, testTone, amplifierStageSoundRate), 0.01);
}

TEST (AmplifierStageSoundTest, DriveAtHighGainSaturatesHardAndStaysBounded)
{
    auto settings = voicing (1.0f, 10.0f);
    settings.masterDb = suvel::SliceRamp::constant (6.0f);
    const auto out = settledOutput (settings, t::makeSine (testTone, amplifierStageSoundRate, 24000 + stretch, 0.1f));
    const double thd = t::totalHarmonicDistortion (out.data(), stretch, testTone, amplifierStageSoundRate);
    EXPECT_GT (thd, 0.3) << thd;
    float peak = 0.0f;

    for (float x : out)
        peak = std::max (peak, std::abs (x));

    // Even with the master at +6 dB the saturated output stays below 1.5.
    EXPECT_LT (peak, 1.5f) << peak;
}

TEST (AmplifierStageSoundTest, DriveCleansUpAsTheGainFalls)
{
    // A huge start value means the first gain in the list always passes.
    double previous = 1.0e9;

    for (float gain : { 10.0f, 6.0f, 2.0f, 0.0f })
    {
        const auto out = settledOutput (voicing (1.0f, gain), t::makeSine (testTone, amplifierStageSoundRate, 24000 + stretch, 0.05f));
        const double thd = t::totalHarmonicDistortion (out.data(), stretch, testTone, amplifierStageSoundRate);
        // Each step down in gain must give strictly lower distortion than the one before.
        EXPECT_LT (thd, previous) << "gain " << gain << " THD " << thd;
        previous = thd;
    }
}

TEST (AmplifierStageSoundTest, ToneControlsMoveTheirBands)
{
    enum Control { bass, middle, treble, presence };
    struct Case { Control control; double frequency; double minSpanDb; };
    // Frequencies with a whole number of periods in the stretch (multiples of 375 / 128 Hz).
    const Case cases[] = {
        { bass, 93.75, 12.0 },
        { middle, 750.0, 12.0 },
        { treble, 6000.0, 12.0 },
        { presence, 7500.0, 8.0 },
    };

    for (const auto& c : cases)
    {
        double levels[3] {};
        const float values[3] = { 0.0f, 5.0f, 10.0f };

        for (int k = 0; k < 3; ++k)
        {
            auto settings = voicing (0.0f, 0.0f); // Clean at -6 dB drive: the shaper is nearly linear
            // The enum indexes this table, so the order of the enum and of these pointers must
            // match.
            float* knob[] = { &settings.bass, &settings.middle, &settings.treble, &settings.presence };
            *knob[c.control] = values[k];
            const auto out = settledOutput (settings, t::makeSine (c.frequency, amplifierStageSoundRate, 24000 + stretch, 0.02f));
            // Level in dB of the test tone alone, read from the measured stretch.
            levels[k] = 20.0 * std::log10 (t::toneAmplitude (out.data(), stretch, c.frequency, amplifierStageSoundRate));
        }

        EXPECT_LT (levels[0], levels[1]) << "control " << c.control;
        EXPECT_LT (levels[1], levels[2]) << "control " << c.control;
        // The full sweep from 0 to 10 must move the band by more than minSpanDb; presence gets 8
        // dB because its range is ±8 dB, against ±12 for the others.
        EXPECT_GT (levels[2] - levels[0], c.minSpanDb) << "control " << c.control;
    }
}

TEST (AmplifierStageSoundTest, OversamplingReducesAliasing)
{
    // Bin 1707 of a 16384-point transform at 48 kHz (5000.98 Hz): every harmonic and every alias
    // falls on a bin of its own. Measured up to 20 kHz: the downsampler's transition band lets the
    // 25 kHz harmonic fold to 23 kHz alike at every factor.
    constexpr int order = 14;
    constexpr int bin = 1707;
    constexpr int lastBin = 6826;
    // 1707 × 48000 / 16384 = 5000.98 Hz; lastBin 6826 is 19998 Hz, just under 20 kHz.
    const double frequency = bin * amplifierStageSoundRate / (1 << order);
    const auto input = t::makeSine (frequency, amplifierStageSoundRate, 24000 + (1 << order), 0.5f);
    // Starting at 1 makes the first amp's share come in under 0.25.
    double previous = 1.0;

    for (int amp = 0; amp < AmplifierStage::numAmps; ++amp)
    {
        auto settings = voicing (1.0f, 10.0f);
        settings.oversampling = amp;
        const auto out = settledOutput (settings, input);
        const double share = t::offHarmonicShare (out.data(), order, bin, lastBin);
        // Each step up in oversampling must cut the off-harmonic share to under a quarter, about 6
        // dB on the 10·log10 scale printed here.
        EXPECT_LT (share, 0.25 * previous) << "amp " << amp << ": " << 10.0 * std::log10 (share) << " dB";
        previous = share;
    }
}

} // namespace
