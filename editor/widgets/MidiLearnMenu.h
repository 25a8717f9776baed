#pragma once

#include "core/midi/MidiControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace suvel
{

/** The MIDI context menu of one control: a right-click (or a press held for 600 ms) anywhere on
    the control shows "Learn MIDI" and, once mapped, "Forget MIDI (CC n, channel c)". While the
    control waits for its controller an outline and "MIDI" show on it.

    It is a child of the control that draws over it and never takes a click; it watches the
    control's own mouse events. A click that opened the menu does not also press a button. */
class MidiLearnMenu : public juce::Component,
                      private juce::ComponentListener,
                      private juce::Timer,
                      private MidiControl::Listener
{
public:
    /** footSwitch: a second target offered as "Learn MIDI as foot switch" (the bypass switch's
        press-to-toggle action). */
    MidiLearnMenu (juce::Component& control, MidiControl&, const MidiTarget& target, const MidiTarget& footSwitch = {});
    ~MidiLearnMenu() override;

    /** The menu as it would show now (item ids: see MenuItem). */
    juce::PopupMenu makeMenu() const;
    /** Shows the menu inside the window the control is in. */
    void showMenu();
    /** What choosing a menu item does. */
    void menuItemChosen (int itemId);

    enum MenuItem
    {
        learnItem = 1,
        forgetItem,
        learnFootSwitchItem,
        forgetFootSwitchItem
    };

    const MidiTarget& getTarget() const noexcept { return target; }
    bool isListening() const;

    void paint (juce::Graphics&) override;

private:
    // The control's events (this component itself takes none).
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void componentMovedOrResized (juce::Component&, bool, bool) override;
    void timerCallback() override;
    void midiSetupChanged() override;
    /** Keeps a button from taking the press that opened the menu as a click. */
    static void releaseButton (const juce::MouseEvent&);

    juce::Component& control;
    MidiControl& midi;
    const MidiTarget target, footSwitch;
    juce::Component::SafePointer<juce::Component> pressedComponent;
    juce::Point<float> pressPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnMenu)
};

} // namespace suvel
