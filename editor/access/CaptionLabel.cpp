/*
 * Gives the label an accessibility handler with the static-text role that reads the label's title
 * when it has one, otherwise its text, and reports its tooltip as help.
 */
#include "editor/access/CaptionLabel.h"

namespace suvel
{

namespace
{
class CaptionHandler : public juce::AccessibilityHandler
{
public:
    explicit CaptionHandler (juce::Label& l) : juce::AccessibilityHandler (l, juce::AccessibilityRole::staticText), label (l) {}

    juce::String getTitle() const override { return label.getTitle().isNotEmpty() ? label.getTitle() : label.getText(); }
    juce::String getHelp() const override { return label.getTooltip(); }

private:
    juce::Label& label;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> CaptionLabel::createAccessibilityHandler()
{
    return std::make_unique<CaptionHandler> (*this);
}

} // namespace suvel
