/*
 * Tests SuvelControl, the widget that presents one registry parameter, and formatParameterText,
 * which turns a value into text with its unit. From the registry entry and the compact flag, the
 * control picks a slider, toggle, choice box or row of segments. It styles itself through
 * component properties, and parses typed text from the slider's value label back into the
 * parameter. It also greys out when a controlling parameter disables it, and lays out a caption
 * above its widget. Each test builds controls over the fixture processor's editor services and
 * checks the sound's parameter values.
 */
#include "TestSupport.h"

#include "editor/look/SuvelLook.h"
#include "editor/widgets/SuvelControl.h"

namespace
{
using namespace suvel;
using suvel::test::ProcessorFixture;

int index (const char* id)
{
    return indexOfParameter (id);
}

/** The value label inside a slider, through which the user types a value. */
juce::Label* valueLabel (juce::Slider& slider)
{
    // Returns the first label child of the slider, which is its editable text box, or null if the
    // slider shows none.
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

void typeInto (SuvelControl& control, const juce::String& text)
{
    auto* label = valueLabel (control.getSlider());
    ASSERT_NE (label, nullptr);
    // The change is sent synchronously, so the slider parses the text before this returns and the
    // parameter can be checked straight after.
    label->setText (text, juce::sendNotificationSync);
}

TEST (ControlValueTextTest, FormatsValuesByUnit)
{
    struct Row { const char* id; double value; const char* expected; };
    // The rows show the rules by example. Kilohertz keep as many decimals as needed but at least
    // one: 2000 gives 2.0 and 1234 gives 1.234. Values below 1000 stay in hertz. Otherwise
    // precision varies by parameter: trim and tempo get one decimal, chorus rate two, and delay
    // time and mix none.
    const Row rows[] = {
        { "cab.highcut", 8500.0, "8.5 kHz" },
        { "cab.highcut", 1250.0, "1.25 kHz" },
        { "cab.highcut", 1234.0, "1.234 kHz" },
        { "cab.highcut", 2000.0, "2.0 kHz" },
        { "input.lowcut", 999.0, "999 Hz" },
        { "input.impedance", 1.0, "1 M\xce\xa9" },
        { "input.impedance", 0.47, "0.47 M\xce\xa9" },
        { "input.trim", -6.0, "-6.0 dB" },
        { "delay.time", 375.0, "375 ms" },
        { "delay.mix", 60.0, "60 %" },
        { "amp.gain", 4.8, "4.8" },
        { "tempo.bpm", 120.0, "120.0 BPM" },
        { "chorus.rate", 0.5, "0.50 Hz" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (formatParameterText (parameterRegistry()[(size_t) index (row.id)], row.value),
                   juce::String (juce::CharPointer_UTF8 (row.expected)))
            << row.id << " " << row.value;
}

using SuvelControlTest = ProcessorFixture;

TEST_F (SuvelControlTest, ChoosesTheWidgetFromTheEntry)
{
    struct Row { const char* id; bool compact; bool slider, toggle, choice; int segments; };
    // With compact set, the two-choice entries become two segments with no slider, toggle or
    // choice box visible, while tempo.bpm keeps a slider. Choices that are not compact use the
    // box.
    const Row rows[] = {
        { "amp.gain", false, true, false, false, 0 },
        { "gate.enabled", false, false, true, false, 0 },
        { "reverb.type", false, false, false, true, 0 },
        { "cab.model", false, false, false, true, 0 },
        { "input.mode", true, false, false, false, 2 },
        { "tempo.source", true, false, false, false, 2 },
        { "tempo.bpm", true, true, false, false, 0 },
    };
    for (const auto& row : rows)
    {
        SuvelControl control (processor->getEditorServices(), index (row.id), row.compact);
        EXPECT_EQ (control.getSlider().isVisible(), row.slider) << row.id;
        EXPECT_EQ (control.getToggle().isVisible(), row.toggle) << row.id;
        EXPECT_EQ (control.getChoiceBox().isVisible(), row.choice) << row.id;
        EXPECT_EQ (control.getNumSegments(), row.segments) << row.id;
        EXPECT_EQ (control.getName(), parameterRegistry()[(size_t) index (row.id)].label);
    }
}

TEST_F (SuvelControlTest, CaptionsAndStyles)
{
    SuvelControl amp (processor->getEditorServices(), index ("amp.enabled"), false);
    EXPECT_EQ (amp.getCaption().getText(), "AMPLIFIER");
    SuvelControl chorus (processor->getEditorServices(), index ("chorus.enabled"), false);
    EXPECT_EQ (chorus.getCaption().getText(), "CHORUS");
    SuvelControl threshold (processor->getEditorServices(), index ("gate.threshold"), false);
    EXPECT_EQ (threshold.getCaption().getText(), "THRESHOLD");

    // The page says the section, so a control keeps the registry's label where hosts add it.
    SuvelControl lowCut (processor->getEditorServices(), index ("cab.lowcut"), false);
    // The caption is the registry label in capitals, while the host-facing name carries the
    // section prefix.
    EXPECT_EQ (lowCut.getCaption().getText(), "LOW CUT");
    EXPECT_EQ (lowCut.getSlider().getName(), "Low Cut");
    EXPECT_EQ (processor->getSound().getValueTreeState().getParameter ("cab.lowcut")->getName (64), "Cab Low Cut");

    SuvelControl level (processor->getEditorServices(), index ("output.level"), false);
    // Styles are flags in the component properties. Output level gets the large output knob, and a
    // compact mix becomes a pedal knob with no text box. Compact enabled switches are
    // footswitches, but global bypass is not. Compact tempo is a text field with its box on the
    // left.
    EXPECT_TRUE ((bool) level.getSlider().getProperties()["largeKnob"]);
    EXPECT_TRUE ((bool) level.getSlider().getProperties()["outputKnob"]);

    SuvelControl pedal (processor->getEditorServices(), index ("chorus.mix"), true);
    EXPECT_TRUE ((bool) pedal.getSlider().getProperties()["pedalKnob"]);
    EXPECT_EQ (pedal.getSlider().getTextBoxPosition(), juce::Slider::NoTextBox);

    SuvelControl stomp (processor->getEditorServices(), index ("delay.enabled"), true);
    EXPECT_TRUE ((bool) stomp.getToggle().getProperties()["footswitch"]);
    SuvelControl bypass (processor->getEditorServices(), index ("global.bypass"), true);
    EXPECT_FALSE ((bool) bypass.getToggle().getProperties()["footswitch"]);

    SuvelControl tempo (processor->getEditorServices(), index ("tempo.bpm"), true);
    EXPECT_TRUE ((bool) tempo.getSlider().getProperties()["tempoField"]);
    EXPECT_FALSE ((bool) tempo.getSlider().getProperties()["pedalKnob"]);
    EXPECT_EQ (tempo.getSlider().getTextBoxPosition(), juce::Slider::TextBoxLeft);
}

TEST_F (SuvelControlTest, TypedValuesReachTheParameter)
{
    struct Row { const char* id; const char* text; float expected; };
    // Text may carry its own unit, which is converted to the parameter's unit: 0.5 s becomes 500
    // ms. A bare number is taken as it is. After a valid entry the tooltip is the registry's.
    const Row rows[] = {
        { "cab.highcut", "12.5 kHz", 12500.0f },
        { "cab.highcut", "1.2 kHz", 2000.0f },      // limited to the entry's range
        { "delay.time", "0.5 s", 500.0f },
        { "input.trim", "-3.5", -3.5f },
    };
    for (const auto& row : rows)
    {
        SuvelControl control (processor->getEditorServices(), index (row.id), false);
        typeInto (control, row.text);
        EXPECT_NEAR (processor->getSound().getParameterValue (index (row.id)), row.expected, 1.0e-3f) << row.id << " " << row.text;
        EXPECT_EQ (control.getSlider().getTooltip(), parameterRegistry()[(size_t) index (row.id)].tooltip);
    }
}

TEST_F (SuvelControlTest, UnreadableTextKeepsTheValueAndExplainsInTheTooltip)
{
    const int id = index ("delay.time");
    SuvelControl control (processor->getEditorServices(), id, false);
    // A valid value comes first, so the later failed parse can be shown to keep 400 rather than
    // reset it. Unreadable text swaps the tooltip for the invalid-value text until the next
    // readable entry brings back the registry tooltip.
    typeInto (control, "400");
    ASSERT_NEAR (processor->getSound().getParameterValue (id), 400.0f, 1.0e-3f);

    typeInto (control, "fast");
    EXPECT_NEAR (processor->getSound().getParameterValue (id), 400.0f, 1.0e-3f);
    EXPECT_EQ (control.getSlider().getTooltip(), juce::String (juce::CharPointer_UTF8 (SuvelControl::invalidValueTooltip())));

    typeInto (control, "420 ms");
    EXPECT_NEAR (processor->getSound().getParameterValue (id), 420.0f, 1.0e-3f);
    EXPECT_EQ (control.getSlider().getTooltip(), parameterRegistry()[(size_t) id].tooltip);
}

TEST_F (SuvelControlTest, TypedTempoSwitchesToTheInternalClock)
{
    // The source starts at 0 so the test can see that typing a BPM both stores it and sets the
    // source to 1.
    processor->getSound().setParameterValue (ParameterIndex::tempoSource, 0.0f);
    SuvelControl control (processor->getEditorServices(), ParameterIndex::tempoBpm, true);
    typeInto (control, "96");
    EXPECT_NEAR (processor->getSound().getParameterValue (ParameterIndex::tempoBpm), 96.0f, 1.0e-3f);
    EXPECT_EQ (processor->getSound().getParameterValue (ParameterIndex::tempoSource), 1.0f);
}

TEST_F (SuvelControlTest, EnablementFollowsTheControllingParameter)
{
    struct Row { const char* control; const char* controller; float disabling, enabling; };
    // Each row names the controlling parameter and the values that disable and then enable the
    // control. Disabled means an alpha of about 0.45 and a disabled slider. The controller is
    // re-read only when refresh is called.
    const Row rows[] = {
        { "delay.time", "delay.sync", 1.0f, 0.0f },
        { "input.impedance", "input.mode", 1.0f, 0.0f },
        { "output.ceiling", "output.limiter", 0.0f, 1.0f },
        { "mod.shimmer", "reverb.enabled", 0.0f, 1.0f },
        { "mod.tremRate", "mod.tremSync", 1.0f, 0.0f },
    };
    for (const auto& row : rows)
    {
        SuvelControl control (processor->getEditorServices(), index (row.control), false);
        processor->getSound().setParameterValue (index (row.controller), row.disabling);
        control.refresh();
        EXPECT_NEAR (control.getAlpha(), 0.45f, 0.005f) << row.control;
        EXPECT_FALSE (control.getSlider().isEnabled()) << row.control;

        processor->getSound().setParameterValue (index (row.controller), row.enabling);
        control.refresh();
        EXPECT_FLOAT_EQ (control.getAlpha(), 1.0f) << row.control;
        EXPECT_TRUE (control.getSlider().isEnabled()) << row.control;
    }
}

TEST_F (SuvelControlTest, SegmentsSetTheChoiceAtOnce)
{
    // Clicking a segment writes its index to the parameter at once and moves the toggle state to
    // it, for both kinds of parameter listed. Segments use the segment chrome.
    for (const char* id : { "input.mode", "tempo.source" }) // a host parameter and a processor-kept one
    {
        processor->getSound().setParameterValue (index (id), 0.0f);
        SuvelControl control (processor->getEditorServices(), index (id), true);
        ASSERT_EQ (control.getNumSegments(), 2);
        EXPECT_TRUE (control.getSegment (0)->getToggleState());

        control.getSegment (1)->onClick();
        EXPECT_EQ (processor->getSound().getParameterValue (index (id)), 1.0f) << id;
        EXPECT_FALSE (control.getSegment (0)->getToggleState()) << id;
        EXPECT_TRUE (control.getSegment (1)->getToggleState()) << id;
        EXPECT_EQ (ButtonStyle::of (*control.getSegment (1)).chrome, ButtonChrome::segment);
    }
}

TEST_F (SuvelControlTest, ProcessorKeptChoicesWriteAndFollowTheProcessor)
{
    const int id = ParameterIndex::cabModel;
    SuvelControl control (processor->getEditorServices(), id, false);
    EXPECT_FALSE (control.getChoiceBox().isItemEnabled (4)); // "Custom IR" only with a response loaded

    // Choice box ids are one above the stored value: id 3 writes 2.0, and a stored 1.0 shows as id
    // 2 after refresh.
    control.getChoiceBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (processor->getSound().getParameterValue (id), 2.0f);

    processor->getSound().setParameterValue (id, 1.0f);
    control.refresh();
    EXPECT_EQ (control.getChoiceBox().getSelectedId(), 2);
}

TEST_F (SuvelControlTest, LaysOutCaptionAndWidget)
{
    SuvelControl segments (processor->getEditorServices(), index ("input.mode"), true);
    segments.setSize (218, 48);
    // At 218 by 48, compact segments are inset 4 on the left and 5 at the top. Each is 103 wide:
    // the first spans 4 to 107, and after a 2-pixel gap the second spans 109 to 212.
    EXPECT_EQ (segments.getSegment (0)->getBounds(), juce::Rectangle<int> (4, 5, 103, 38));
    EXPECT_EQ (segments.getSegment (1)->getBounds(), juce::Rectangle<int> (109, 5, 103, 38));

    SuvelControl knob (processor->getEditorServices(), index ("amp.gain"), false);
    knob.setSize (140, 180);
    // A knob control gives the caption the top 28 pixels and the slider the rest, 180 - 28 = 152.
    EXPECT_EQ (knob.getCaption().getBounds(), juce::Rectangle<int> (0, 0, 140, 28));
    EXPECT_EQ (knob.getSlider().getBounds(), juce::Rectangle<int> (0, 28, 140, 152));

    SuvelControl toggle (processor->getEditorServices(), index ("gate.enabled"), false);
    toggle.setSize (180, 70);
    // The toggle is 80 by 40. It is centred across the width, (180 - 80) / 2 = 50, and in the 42
    // pixels below the caption, 28 + (42 - 40) / 2 = 29.
    EXPECT_EQ (toggle.getToggle().getBounds(), juce::Rectangle<int> (50, 29, 80, 40));

    SuvelControl choice (processor->getEditorServices(), index ("reverb.type"), false);
    choice.setSize (185, 185);
    // The choice box is 40 high and centred in the 157 pixels under the 28-pixel caption, at y =
    // 28 + 58 = 86. It is inset 4 on each side.
    EXPECT_EQ (choice.getChoiceBox().getBounds(), juce::Rectangle<int> (4, 28 + (157 - 40) / 2, 177, 40));
}
} // namespace
