#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace suvel
{

/** The ring around the control that has the keyboard focus, drawn over the window in the accent
    colour while the focus moves by keys (a click that takes the focus shows none). It lies over
    the whole window, takes no clicks and is no part of the accessibility tree. */
class FocusRing : public juce::Component,
                  private juce::FocusChangeListener,
                  private juce::ComponentListener
{
public:
    FocusRing();
    ~FocusRing() override;

    void paint (juce::Graphics&) override;

    /** The focused control's area in this ring's coordinates; empty when no ring shows. */
    juce::Rectangle<float> getRingArea() const;

private:
    void globalFocusChanged (juce::Component* focused) override;
    void componentMovedOrResized (juce::Component&, bool, bool) override;
    void componentVisibilityChanged (juce::Component&) override;
    void follow (juce::Component* focused);

    juce::Component::SafePointer<juce::Component> target;
};

} // namespace suvel
