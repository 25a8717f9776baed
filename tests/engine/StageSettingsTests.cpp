/*
 * Tests the per-stage settings functions, which read one SliceValues and return the settings each
 * processing stage uses. Every case starts from steadySlice, a slice standing on the defaults with
 * unity gains, moves one parameter or gain, and reads one field back through a plain function
 * pointer. Parameterised suites cover fixed values and moving ramps. Plain tests cover the four
 * level gains, the rounding points of switches and choices, which tempo the delay and the tremolo
 * read, and how the bypass amount and the dry buffers are passed through. The outputSettings calls
 * pass null dry pointers wherever only its value fields are read.
 */
#include "engine/StageSettings.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{

using suvel::SliceValues;
namespace P = suvel::ParameterIndex;

// A slice standing still on the defaults: every value at its start, slice value and target alike.
SliceValues steadySlice()
{
    // 64 samples, with start, end and target equal, so no parameter is moving.
    SliceValues v;
    v.numSamples = 64;
    for (int i = 0; i < suvel::numParameters; ++i)
        v.start[(size_t) i] = v.end[(size_t) i] = v.target[(size_t) i] = suvel::traitsOf (i).defaultValue;
    for (int g = 0; g < suvel::numSliceGains; ++g)
        v.gainStart[g] = v.gainEnd[g] = 1.0f;
    return v;
}

using Reading = float (*) (const SliceValues&);

// One parameter's slice value, away from its default, and where a stage's settings must show it.
struct ValueCase
{
    // A label for the case, printed by PrintTo below.
    const char* what;
    // The parameter index the case moves.
    int index;
    // The value set on the slice; it must differ from the default, which the test checks.
    float value;
    // A captureless lambda converts to this plain function pointer, so each case reads one field.
    Reading read;
    // The value the read field must show; switches and choices read as 0, 1 or their index.
    float expected;
};

// gtest finds this overload in the same namespace and uses it to name each case.
void PrintTo (const ValueCase& c, std::ostream* os) { *os << c.what << " " << c.value; }

class StageSettingsValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P (StageSettingsValue, ReachesItsSetting)
{
    const auto& c = GetParam();
    auto v = steadySlice();
    // If a case's value equalled the default, the check would pass without showing that the field
    // reads that parameter.
    ASSERT_NE (v.end[(size_t) c.index], c.value) << "a case moves its parameter away from the default";
    // start, end and target are all set, so the result holds whichever of them the stage reads.
    v.start[(size_t) c.index] = v.end[(size_t) c.index] = v.target[(size_t) c.index] = c.value;
    // Exact equality: the value must come through unscaled and unconverted.
    EXPECT_EQ (c.read (v), c.expected);
}

