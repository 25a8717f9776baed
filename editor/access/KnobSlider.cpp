/*
 * Makes the slider a keyboard-focus stop. After each look-and-feel or enablement change, it clears
 * keyboard focus on any label child, since those changes can leave the text box focusable again.
 * Until steps are given, keys go to the framework slider. With steps, the arrow, page, Home and
 * End keys compute a target, which is clamped and set inside one drag gesture.
 */
#include "editor/access/KnobSlider.h"

namespace suvel
{

KnobSlider::KnobSlider()
{
    setWantsKeyboardFocus (true);
}

KnobSlider::KnobSlider (const juce::String& name) : KnobSlider()
{
    setName (name);
}

void KnobSlider::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();
    keepTextBoxOutOfTabOrder();
}

void KnobSlider::enablementChanged()
{
    juce::Slider::enablementChanged();
    keepTextBoxOutOfTabOrder();
}

void KnobSlider::keepTextBoxOutOfTabOrder()
{
    for (auto* child : getChildren())
        if (auto* textBox = dynamic_cast<juce::Label*> (child))
            textBox->setWantsKeyboardFocus (false);
}

bool KnobSlider::keyPressed (const juce::KeyPress& key)
{
    if (! knobSteps.has_value())
        return juce::Slider::keyPressed (key);

    const auto mods = key.getModifiers();
    // Key combinations with Command, Ctrl or Alt are reported unhandled, so shortcuts pass on to
    // the window.
    if (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const int code = key.getKeyCode();
    const double step = mods.isShiftDown() ? knobSteps->fine : knobSteps->normal;
    double target = getValue();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        target += step;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        target -= step;
    else if (code == juce::KeyPress::pageUpKey)
        target += knobSteps->coarse;
    else if (code == juce::KeyPress::pageDownKey)
        target -= knobSteps->coarse;
    else if (code == juce::KeyPress::homeKey)
        target = getMinimum();
    else if (code == juce::KeyPress::endKey)
        target = getMaximum();
    else
        return false;

    // The target is clamped to the range. For example, a value of 9.5 with step 1 and maximum 10
    // becomes 10. The scoped drag notification brackets the change with gesture begin and end.
    if (isEnabled())
    {
        const ScopedDragNotification gesture (*this);
        setValue (juce::jlimit (getMinimum(), getMaximum(), target), juce::sendNotificationSync);
    }
    return true; // a disabled knob still keeps its keys from the host
}

} // namespace suvel
