// A right-click on a control, as the window's peer receives it, opens the MIDI menu; its
// "Learn MIDI" picked from the keyboard maps the next controller. A right-click on a button opens
// the menu without pressing the button.

#include "OpenEditor.h"
#include "MessageLoop.h"
#include "TestSupport.h"

#include "core/parameters/ParameterRegistry.h"
#include "editor/SuvelEditor.h"
#include "editor/widgets/MidiLearnMenu.h"

namespace
{
using namespace suvel;

using suvel::test::runMessages;

// Each test gets an editor in its own desktop window, 1600 by 900, over a processor prepared at 48
// kHz with 64-sample blocks so that sendController can run processBlock.
struct MidiLearnWindowTest : public test::ProcessorFixture
{
    std::unique_ptr<SuvelEditor> editor = suvel::test::openEditor (*processor);

    MidiLearnWindowTest()
    {
        processor->prepareToPlay (48000.0, 64);
        editor->setSize (1600, 900);
        editor->addToDesktop (0);
        editor->setVisible (true);
        runMessages();
    }

    ~MidiLearnWindowTest() override
    {
        // Menus open as children of the editor, so they are dismissed before the editor is
        // destroyed; runMessages lets the pending closes finish, and releaseResources pairs with
        // prepareToPlay in the constructor.
        juce::PopupMenu::dismissAllActiveMenus();
        editor.reset();
        runMessages();
        processor->releaseResources();
    }

    /** A right-click at the centre of a component, through the window's peer. */
    void rightClick (juce::Component& target)
    {
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        // Peer events take coordinates in the editor's space, so the target's centre is converted
        // from the target's own coordinates.
        const auto where = editor->getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        const auto time = juce::Time::currentTimeMillis();
        const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
        // A right-button press, then a release 50 ms later with no buttons held, as one click.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, right, 0.0f, 0.0f, time);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, {}, 0.0f, 0.0f, time + 50);
        runMessages();
    }

    juce::Component* openMenu() const
    {
        // An open menu is the editor's last child; with none open the last child is the content,
        // and the result is nullptr.
        auto* last = editor->getChildComponent (editor->getNumChildComponents() - 1);
        return last != nullptr && last != &editor->getContent() ? last : nullptr;
    }

    void sendController (int channel, int controller, int value)
    {
        // The buffer matches the prepared block size of 64 samples, and the controller is placed
        // at sample 0.
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, controller, value), 0);
        processor->processBlock (buffer, midi);
        // Pending MIDI control events are handled here, so a mapping or value change can be read
        // as soon as this returns.
        processor->getMidiControl().handlePendingEvents();
    }

    template <typename Type, typename Predicate>
    Type* widget (Predicate matches) const
    {
        // Returns the first page widget of Type that matches, or nullptr when none does.
        for (const auto& w : editor->getPageWidgets())
            if (auto* t = dynamic_cast<Type*> (w.get()); t != nullptr && matches (*t))
                return t;
        return nullptr;
    }
};

TEST_F (MidiLearnWindowTest, RightClickLearnMapsTheNextController)
{
    const int gain = indexOfParameter ("amp.gain");
    auto* control = widget<SuvelControl> ([gain] (const SuvelControl& c) { return c.getParameterIndex() == gain; });
    ASSERT_NE (control, nullptr);

    rightClick (control->getSlider());
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr) << "the menu opens inside the editor";

    // The first item, "Learn MIDI".
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    // Return picks the item that the down key highlighted.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    runMessages();
    ASSERT_TRUE (control->getMidiLearnMenu()->isListening());

    sendController (1, 20, 100); // learned, not applied
    const auto mappings = processor->getMidiControl().getMappings();
    const auto* mapping = mappings.find (MidiTarget::parameter (gain));
    ASSERT_NE (mapping, nullptr);
    EXPECT_EQ (mapping->controller, 20);

    // 127 is the top of the controller range, so the learned mapping should set gain to its
    // maximum.
    sendController (1, 20, 127);
    EXPECT_FLOAT_EQ (processor->getSound().getParameterValue (gain), parameterRegistry()[(size_t) gain].maximum);
}

TEST_F (MidiLearnWindowTest, ARightClickOnAButtonOpensTheMenuWithoutPressingIt)
{
    auto* tap = widget<juce::TextButton> ([] (const juce::TextButton& b) { return b.getButtonText() == "Tap"; });
    auto* click = widget<juce::TextButton> ([] (const juce::TextButton& b) { return b.getButtonText() == "Click"; });
    ASSERT_NE (tap, nullptr);
    ASSERT_NE (click, nullptr);

    // The metronome state is read first, because a right-click on "Click" must leave it as it was.
    const bool clicking = processor->getAudioPath().getSharedControls().metronomeEnabled.load();
    rightClick (*click);
    EXPECT_NE (openMenu(), nullptr);
    EXPECT_EQ (processor->getAudioPath().getSharedControls().metronomeEnabled.load(), clicking);
    juce::PopupMenu::dismissAllActiveMenus();
    runMessages();

    const auto tempoSource = processor->getSound().getParameterValue (ParameterIndex::tempoSource);
    // Each right-click on "Tap" is followed by closing its menu, and afterwards the tempo source
    // must be unchanged.
    for (int i = 0; i < 4; ++i)
    {
        rightClick (*tap);
        juce::PopupMenu::dismissAllActiveMenus();
        runMessages();
    }
    EXPECT_EQ (processor->getSound().getParameterValue (ParameterIndex::tempoSource), tempoSource) << "no taps were counted";
}

} // namespace