// The lambdas read one field each; on/off and choice fields read as 0 and 1 or their index.
INSTANTIATE_TEST_SUITE_P (
    Chain, StageSettingsValue,
    ::testing::Values (
        ValueCase { "input phase", P::inputPhase, 1.0f, [] (const SliceValues& v) { return (float) inputSettings (v).invertPhase; }, 1.0f },
        ValueCase { "input mono", P::inputMono, 1.0f, [] (const SliceValues& v) { return (float) inputSettings (v).mono; }, 1.0f },
        ValueCase { "input line mode", P::inputMode, 1.0f, [] (const SliceValues& v) { return (float) inputSettings (v).lineMode; }, 1.0f },
        ValueCase { "input impedance", P::inputImpedance, 0.5f, [] (const SliceValues& v) { return inputSettings (v).impedanceMOhm; }, 0.5f },
        ValueCase { "input low cut", P::inputLowcut, 120.0f, [] (const SliceValues& v) { return inputSettings (v).lowCutHz; }, 120.0f },
        ValueCase { "gate threshold", P::gateThreshold, -45.0f, [] (const SliceValues& v) { return inputSettings (v).gate.thresholdDb; }, -45.0f },
        ValueCase { "gate attack", P::gateAttack, 5.0f, [] (const SliceValues& v) { return inputSettings (v).gate.attackMs; }, 5.0f },
        ValueCase { "gate hold", P::gateHold, 120.0f, [] (const SliceValues& v) { return inputSettings (v).gate.holdMs; }, 120.0f },
        ValueCase { "gate release", P::gateRelease, 250.0f, [] (const SliceValues& v) { return inputSettings (v).gate.releaseMs; }, 250.0f },
        ValueCase { "gate range", P::gateRange, 40.0f, [] (const SliceValues& v) { return inputSettings (v).gate.rangeDb; }, 40.0f },
        ValueCase { "amp bass", P::ampBass, 7.5f, [] (const SliceValues& v) { return amplifierSettings (v).bass; }, 7.5f },
        ValueCase { "amp middle", P::ampMiddle, 1.5f, [] (const SliceValues& v) { return amplifierSettings (v).middle; }, 1.5f },
        ValueCase { "amp treble", P::ampTreble, 9.0f, [] (const SliceValues& v) { return amplifierSettings (v).treble; }, 9.0f },
        ValueCase { "amp presence", P::ampPresence, 2.5f, [] (const SliceValues& v) { return amplifierSettings (v).presence; }, 2.5f },
        ValueCase { "oversampling", P::engineOversampling, 3.0f, [] (const SliceValues& v) { return (float) amplifierSettings (v).oversampling; }, 3.0f },
        ValueCase { "cabinet model", P::cabModel, 2.0f, [] (const SliceValues& v) { return cabinetSettings (v).model; }, 2.0f },
        ValueCase { "microphone 1", P::cabMic1, 2.0f, [] (const SliceValues& v) { return cabinetSettings (v).mic1; }, 2.0f },
        ValueCase { "position 1", P::cabPosition1, 10.0f, [] (const SliceValues& v) { return cabinetSettings (v).position1; }, 10.0f },
        ValueCase { "microphone 2", P::cabMic2, 0.0f, [] (const SliceValues& v) { return cabinetSettings (v).mic2; }, 0.0f },
        ValueCase { "position 2", P::cabPosition2, 90.0f, [] (const SliceValues& v) { return cabinetSettings (v).position2; }, 90.0f },
        ValueCase { "microphone balance", P::cabMicBalance, 25.0f, [] (const SliceValues& v) { return cabinetSettings (v).micBalance; }, 25.0f },
        ValueCase { "room", P::cabRoom, 60.0f, [] (const SliceValues& v) { return cabinetSettings (v).room; }, 60.0f },
        ValueCase { "room size", P::cabRoomSize, 2.0f, [] (const SliceValues& v) { return cabinetSettings (v).roomSize; }, 2.0f },
        ValueCase { "cabinet low cut", P::cabLowcut, 100.0f, [] (const SliceValues& v) { return cabinetSettings (v).lowCut; }, 100.0f },
        ValueCase { "cabinet high cut", P::cabHighcut, 5000.0f, [] (const SliceValues& v) { return cabinetSettings (v).highCut; }, 5000.0f },
        ValueCase { "chorus rate", P::chorusRate, 2.0f, [] (const SliceValues& v) { return chorusSettings (v).rate; }, 2.0f },
        ValueCase { "chorus depth", P::chorusDepth, 30.0f, [] (const SliceValues& v) { return chorusSettings (v).depth; }, 30.0f },
        ValueCase { "chorus low cut", P::chorusLowcut, 200.0f, [] (const SliceValues& v) { return chorusSettings (v).lowCut; }, 200.0f },
        ValueCase { "chorus high cut", P::chorusHighcut, 4000.0f, [] (const SliceValues& v) { return chorusSettings (v).highCut; }, 4000.0f },
        ValueCase { "tremolo rate", P::modTremRate, 5.0f, [] (const SliceValues& v) { return modulationSettings (v).tremoloRate; }, 5.0f },
        ValueCase { "tremolo depth", P::modTremDepth, 50.0f, [] (const SliceValues& v) { return modulationSettings (v).tremoloDepth; }, 50.0f },
        ValueCase { "tremolo sync", P::modTremSync, 1.0f, [] (const SliceValues& v) { return (float) modulationSettings (v).tremoloSync; }, 1.0f },
        ValueCase { "tremolo division", P::modTremDivision, 3.0f, [] (const SliceValues& v) { return (float) modulationSettings (v).tremoloDivision; }, 3.0f },
        ValueCase { "tremolo tempo", P::tempoBpm, 90.0f, [] (const SliceValues& v) { return modulationSettings (v).bpm; }, 90.0f },
        ValueCase { "motion", P::modMotion, 20.0f, [] (const SliceValues& v) { return modulationSettings (v).motion; }, 20.0f },
        ValueCase { "stereo width", P::modWidth, 50.0f, [] (const SliceValues& v) { return modulationSettings (v).width; }, 50.0f },
        ValueCase { "delay time", P::delayTime, 500.0f, [] (const SliceValues& v) { return delaySettings (v).time; }, 500.0f },
        ValueCase { "delay sync", P::delaySync, 0.0f, [] (const SliceValues& v) { return (float) delaySettings (v).sync; }, 0.0f },
        ValueCase { "delay division", P::delayDivision, 9.0f, [] (const SliceValues& v) { return delaySettings (v).division; }, 9.0f },
        ValueCase { "delay tempo", P::tempoBpm, 90.0f, [] (const SliceValues& v) { return delaySettings (v).bpm; }, 90.0f },
        ValueCase { "delay feedback", P::delayFeedback, 60.0f, [] (const SliceValues& v) { return delaySettings (v).feedback; }, 60.0f },
        ValueCase { "delay low cut", P::delayLowcut, 300.0f, [] (const SliceValues& v) { return delaySettings (v).lowCut; }, 300.0f },
        ValueCase { "delay high cut", P::delayHighcut, 3000.0f, [] (const SliceValues& v) { return delaySettings (v).highCut; }, 3000.0f },
        ValueCase { "ping-pong", P::delayPingpong, 0.0f, [] (const SliceValues& v) { return (float) delaySettings (v).pingPong; }, 0.0f },
        ValueCase { "delay ducking", P::delayDuck, 12.0f, [] (const SliceValues& v) { return delaySettings (v).duck; }, 12.0f },
        ValueCase { "reverb type", P::reverbType, 2.0f, [] (const SliceValues& v) { return (float) reverbSettings (v).type; }, 2.0f },
        ValueCase { "reverb size", P::reverbSize, 80.0f, [] (const SliceValues& v) { return reverbSettings (v).size; }, 80.0f },
        ValueCase { "reverb decay", P::reverbDecay, 5.0f, [] (const SliceValues& v) { return reverbSettings (v).decay; }, 5.0f },
        ValueCase { "reverb predelay", P::reverbPredelay, 40.0f, [] (const SliceValues& v) { return reverbSettings (v).predelay; }, 40.0f },
        ValueCase { "reverb low cut", P::reverbLowcut, 200.0f, [] (const SliceValues& v) { return reverbSettings (v).lowCut; }, 200.0f },
        ValueCase { "reverb high cut", P::reverbHighcut, 5000.0f, [] (const SliceValues& v) { return reverbSettings (v).highCut; }, 5000.0f },
        ValueCase { "reverb ducking", P::reverbDuck, 8.0f, [] (const SliceValues& v) { return reverbSettings (v).duck; }, 8.0f },
        ValueCase { "shimmer", P::modShimmer, 30.0f, [] (const SliceValues& v) { return reverbSettings (v).shimmer; }, 30.0f },
        ValueCase { "output width", P::outputWidth, 50.0f, [] (const SliceValues& v) { return outputSettings (v, nullptr, nullptr).width; }, 50.0f },
        ValueCase { "output mono", P::outputMono, 1.0f, [] (const SliceValues& v) { return (float) outputSettings (v, nullptr, nullptr).mono; }, 1.0f },
        ValueCase { "dual mono", P::outputRouting, 1.0f, [] (const SliceValues& v) { return (float) outputSettings (v, nullptr, nullptr).dualMono; }, 1.0f },
        ValueCase { "output polarity", P::outputPhase, 1.0f, [] (const SliceValues& v) { return (float) outputSettings (v, nullptr, nullptr).invert; }, 1.0f },
        ValueCase { "limiter", P::outputLimiter, 0.0f, [] (const SliceValues& v) { return (float) outputSettings (v, nullptr, nullptr).limiter; }, 0.0f },
        ValueCase { "ceiling", P::outputCeiling, -3.0f, [] (const SliceValues& v) { return outputSettings (v, nullptr, nullptr).ceiling; }, -3.0f },
        ValueCase { "dither 16-bit", P::outputDither, 1.0f, [] (const SliceValues& v) { return (float) outputSettings (v, nullptr, nullptr).dither; }, 1.0f },
        ValueCase { "dither 24-bit", P::outputDither, 2.0f, [] (const SliceValues& v) { return (float) outputSettings (v, nullptr, nullptr).dither; }, 2.0f }));

