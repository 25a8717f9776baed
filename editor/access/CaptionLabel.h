#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace suvel
{

/** A label that a screen reader reads by its title where it has one (a letter-spaced heading read
    as words), otherwise by its text, as static text. */
class CaptionLabel : public juce::Label
{
public:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};

} // namespace suvel
