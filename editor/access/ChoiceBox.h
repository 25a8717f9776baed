#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace suvel
{

/** A choice box that a screen reader names by its title and reads the chosen item as its value
    (the framework's own box speaks the chosen item as its name and has no name of its own). */
class ChoiceBox : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};

} // namespace suvel