// One parameter moving across the slice, and the ramp a stage's settings must carry.
struct RampCase
{
    // A label printed by PrintTo.
    const char* what;
    // The parameter index whose ramp is checked.
    int index;
    // The values at the slice's first and last sample.
    float start, end;
    // Returns the stage's ramp for that parameter.
    suvel::SliceRamp (*read) (const SliceValues&);
};

// Prints only the label, enough to tell the cases apart.
void PrintTo (const RampCase& c, std::ostream* os) { *os << c.what; }

class StageSettingsRamp : public ::testing::TestWithParam<RampCase> {};

TEST_P (StageSettingsRamp, CarriesTheSliceMove)
{
    const auto& c = GetParam();
    auto v = steadySlice();
    // start differs from end, so a stage that read only one of them would fail one of the two
    // checks.
    v.start[(size_t) c.index] = c.start;
    // The target equals the end, so the case tells start from end, not end from target.
    v.end[(size_t) c.index] = v.target[(size_t) c.index] = c.end;
    const auto ramp = c.read (v);
    // The stage's ramp must carry the slice's start and end exactly, without a glide or rounding
    // of its own.
    EXPECT_EQ (ramp.start, c.start);
    EXPECT_EQ (ramp.end, c.end);
}

// The on/off cases use fractional values such as 0.0 to 0.25, so these switches reach their stages
// as ramps and are not rounded to 0 or 1.
INSTANTIATE_TEST_SUITE_P (
    Chain, StageSettingsRamp,
    ::testing::Values (
        RampCase { "gate on", P::gateEnabled, 0.0f, 0.25f, [] (const SliceValues& v) { return inputSettings (v).gateEnabled; } },
        RampCase { "amp gain", P::ampGain, 2.0f, 3.0f, [] (const SliceValues& v) { return amplifierSettings (v).gain; } },
        RampCase { "amp master", P::ampMaster, -12.0f, -10.0f, [] (const SliceValues& v) { return amplifierSettings (v).masterDb; } },
        RampCase { "amp channel", P::ampChannel, 0.0f, 0.2f, [] (const SliceValues& v) { return amplifierSettings (v).channel; } },
        RampCase { "amp blend", P::ampBlend, 40.0f, 50.0f, [] (const SliceValues& v) { return amplifierSettings (v).blend; } },
        RampCase { "amp on", P::ampEnabled, 0.5f, 0.6f, [] (const SliceValues& v) { return amplifierSettings (v).enabled; } },
        RampCase { "cabinet mix", P::cabMix, 60.0f, 70.0f, [] (const SliceValues& v) { return cabinetSettings (v).mix; } },
        RampCase { "cabinet on", P::cabEnabled, 0.3f, 0.4f, [] (const SliceValues& v) { return cabinetSettings (v).enabled; } },
        RampCase { "chorus mix", P::chorusMix, 10.0f, 20.0f, [] (const SliceValues& v) { return chorusSettings (v).mix; } },
        RampCase { "chorus on", P::chorusEnabled, 0.1f, 0.2f, [] (const SliceValues& v) { return chorusSettings (v).enabled; } },
        RampCase { "modulation blend", P::modBlend, 30.0f, 35.0f, [] (const SliceValues& v) { return modulationSettings (v).blend; } },
        RampCase { "modulation on", P::modEnabled, 0.7f, 0.8f, [] (const SliceValues& v) { return modulationSettings (v).enabled; } },
        RampCase { "delay mix", P::delayMix, 50.0f, 55.0f, [] (const SliceValues& v) { return delaySettings (v).mix; } },
        RampCase { "delay on", P::delayEnabled, 0.2f, 0.3f, [] (const SliceValues& v) { return delaySettings (v).enabled; } },
        RampCase { "reverb mix", P::reverbMix, 25.0f, 30.0f, [] (const SliceValues& v) { return reverbSettings (v).mix; } },
        RampCase { "reverb on", P::reverbEnabled, 0.4f, 0.5f, [] (const SliceValues& v) { return reverbSettings (v).enabled; } },
        RampCase { "output mix", P::outputMix, 80.0f, 90.0f, [] (const SliceValues& v) { return outputSettings (v, nullptr, nullptr).mix; } }));

