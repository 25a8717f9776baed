/*
 * Builds the editor widget for one parameter and keeps it in step with the sound engine. The
 * registry entry chooses the widget. A unit of bool gives a toggle, and a choice list gives a
 * combo box; two choices are shown instead as a pair of segment buttons that drive the hidden
 * combo. Anything else gives a rotary slider. Host parameters are tied to the value-tree state by
 * attachments, while the others write through setParameterValue from their callbacks. A 10 Hz
 * timer re-reads values and greys out controls that isEnabledFor rules out because of other
 * parameters. formatParameterText and the slider's parse hook turn values into text with units and
 * back.
 */
#include "editor/widgets/SuvelControl.h"

#include "base/parameters/ParameterTraits.h"
#include "editor/look/SuvelLook.h"
#include "editor/widgets/MidiLearnMenu.h"

#include <cmath>

namespace suvel
{

namespace
{
int decimalsForStep (float step)
{
    // Decimals follow the step: a step of 1 or more shows none, 0.1 up to 1 shows one, and smaller
    // steps show two, so a step of 0.05 shows 2.35.
    return step >= 1.0f ? 0 : (step >= 0.1f ? 1 : 2);
}

juce::String numberText (double value, int decimals)
{
    if (decimals <= 0)
    {
        // Whole-number text rounds to the nearest integer, halves away from zero, so 2.5 gives 3
        // and -0.4 gives 0.
        const auto whole = std::llround (value);
        return juce::String ((juce::int64) (whole == 0 ? 0 : whole)); // never "-0"
    }
    return juce::String (value, decimals);
}

} // namespace

juce::String formatParameterText (const Parameter& entry, double value)
{
    // From 1000 Hz up, the value is shown in kHz with one, two or three decimals as the rounded
    // value needs. For example, 1500 gives 1.5 kHz, 2000 gives 2.0 kHz, 1250 gives 1.25 kHz and
    // 1234 gives 1.234 kHz.
    if (entry.unit == "Hz" && value >= 1000.0)
    {
        const auto n = std::llround (value);
        const int decimals = n % 100 == 0 ? 1 : (n % 10 == 0 ? 2 : 3);
        return juce::String (value / 1000.0, decimals) + " kHz";
    }

    if (entry.unit == "MOhm")
    {
        // Whole values show no decimals and all others show two, so 1 gives 1 and 0.47 gives 0.47,
        // each followed by the unit sign.
        const bool whole = value == std::floor (value);
        return numberText (value, whole ? 0 : 2) + " " + juce::String (juce::CharPointer_UTF8 ("M\xce\xa9"));
    }

    // Every other unit keeps the step's decimals and follows the number after a space; an empty
    // unit leaves the bare number.
    auto text = numberText (value, decimalsForStep (entry.step));
    if (entry.unit.isNotEmpty())
        text << " " << entry.unit;
    return text;
}

const char* SuvelControl::invalidValueTooltip()
{
    return "Invalid value \xe2\x80\x94 enter a number and a supported unit.";
}

bool SuvelControl::isEnabledFor (const EditorServices& services, int index)
{
    // Each dependent control compares its governing parameter against 0.5, which separates switch
    // values of 0 and 1; for example, delay time is usable only while delay sync is below 0.5.
    switch (index)
    {
        case ParameterIndex::inputImpedance: return services.sound.getParameterValue (ParameterIndex::inputMode) < 0.5f;
        case ParameterIndex::modShimmer:     return services.sound.getParameterValue (ParameterIndex::reverbEnabled) > 0.5f;
        case ParameterIndex::outputCeiling:  return services.sound.getParameterValue (ParameterIndex::outputLimiter) > 0.5f;
        case ParameterIndex::delayTime:      return services.sound.getParameterValue (ParameterIndex::delaySync) < 0.5f;
        case ParameterIndex::modTremRate:    return services.sound.getParameterValue (ParameterIndex::modTremSync) < 0.5f;
        // A capture playing in place of the modeled amp has no channel, blend or oversampling.
        case ParameterIndex::ampChannel:
        case ParameterIndex::ampBlend:
        case ParameterIndex::engineOversampling:
                                             return ! services.sound.getCaptureChoice().playCapture;
        default:                             return true;
    }
}

//==============================================================================
SuvelControl::SuvelControl (const EditorServices& p, int index, bool isCompact)
    : services (p), parameterIndex (index), compact (isCompact)
{
    const auto& entry = getEntry();
    setName (entry.label);

    auto captionText = entry.label.toUpperCase();
    // These two switches get fixed captions in place of their upper-cased labels.
    if (parameterIndex == ParameterIndex::ampEnabled)
        captionText = "AMPLIFIER";
    else if (parameterIndex == ParameterIndex::chorusEnabled)
        captionText = "CHORUS";
    caption.setText (captionText, juce::dontSendNotification);
    caption.setFont (sansFont (16.0f * 1.15f, SansWeight::bold).withExtraKerningFactor (0.07f));
    caption.setColour (juce::Label::textColourId, Palette::mutedInk);
    caption.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (caption);

    auto& state = services.sound.getValueTreeState();

    if (entry.unit == "bool")
    {
        toggle.setButtonText ("On");
        toggle.setColour (juce::ToggleButton::tickColourId, Palette::accent);
        toggle.setColour (juce::ToggleButton::tickDisabledColourId, Palette::mutedInk);
        toggle.setName (entry.label);
        toggle.setTooltip (entry.tooltip);
        addAndMakeVisible (toggle);

        // A host parameter binds through an attachment, which both shows and writes the value; any
        // other toggle writes through onToggleClicked.
        if (isHostParameter (parameterIndex))
            toggleAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, entry.id, toggle);
        else
            toggle.onClick = [this] { onToggleClicked(); };

        // In a compact layout, every toggle except global bypass is styled as a footswitch.
        if (compact && parameterIndex != ParameterIndex::globalBypass)
            toggle.getProperties().set (ControlStyle::footswitch, true);
    }
    else if (! entry.choices.isEmpty())
    {
        // Item ids start at 1 because a combo box id of 0 means nothing is selected, so id =
        // choice index + 1.
        choiceBox.addItemList (entry.choices, 1);
        choiceBox.setName (entry.label);
        choiceBox.setColour (juce::ComboBox::arrowColourId, Palette::ink);
        if (parameterIndex == ParameterIndex::cabModel)
            choiceBox.setItemEnabled (4, services.sound.holdsImpulseResponse()); // "Custom IR" plays loaded responses only
        // The cabinet model and both microphone choices get a fixed tooltip in place of the one
        // from the registry.
        const bool procedural = parameterIndex == ParameterIndex::cabModel || parameterIndex == ParameterIndex::cabMic1
                             || parameterIndex == ParameterIndex::cabMic2;
        choiceBox.setTooltip (procedural ? "Procedural development voicing; load your own impulse responses with \"Load IR...\""
                                         : entry.tooltip);
        addAndMakeVisible (choiceBox);

        if (isHostParameter (parameterIndex))
        {
            choiceAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, entry.id, choiceBox);
        }
        else
        {
            // Shown without a change notice: showing a value must never write it back (for the
            // quality choice a write would also reset the oversampling).
            choiceBox.setSelectedId ((int) services.sound.getParameterValue (parameterIndex) + 1, juce::dontSendNotification);
            choiceBox.onChange = [this] { onComboChanged(); };
        }

