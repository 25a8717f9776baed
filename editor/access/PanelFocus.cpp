/*
 * Tracks one panel at a time through a component listener. Showing a panel records the focus held
 * outside it and moves the focus to the panel's default control. Hiding the panel returns the
 * focus to the recorded component if that component still shows. Deleting the panel just drops the
 * tracking.
 */
#include "editor/access/PanelFocus.h"

namespace suvel
{

PanelFocus::~PanelFocus()
{
    release();
}

void PanelFocus::panelShown (juce::Component& shown)
{
    // Showing the same panel again keeps the focus recorded the first time, so the return target
    // never becomes a control inside the panel.
    if (panel != &shown)
    {
        release();
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        previous = focused != nullptr && ! shown.isParentOf (focused) ? focused : nullptr;
        panel = &shown;
        shown.addComponentListener (this);
    }

    shown.setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    if (auto traverser = shown.createKeyboardFocusTraverser())
        if (auto* first = traverser->getDefaultComponent (&shown))
            first->grabKeyboardFocus();
}

void PanelFocus::componentVisibilityChanged (juce::Component& changed)
{
    if (changed.isVisible())
        return;

    // Copied first because release clears it.
    auto giveBack = previous;
    release();
    if (giveBack != nullptr && giveBack->isShowing())
        giveBack->grabKeyboardFocus();
}

void PanelFocus::componentBeingDeleted (juce::Component&)
{
    release();
}

void PanelFocus::release()
{
    if (panel != nullptr)
        panel->removeComponentListener (this);
    panel = nullptr;
    previous = nullptr;
}

std::function<void()> focusReturner()
{
    // The safe pointer makes the returner do nothing if the remembered component was deleted or no
    // longer shows.
    return [previous = juce::Component::SafePointer<juce::Component> (juce::Component::getCurrentlyFocusedComponent())]
    {
        if (previous != nullptr && previous->isShowing())
            previous->grabKeyboardFocus();
    };
}

} // namespace suvel
