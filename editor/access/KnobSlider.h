#pragma once

#include "editor/access/ScreenReaderText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace suvel
{

/** A knob that the keyboard reaches and moves. Tab stops on the knob itself, never on its text
    box (the framework makes an editable text box a Tab stop of its own that opens its editor).
    With steps given, Up and Right raise it by a step and Down and Left lower it, with Shift by a
    fine step; Page Up and Page Down move it by a coarse step; Home and End set its minimum and
    maximum. Each move is one gesture, so a host records it as one change. */
class KnobSlider : public juce::Slider
{
public:
    KnobSlider();
    explicit KnobSlider (const juce::String& name);

    void setKnobSteps (KnobSteps steps) { knobSteps = steps; }

    bool keyPressed (const juce::KeyPress&) override;
    void lookAndFeelChanged() override;
    void enablementChanged() override;

private:
    void keepTextBoxOutOfTabOrder();

    std::optional<KnobSteps> knobSteps;
};

} // namespace suvel