        // A two-choice parameter shows as two segment buttons. The combo box stays as the hidden
        // holder of the value, and its attachment or onChange still does the writing.
        if (entry.choices.size() == 2)
        {
            choiceBox.setVisible (false);
            for (int k = 0; k < 2; ++k)
            {
                auto segment = std::make_unique<juce::TextButton> (entry.choices[k]);
                ButtonStyle { ButtonChrome::segment, ButtonIcon::none, compact }.applyTo (*segment);
                segment->setName (entry.label + " " + entry.choices[k]);
                segment->setTooltip (entry.tooltip);
                // Each segment captures its own index k, 0 or 1.
                segment->onClick = [this, k] { onSegmentClicked (k); };
                addAndMakeVisible (*segment);
                segments.push_back (std::move (segment));
            }
        }
    }
    else
    {
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setRange (entry.minimum, entry.maximum, entry.step);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 110, 28);
        // A double-click resets the knob to the registry default.
        slider.setDoubleClickReturnValue (true, entry.defaultValue);
        // The knob sweeps from 1.25 pi to 2.75 pi, 270 degrees with the gap at the bottom, and
        // true makes it stop at the ends instead of wrapping.
        slider.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
        slider.setMouseDragSensitivity (200);
        slider.setScrollWheelEnabled (false);
        slider.setMouseClickGrabsKeyboardFocus (false);
        slider.setName (entry.label);
        slider.setTooltip (entry.tooltip);
        slider.setColour (juce::Slider::textBoxTextColourId, Palette::ink);
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
        slider.setNumDecimalPlacesToDisplay (decimalsForStep (entry.step));
        // The suffix stays empty because formatParameterValue adds the unit itself.
        slider.setTextValueSuffix ({});
        addAndMakeVisible (slider);

        if (isHostParameter (parameterIndex))
            sliderAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, entry.id, slider);

        // Assigned after the attachment, so these hooks, rather than anything the attachment set,
        // format and parse the text.
        slider.textFromValueFunction = [this] (double v) { return formatParameterValue (v); };
        slider.valueFromTextFunction = [this] (const juce::String& t) { return parseParameterValue (t); };
    }

    auto& props = slider.getProperties();
    // Input trim, amp master and output level are flagged as large knobs, and output level also as
    // the output knob.
    props.set (ControlStyle::largeKnob, parameterIndex == ParameterIndex::inputTrim || parameterIndex == ParameterIndex::ampMaster
                                        || parameterIndex == ParameterIndex::outputLevel);
    props.set (ControlStyle::outputKnob, parameterIndex == ParameterIndex::outputLevel);

    // Only the rotary branch made the slider visible, so this is false for toggles and choices.
    const bool sliderShown = slider.isVisible();
    // Compact knobs drop the text box and show the value in a popup over this control instead,
    // which lingers 2000 ms on hover; tempo is left out because it stays a text field.
    if (compact && sliderShown && parameterIndex != ParameterIndex::tempoBpm)
    {
        props.set (ControlStyle::pedalKnob, true);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider.setPopupDisplayEnabled (true, true, this, 2000);
    }

    // Tempo becomes a horizontal slider with a wide text box to its left, and starting a drag on
    // it sets the tempo source to 1 through onTempoEdited.
    if (parameterIndex == ParameterIndex::tempoBpm)
    {
        props.set (ControlStyle::tempoField, true);
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 140, 40);
        slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
        slider.setColour (juce::Slider::trackColourId, Palette::surface);
        slider.setColour (juce::Slider::backgroundColourId, Palette::surface);
        slider.onDragStart = [this] { onTempoEdited(); };
    }

    if (sliderShown)
    {
        // Redraws the text through formatParameterValue now that the hooks and range are set.
        slider.updateText();
        slider.setKnobSteps (knobStepsFor (entry));
    }

    // The caption's words are in the title of the control it labels.
    hideFromScreenReaders (caption);
    setAccessibleTitle (controlTitle (parameterIndex));

    // Last, so that it draws over every other child.
    if (isMidiParameter (parameterIndex))
        midiLearnMenu = std::make_unique<MidiLearnMenu> (*this, services.midi, MidiTarget::parameter (parameterIndex),
                                                         parameterIndex == ParameterIndex::globalBypass ? MidiTarget::action (MidiAction::bypass)
                                                                                                        : MidiTarget {});

    // One poll right away sets the enabled state and segment ticks before the first 10 Hz tick.
    timerCallback();
    startTimerHz (10);
}

