/*
 * Gives a drawn reading a screen-reader face: the Readout carries a title and a text callback, and
 * its handler presents them as read-only static text whose value is fetched on every query.
 */
#include "editor/access/Readout.h"

namespace suvel
{

namespace
{
class ReadoutValue : public juce::AccessibilityTextValueInterface
{
public:
    explicit ReadoutValue (const Readout& r) : readout (r) {}

    bool isReadOnly() const override { return true; }
    // Calls back into the Readout on each query, so a screen reader hears the reading as it is
    // now, not as it was built.
    juce::String getCurrentValueAsString() const override { return readout.getValueText(); }
    void setValueAsString (const juce::String&) override {}

private:
    const Readout& readout;
};
} // namespace

Readout::Readout (const juce::String& title, std::function<juce::String()> text) : valueText (std::move (text))
{
    setTitle (title);
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
}

std::unique_ptr<juce::AccessibilityHandler> Readout::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText, juce::AccessibilityActions{},
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<ReadoutValue> (*this) });
}

} // namespace suvel
