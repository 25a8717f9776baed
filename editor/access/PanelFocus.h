#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace suvel
{

/** Keeps the keyboard focus inside an overlay panel while it is shown and gives it back where it
    was when the panel hides: Tab and Shift+Tab go round the panel's own controls. */
class PanelFocus : private juce::ComponentListener
{
public:
    PanelFocus() = default;
    ~PanelFocus() override;

    /** The panel has just been shown: remembers the focus and moves it to the panel's first
        control. */
    void panelShown (juce::Component& panel);

private:
    void componentVisibilityChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;
    void release();

    juce::Component::SafePointer<juce::Component> panel;
    juce::Component::SafePointer<juce::Component> previous;
};

/** Remembers the focus now and gives it back when called (after a dialog or a menu closes). */
std::function<void()> focusReturner();

} // namespace suvel