// The four dB levels reach their stages as the slice's ramped gains.
TEST (StageSettings, LevelsArriveAsTheSliceGains)
{
    // Each case names a slice gain and reads that stage's level ramp.
    struct Case { const char* what; suvel::SliceGain gain; suvel::SliceRamp (*read) (const SliceValues&); };
    const Case cases[] = {
        { "input trim", suvel::gainInputTrim, [] (const SliceValues& v) { return inputSettings (v).trimGain; } },
        { "amp level", suvel::gainAmpLevel, [] (const SliceValues& v) { return amplifierSettings (v).levelGain; } },
        { "cabinet level", suvel::gainCabLevel, [] (const SliceValues& v) { return cabinetSettings (v).levelGain; } },
        { "output level", suvel::gainOutputLevel, [] (const SliceValues& v) { return outputSettings (v, nullptr, nullptr).levelGain; } },
    };

    for (const auto& c : cases)
    {
        auto v = steadySlice();
        // 0.5 and 2.0 both differ from the unity default, so the ramp's start and end are each
        // shown to come from the gain arrays.
        v.gainStart[c.gain] = 0.5f;
        v.gainEnd[c.gain] = 2.0f;
        const auto ramp = c.read (v);
        // Exact values: the stage gets the slice's linear gains and does not convert them from dB
        // again.
        EXPECT_EQ (ramp.start, 0.5f) << c.what;
        EXPECT_EQ (ramp.end, 2.0f) << c.what;
    }
}

