#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace suvel
{

/** A reading that the editor draws (a level meter, the tuner) as a screen reader reads it: a
    titled, read-only text value asked for when read. It lies over the drawing, takes no clicks
    and draws nothing. */
class Readout : public juce::Component
{
public:
    Readout (const juce::String& title, std::function<juce::String()> valueText);

    juce::String getValueText() const { return valueText != nullptr ? valueText() : juce::String(); }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    std::function<juce::String()> valueText;
};

} // namespace suvel
