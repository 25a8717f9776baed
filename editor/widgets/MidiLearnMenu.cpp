/*
 * Attaches a MIDI-learn menu and a learning marker to a control by becoming its transparent child
 * and a mouse listener on it and its children. A right-click opens the menu at once. A plain press
 * starts a 600 ms timer, which a release or a drag beyond 6 px stops; if the timer fires, the menu
 * opens. Menu choices become learn or forget requests to the MidiControl for the control's target
 * or its optional foot-switch target. The MidiControl listener callback shows the marker while
 * either target is the one being learned.
 */
#include "editor/widgets/MidiLearnMenu.h"

#include "editor/look/EmbeddedFonts.h"
#include "editor/look/SuvelLook.h"

namespace suvel
{
namespace
{
constexpr int longPressMs = 600;
constexpr float longPressSlack = 6.0f;
} // namespace

MidiLearnMenu::MidiLearnMenu (juce::Component& c, MidiControl& m, const MidiTarget& t, const MidiTarget& f)
    : control (c), midi (m), target (t), footSwitch (f)
{
    // Takes no clicks itself, so the control under it keeps working; events reach it through the
    // mouse listener registered below.
    setInterceptsMouseClicks (false, false);
    setAccessible (false); // a mark on the control; the control itself says what it is
    setWantsKeyboardFocus (false);
    control.addChildComponent (this);
    // true also reports events on the control's children, such as its slider or segment buttons.
    control.addMouseListener (this, true);
    control.addComponentListener (this);
    setBounds (control.getLocalBounds());
    midi.addListener (this);
    // Sets the marker from the current learning state at once, since learning may already be under
    // way.
    midiSetupChanged();
}

MidiLearnMenu::~MidiLearnMenu()
{
    // Detaches in the reverse order of the constructor, so no listener callback reaches a menu
    // that is being destroyed.
    midi.removeListener (this);
    control.removeComponentListener (this);
    control.removeMouseListener (this);
    control.removeChildComponent (this);
}

bool MidiLearnMenu::isListening() const
{
    const auto learning = midi.getLearningTarget();
    // The validity check keeps an invalid learning state from matching a control whose foot-switch
    // target was left at its default.
    return learning.isValid() && (learning == target || learning == footSwitch);
}

juce::PopupMenu MidiLearnMenu::makeMenu() const
{
    const auto mappings = midi.getMappings();
    juce::PopupMenu menu;

    // The Learn item is ticked while this control's own target is the one being learned.
    menu.addItem (learnItem, "Learn MIDI", true, midi.getLearningTarget() == target);
    // Forget appears only when the target already has a mapping, and its text names that
    // controller.
    if (const auto* mapping = mappings.find (target))
        menu.addItem (forgetItem, "Forget MIDI (" + describeController (*mapping) + ")");

    if (footSwitch.isValid())
    {
        menu.addItem (learnFootSwitchItem, "Learn MIDI as foot switch", true, midi.getLearningTarget() == footSwitch);
        if (const auto* mapping = mappings.find (footSwitch))
            menu.addItem (forgetFootSwitchItem, "Forget foot switch (" + describeController (*mapping) + ")");
    }

    return menu;
}

void MidiLearnMenu::showMenu()
{
    auto* window = control.getTopLevelComponent();
    auto menu = makeMenu();
    menu.setLookAndFeel (&control.getLookAndFeel());

    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withMinimumWidth (200)
                            .withTargetComponent (&control)
                            .withParentComponent (window),
                        [self = juce::Component::SafePointer<MidiLearnMenu> (this)] (int result)
    {
        if (self != nullptr)
            self->menuItemChosen (result);
    });
}

void MidiLearnMenu::menuItemChosen (int itemId)
{
    switch (itemId)
    {
        case learnItem:            midi.beginLearning (target); break;
        case forgetItem:           midi.forget (target); break;
        case learnFootSwitchItem:  midi.beginLearning (footSwitch); break;
        case forgetFootSwitchItem: midi.forget (footSwitch); break;
        // A dismissed menu returns 0, which falls here together with any unknown id and does
        // nothing.
        default:                   break;
    }
}

//==============================================================================
void MidiLearnMenu::releaseButton (const juce::MouseEvent& e)
{
    if (auto* button = dynamic_cast<juce::Button*> (e.eventComponent))
        button->setState (juce::Button::buttonNormal);
}

void MidiLearnMenu::mouseDown (const juce::MouseEvent& e)
{
    // Each new press first cancels any long press still pending.
    stopTimer();

    if (e.mods.isPopupMenu())
    {
        releaseButton (e);
        showMenu();
        return;
    }

    // Held through a SafePointer so that the timer can tell whether the pressed widget has since
    // been deleted.
    pressedComponent = e.eventComponent;
    pressPosition = e.getScreenPosition().toFloat();
    startTimer (longPressMs);
}

void MidiLearnMenu::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        releaseButton (e);
    else if (e.getScreenPosition().toFloat().getDistanceFrom (pressPosition) > longPressSlack)
        stopTimer();
}

void MidiLearnMenu::mouseUp (const juce::MouseEvent&)
{
    stopTimer();
}

void MidiLearnMenu::timerCallback()
{
    // Stopped at once, so the timer fires only once per press.
    stopTimer();

    // Still held: a release stops the timer.
    if (pressedComponent == nullptr)
        return;

    // The held button goes back to normal, so letting go after the menu opens does not click it.
    if (auto* button = dynamic_cast<juce::Button*> (pressedComponent.getComponent()))
        button->setState (juce::Button::buttonNormal);

    showMenu();
}

//==============================================================================
void MidiLearnMenu::componentMovedOrResized (juce::Component&, bool, bool)
{
    // Keeps the marker covering the whole control each time the control moves or is resized.
    setBounds (control.getLocalBounds());
}

void MidiLearnMenu::midiSetupChanged()
{
    const bool listening = isListening();

    // Acting only on a change keeps repeated notifications from raising the marker again and
    // again.
    if (listening != isVisible())
    {
        setVisible (listening);
        // Brought to the front so the marker draws over any child the control added after it.
        if (listening)
            toFront (false);
    }
}

void MidiLearnMenu::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat().reduced (1.5f);
    g.setColour (Palette::accent);
    g.drawRoundedRectangle (bounds, 6.0f, 3.0f);

    // The badge sits in the top-left corner, 44 x 18 px at most, and shrinks to fit a smaller
    // control.
    const auto badge = bounds.withHeight (juce::jmin (18.0f, bounds.getHeight())).withWidth (juce::jmin (44.0f, bounds.getWidth()));
    g.fillRoundedRectangle (badge, 4.0f);
    g.setColour (juce::Colours::white);
    g.setFont (sansFont (12.0f, SansWeight::bold));
    g.drawText ("MIDI", badge, juce::Justification::centred, false);
}

} // namespace suvel
