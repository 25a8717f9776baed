/*
 * Draws an accent rounded rectangle around the component that holds the keyboard focus, following
 * it through the desktop's focus-change callbacks. On each change it judges whether the mouse
 * caused it. If not, and the focused component lies inside the ring's parent, it listens to that
 * component and repaints when it moves, resizes or changes visibility. Any other change clears the
 * target.
 */
#include "editor/access/FocusRing.h"

#include "editor/access/ScreenReaderText.h"
#include "editor/look/SuvelLook.h"

namespace suvel
{

FocusRing::FocusRing()
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setAlwaysOnTop (true);
    hideFromScreenReaders (*this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FocusRing::~FocusRing()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    // Following nothing detaches the listener from the current target before the ring is
    // destroyed.
    follow (nullptr);
}

void FocusRing::globalFocusChanged (juce::Component* focused)
{
    // Focus taken by a click, or given by what a click opened, shows no ring; focus moved by keys does.
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    const bool byMouse = mouse.isDragging() || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
                      || (juce::Time::getCurrentTime() - mouse.getLastMouseDownTime()).inMilliseconds() < 500;
    // A ring without a parent, or focus outside the parent, follows nothing, so no ring is drawn.
    follow (focused != nullptr && ! byMouse && getParentComponent() != nullptr && getParentComponent()->isParentOf (focused)
                ? focused : nullptr);
}

void FocusRing::follow (juce::Component* focused)
{
    // Detaches from the old target first, so a control that lost focus no longer triggers
    // repaints.
    if (target != nullptr)
        target->removeComponentListener (this);
    target = focused;
    if (target != nullptr)
        target->addComponentListener (this);
    repaint();
}

void FocusRing::componentMovedOrResized (juce::Component&, bool, bool)
{
    repaint();
}

void FocusRing::componentVisibilityChanged (juce::Component&)
{
    repaint();
}

juce::Rectangle<float> FocusRing::getRingArea() const
{
    if (target == nullptr || ! target->isShowing())
        return {};

    // The canvas is scaled: the area is mapped through every transform between the two.
    return getLocalArea (target.getComponent(), target->getLocalBounds().toFloat()).expanded (3.0f);
}

void FocusRing::paint (juce::Graphics& g)
{
    const auto area = getRingArea();
    if (area.isEmpty())
        return;

    g.setColour (Palette::accent);
    g.drawRoundedRectangle (area, 6.0f, 2.0f);
}

} // namespace suvel
