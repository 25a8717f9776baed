/*
 * Gives the combo box an accessibility handler with the combo-box role. Press and show-menu both
 * open the popup. A text value interface reads the chosen item's text and can set it. The state
 * reports the box as expandable, and as expanded while its popup is open. The name read out is the
 * box's title or, when that is empty, its component name.
 */
#include "editor/access/ChoiceBox.h"

namespace suvel
{

namespace
{
class ChoiceValue : public juce::AccessibilityTextValueInterface
{
public:
    explicit ChoiceValue (juce::ComboBox& b) : box (b) {}

    bool isReadOnly() const override { return false; }
    juce::String getCurrentValueAsString() const override { return box.getText(); }

    // Matching ignores case and surrounding spaces in the given text, and it skips disabled items.
    // With no match nothing changes. When several items share the text, each match is selected in
    // turn, so the last enabled one stays selected.
    void setValueAsString (const juce::String& text) override
    {
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i).equalsIgnoreCase (text.trim()) && box.isItemEnabled (box.getItemId (i)))
                box.setSelectedItemIndex (i, juce::sendNotificationSync);
    }

private:
    juce::ComboBox& box;
};

class ChoiceBoxHandler : public juce::AccessibilityHandler
{
public:
    explicit ChoiceBoxHandler (juce::ComboBox& b)
        : juce::AccessibilityHandler (b, juce::AccessibilityRole::comboBox,
                                      juce::AccessibilityActions()
                                          .addAction (juce::AccessibilityActionType::press, [&b] { b.showPopup(); })
                                          .addAction (juce::AccessibilityActionType::showMenu, [&b] { b.showPopup(); }),
                                      { std::make_unique<ChoiceValue> (b) }),
          box (b)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        auto state = juce::AccessibilityHandler::getCurrentState().withExpandable();
        // Follows the popup's live state, so a reader querying after the popup closes hears
        // collapsed.
        return box.isPopupActive() ? state.withExpanded() : state.withCollapsed();
    }

    juce::String getTitle() const override { return box.getTitle().isNotEmpty() ? box.getTitle() : box.getName(); }
    juce::String getHelp() const override { return box.getTooltip(); }

private:
    juce::ComboBox& box;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> ChoiceBox::createAccessibilityHandler()
{
    return std::make_unique<ChoiceBoxHandler> (*this);
}

} // namespace suvel