// A switch turns over half way, and the dither choice rounds to the nearest choice.
TEST (StageSettings, SwitchesAndChoicesReadBetweenTheirValues)
{
    // Cases set values between the switch or choice positions to find where each rounds.
    struct Case { int index; float value; Reading read; float expected; };
    // The limiter and the delay sync turn over between 0.4 and 0.6; the dither rounds to the
    // nearest choice, so 0.4 gives 0, 1.4 gives 1 and 1.6 gives 2.
    const Case cases[] = {
        { P::outputLimiter, 0.4f, [] (const SliceValues& v) { return (float) outputSettings (v, nullptr, nullptr).limiter; }, 0.0f },
        { P::outputLimiter, 0.6f, [] (const SliceValues& v) { return (float) outputSettings (v, nullptr, nullptr).limiter; }, 1.0f },
        { P::outputDither, 0.4f, [] (const SliceValues& v) { return (float) outputSettings (v, nullptr, nullptr).dither; }, 0.0f },
        { P::outputDither, 1.4f, [] (const SliceValues& v) { return (float) outputSettings (v, nullptr, nullptr).dither; }, 1.0f },
        { P::outputDither, 1.6f, [] (const SliceValues& v) { return (float) outputSettings (v, nullptr, nullptr).dither; }, 2.0f },
        { P::delaySync, 0.6f, [] (const SliceValues& v) { return (float) delaySettings (v).sync; }, 1.0f },
        { P::delaySync, 0.4f, [] (const SliceValues& v) { return (float) delaySettings (v).sync; }, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto v = steadySlice();
        // All three arrays are set, so rounding is tested apart from any movement within the
        // slice.
        v.start[(size_t) c.index] = v.end[(size_t) c.index] = v.target[(size_t) c.index] = c.value;
        // The failure message names the parameter index and the value that was set.
        EXPECT_EQ (c.read (v), c.expected) << c.index << " at " << c.value;
    }
}

// While the tempo glides, the tremolo follows the glide but the delay takes the tempo asked
// for: it moves its time itself, in one fade.
TEST (StageSettings, DelayTakesTheTempoAskedForWhileTheTremoloGlides)
{
    // Start, end and target are all different, so each reading shows which one a stage uses.
    auto v = steadySlice();
    v.start[(size_t) P::tempoBpm] = 120.0f;
    v.end[(size_t) P::tempoBpm] = 110.0f;
    v.target[(size_t) P::tempoBpm] = 90.0f;

    // The delay reads the target, 90 BPM, not the slice's position.
    EXPECT_EQ (delaySettings (v).bpm, 90.0f);
    // The tremolo reads the slice end, 110 BPM, so it follows the glide.
    EXPECT_EQ (modulationSettings (v).bpm, 110.0f);
}

// The engine's bypass reaches the two stages with tails, and the output mix gets its dry input.
TEST (StageSettings, BypassAndDryInputPassThrough)
{
    auto v = steadySlice();
    // A fractional amount shows that the value is passed on as is, not as a switch.
    v.bypassAmount = 0.25f;
    // One-element arrays, just to give two distinct addresses.
    const float dryLeft[1] {}, dryRight[1] {};

    // Both stages with tails get the same bypass amount.
    EXPECT_EQ (delaySettings (v).bypassAmount, 0.25f);
    EXPECT_EQ (reverbSettings (v).bypassAmount, 0.25f);
    const auto output = outputSettings (v, dryLeft, dryRight);
    // Pointer equality: the output settings hold the very buffers passed in, not copies of them.
    EXPECT_EQ (output.dryLeft, dryLeft);
    EXPECT_EQ (output.dryRight, dryRight);
}

} // namespace
