// The words a screen reader speaks for the editor's controls and captions, and the amounts a
// focused knob's keys move it.

#include "TestSupport.h"

#include "base/parameters/ParameterIndex.h"
#include "editor/access/ScreenReaderText.h"

namespace
{
using namespace suvel;

TEST (ScreenReaderText, ControlTitlesAddTheSectionWhereALabelRepeats)
{
    struct Case { int index; const char* title; };
    const Case cases[] = {
        { ParameterIndex::inputTrim, "Input Level" },
        { ParameterIndex::inputLowcut, "Input Low Cut" },
        { ParameterIndex::cabLowcut, "Cabinet Low Cut" },
        { ParameterIndex::delayMix, "Delay Mix" },
        { ParameterIndex::reverbMix, "Reverb Mix" },
        { ParameterIndex::chorusMix, "Chorus Mix" },
        { ParameterIndex::ampGain, "Gain" },
        { ParameterIndex::modWidth, "Modulation Stereo Width" },
        { ParameterIndex::outputMono, "Output Mono" },
        { ParameterIndex::globalBypass, "Bypass" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (controlTitle (c.index), c.title);
    EXPECT_EQ (controlTitle (-1), "");
    EXPECT_EQ (controlTitle (numParameters), "");

    // Every parameter's title is unique, so no two controls of a page can share one by their labels.
    juce::StringArray titles;
    for (int i = 0; i < numParameters; ++i)
    {
        EXPECT_FALSE (titles.contains (controlTitle (i), true)) << controlTitle (i);
        titles.add (controlTitle (i));
    }
}

TEST (ScreenReaderText, LetterSpacedCaptionsAreSpokenAsWords)
{
    struct Case { const char* shown; const char* spoken; };
    const Case cases[] = {
        { "S E T T I N G S", "SETTINGS" },
        { "M O D U L A T I O N   &   M O V E M E N T", "MODULATION & MOVEMENT" },
        { "L I F E   I N   E V E R Y   N O T E", "LIFE IN EVERY NOTE" },
        { "Sample rate", "Sample rate" },
        { "Mic 1", "Mic 1" },
        { "0 / 500", "0 / 500" },
        { "RAW INPUT", "RAW INPUT" },
        { "PROCEDURAL VOICING\n\nCabinet", "PROCEDURAL VOICING\n\nCabinet" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (spokenCaption (c.shown), c.spoken) << c.shown;
}

TEST (ScreenReaderText, KnobStepsLieOnTheParametersGrid)
{
    struct Case { int index; double fine, normal, coarse; };
    const Case cases[] = {
        { ParameterIndex::inputTrim, 0.1, 0.5, 4.8 },      // -24 to 24 dB in 0.1
        { ParameterIndex::ampGain, 0.1, 0.1, 1.0 },        // 0 to 10 in 0.1
        { ParameterIndex::cabHighcut, 10.0, 180.0, 1800.0 }, // 2 to 20 kHz in 10 Hz
        { ParameterIndex::gateHold, 1.0, 3.0, 25.0 },      // 0 to 250 ms in 1 ms
        { ParameterIndex::outputCeiling, 0.1, 0.1, 1.2 },  // -12 to -0.1 dBFS in 0.1
    };
    for (const auto& c : cases)
    {
        const auto steps = knobStepsFor (parameterRegistry()[(size_t) c.index]);
        EXPECT_NEAR (steps.fine, c.fine, 1.0e-6) << controlTitle (c.index);
        EXPECT_NEAR (steps.normal, c.normal, 1.0e-6) << controlTitle (c.index);
        EXPECT_NEAR (steps.coarse, c.coarse, 1.0e-6) << controlTitle (c.index);
    }
}

TEST (ScreenReaderText, HiddenComponentsAreMarkedAsSuch)
{
    juce::Component parent, child;
    parent.addChildComponent (child);
    EXPECT_FALSE (isHiddenFromScreenReaders (child));
    hideFromScreenReaders (parent);
    EXPECT_TRUE (isHiddenFromScreenReaders (parent));
    EXPECT_FALSE (parent.isAccessible());
    EXPECT_FALSE (child.isAccessible()) << "what a hidden component holds is hidden with it";
}
} // namespace