SuvelControl::~SuvelControl()
{
    stopTimer();
    // The menu is removed while this control is still whole, since the menu's destructor detaches
    // its listeners and itself from this component.
    midiLearnMenu.reset();
}

void SuvelControl::setAccessibleTitle (const juce::String& title)
{
    // All three widgets get the title, even the ones not shown, so whichever one is visible is
    // named.
    for (juce::Component* widget : { (juce::Component*) &slider, (juce::Component*) &choiceBox, (juce::Component*) &toggle })
    {
        widget->setTitle (title);
        widget->setDescription (getEntry().tooltip);
    }

    for (auto& segment : segments)
    {
        // Each segment's title is the control title, a colon and the segment's own text.
        segment->setTitle (title + ": " + segment->getButtonText());
        segment->setDescription (getEntry().tooltip);
    }
}

const Parameter& SuvelControl::getEntry() const
{
    return parameterRegistry()[(size_t) parameterIndex];
}

juce::TextButton* SuvelControl::getSegment (int k) noexcept
{
    // Returns nullptr for any k outside the segments, and for every k when there are none.
    return juce::isPositiveAndBelow (k, (int) segments.size()) ? segments[(size_t) k].get() : nullptr;
}

//==============================================================================
void SuvelControl::onToggleClicked()
{
    services.sound.setParameterValue (parameterIndex, toggle.getToggleState() ? 1.0f : 0.0f);
}

void SuvelControl::onComboChanged()
{
    // The selected index, not the item id, is written, so the first choice writes 0.
    services.sound.setParameterValue (parameterIndex, (float) choiceBox.getSelectedItemIndex());
}

