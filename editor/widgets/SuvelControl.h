#pragma once

#include "editor/EditorServices.h"
#include "editor/access/ChoiceBox.h"
#include "editor/access/KnobSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace suvel
{
class MidiLearnMenu;

/** Text shown for a plain value of a registry entry: kHz from 1000 Hz on, MΩ for impedances,
    otherwise the number with the knob's decimals and the unit. */
juce::String formatParameterText (const Parameter& entry, double value);

/** One parameter's caption and widget: a knob, a switch, a choice list, two segment buttons or
    the tempo field, chosen from its registry entry. Host parameters are joined through the
    parameter tree's attachments; the services-kept ones are written directly and polled at 10 Hz,
    which also applies the enablement rules between parameters. */
class SuvelControl : public juce::Component,
                     private juce::Timer
{
public:
    SuvelControl (const EditorServices& services, int parameterIndex, bool compact);
    ~SuvelControl() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    int getParameterIndex() const noexcept { return parameterIndex; }
    const Parameter& getEntry() const;

    juce::Label& getCaption() noexcept { return caption; }
    juce::Slider& getSlider() noexcept { return slider; }
    juce::ComboBox& getChoiceBox() noexcept { return choiceBox; }
    juce::ToggleButton& getToggle() noexcept { return toggle; }
    juce::TextButton* getSegment (int k) noexcept;
    int getNumSegments() const noexcept { return (int) segments.size(); }
    /** The MIDI context menu, or null for a parameter MIDI cannot move. */
    MidiLearnMenu* getMidiLearnMenu() const noexcept { return midiLearnMenu.get(); }

    /** The name a screen reader gives this control (its section-aware label unless its page names
        it otherwise); a segment adds its choice ("Input Mode: Line"). The registry tooltip is the
        description. */
    void setAccessibleTitle (const juce::String& title);

    /** The 10 Hz poll, callable directly so that a change shows without waiting for the timer. */
    void refresh() { timerCallback(); }

    /** Whether the enablement rules let this control be used with the processor's current values. */
    static bool isEnabledFor (const EditorServices&, int parameterIndex);

    static const char* invalidValueTooltip();

private:
    void timerCallback() override;

    void onToggleClicked();
    void onComboChanged();
    void onSegmentClicked (int k);
    void onTempoEdited();
    juce::String formatParameterValue (double value) const;
    double parseParameterValue (const juce::String& text);

    EditorServices services;
    const int parameterIndex;
    const bool compact;

    juce::Label caption;
    KnobSlider slider;
    ChoiceBox choiceBox;
    juce::ToggleButton toggle;
    std::vector<std::unique_ptr<juce::TextButton>> segments;

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> choiceAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> toggleAttachment;
    std::unique_ptr<MidiLearnMenu> midiLearnMenu; // for the parameters MIDI can move

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SuvelControl)
};

} // namespace suvel