void SuvelControl::onSegmentClicked (int k)
{
    // A synchronous notice makes the combo's attachment or onChange write the value before
    // timerCallback refreshes the segment ticks.
    choiceBox.setSelectedId (k + 1, juce::sendNotificationSync);
    timerCallback();
}

void SuvelControl::onTempoEdited()
{
    services.sound.setParameterValue (ParameterIndex::tempoSource, 1.0f);
}

juce::String SuvelControl::formatParameterValue (double value) const
{
    return formatParameterText (getEntry(), value);
}

double SuvelControl::parseParameterValue (const juce::String& text)
{
    const auto& entry = getEntry();
    bool ok = false;
    // The slider's current value is passed in and is also kept on failure, so text that fails to
    // parse leaves the value unchanged and only swaps the tooltip.
    const auto value = entry.valueFromText (text, (float) slider.getValue(), ok);

    if (ok && parameterIndex == ParameterIndex::tempoBpm)
        services.sound.setParameterValue (ParameterIndex::tempoSource, 1.0f);

    slider.setTooltip (ok ? entry.tooltip : juce::String (juce::CharPointer_UTF8 (invalidValueTooltip())));
    return ok ? (double) value : slider.getValue();
}

//==============================================================================
void SuvelControl::timerCallback()
{
    const auto& entry = getEntry();

    // Non-host choices have no attachment, so the combo box is re-read from the engine here
    // without a change notice, which keeps the read from being written back.
    if (! isHostParameter (parameterIndex) && ! entry.choices.isEmpty())
        choiceBox.setSelectedId ((int) services.sound.getParameterValue (parameterIndex) + 1, juce::dontSendNotification);

    const bool enabled = isEnabledFor (services, parameterIndex);

    // Disabled controls fade to 45 percent opacity as well as refusing input.
    setAlpha (enabled ? 1.0f : 0.45f);
    slider.setEnabled (enabled);
    choiceBox.setEnabled (enabled);
    toggle.setEnabled (enabled);

    // The value is truncated to an index, and the segment with that index is ticked, so a value of
    // 1 ticks the second segment.
    const int current = (int) services.sound.getParameterValue (parameterIndex);
    for (size_t k = 0; k < segments.size(); ++k)
    {
        segments[k]->setEnabled (enabled);
        segments[k]->setToggleState ((int) k == current, juce::dontSendNotification);
    }
}

void SuvelControl::resized()
{
    const int w = getWidth(), h = getHeight();
    // Compact controls have no caption row, and the clamp keeps a very short control from getting
    // a caption taller than itself.
    const int captionHeight = juce::jmin (compact ? 0 : 28, h);
    caption.setBounds (0, 0, w, captionHeight);
    const int y0 = captionHeight, h0 = h - captionHeight;

    if (! segments.empty())
    {
        const int sh = juce::jmin (38, h0);
        for (int k = 0; k < (int) segments.size(); ++k)
            segments[(size_t) k]->setBounds (4 + (k * (w - 8)) / 2, y0 + (h0 - sh) / 2, (w - 8) / 2 - 2, sh);
    }
    else if (choiceBox.isVisible())
    {
        const int bh = juce::jmin (40, h0);
        choiceBox.setBounds (4, y0 + (h0 - bh) / 2, w - 8, bh);
    }
    else if (toggle.isVisible())
    {
        // The toggle is a fixed 80 x 40 box centred in the space below the caption.
        toggle.setBounds ((w - 80) / 2, y0 + (h0 - 40) / 2, 80, 40);
    }
    else
    {
        // The slider, with its text box, fills everything below the caption.
        slider.setBounds (0, y0, w, h0);
    }
}

void SuvelControl::paint (juce::Graphics& g)
{
    // Only the tempo field paints a background of its own; every other control draws nothing here.
    if (parameterIndex != ParameterIndex::tempoBpm)
        return;

    // Inset 1 px at the sides and 5 px at the top and bottom, then filled with a vertical gradient
    // that starts at the surface colour.
    const auto r = getLocalBounds().toFloat().reduced (1.0f, 5.0f);
    g.setGradientFill (juce::ColourGradient (Palette::surface, 0.0f, r.getY(), juce::Colour (0xffe9dfd1), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, 9.0f);
    g.setColour (Palette::border.withAlpha (0.5f));
    g.drawRoundedRectangle (r, 9.0f, 1.0f);
}

} // namespace suvel
