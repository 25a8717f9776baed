// Learning and forgetting a controller through the editor's context menus, and the Settings
// page's MIDI section.

#include "EditorFixture.h"

#include "core/parameters/ParameterRegistry.h"
#include "editor/pages/MidiSettingsPanel.h"
#include "editor/widgets/AdvancedControls.h"
#include "editor/widgets/MidiLearnMenu.h"
#include "editor/widgets/TunerPanel.h"

#include <gtest/gtest.h>

namespace
{
using namespace suvel;

// Collects the text of each top-level item so a test can compare a built menu against an expected
// list. Submenus are not walked.
juce::StringArray itemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().text);
    return texts;
}

struct MidiLearnEditorTest : public test::EditorFixture
{
    // The processor is prepared at 48 kHz with a 64-sample block so sendController can push a
    // 64-sample buffer through processBlock. Resources are released when the fixture ends.
    MidiLearnEditorTest() { processor->prepareToPlay (48000.0, 64); }
    ~MidiLearnEditorTest() override { processor->releaseResources(); }

    // Sends one controller message through the audio path at sample 0 of a silent stereo block. It
    // then has the MIDI control handle its pending events, so any learning or mapped change is in
    // place when this returns.
    void sendController (int channel, int controller, int value)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, controller, value), 0);
        processor->processBlock (buffer, midi);
        processor->getMidiControl().handlePendingEvents();
    }

    // Returns the shown control bound to the given parameter index on the current page, or null
    // when the page does not show it.
    SuvelControl* control (int index) const
    {
        for (const auto& widget : editor->getPageWidgets())
            if (auto* c = dynamic_cast<SuvelControl*> (widget.get()); c != nullptr && c->getParameterIndex() == index)
                return c;
        return nullptr;
    }

    /** The MIDI menu on a widget of the current build (a child of it). */
    static MidiLearnMenu* menuOn (juce::Component* widget)
    {
        if (widget != nullptr)
            for (auto* child : widget->getChildren())
                if (auto* menu = dynamic_cast<MidiLearnMenu*> (child))
                    return menu;
        return nullptr;
    }

    MidiSettingsPanel* midiSection() const
    {
        for (const auto& widget : editor->getPageWidgets())
            if (auto* panel = dynamic_cast<MidiSettingsPanel*> (widget.get()))
                return panel;
        return nullptr;
    }
};

TEST_F (MidiLearnEditorTest, EveryMidiControlOnEveryPageAndPanelHasTheMenuAndNoOtherDoes)
{
    // Every page is visited. On sound pages the Advanced button opens the extra controls, and
    // their SuvelControls are checked as well. A control must carry a menu exactly when its
    // parameter is MIDI-capable, and that menu must be the one found among the control's children.
    for (int page = 0; page < EditorPage::count; ++page)
    {
        editor->setPage (page);
        std::vector<SuvelControl*> shown;

        for (const auto& widget : editor->getPageWidgets())
            if (auto* c = dynamic_cast<SuvelControl*> (widget.get()))
                shown.push_back (c);

        if (EditorPage::isSoundPage (page))
        {
            button ("Advanced")->onClick();
            ASSERT_NE (editor->getAdvancedControls(), nullptr);
            for (auto* child : editor->getAdvancedControls()->getChildren())
                if (auto* c = dynamic_cast<SuvelControl*> (child))
                    shown.push_back (c);
        }

        for (auto* c : shown)
        {
            EXPECT_EQ (c->getMidiLearnMenu() != nullptr, isMidiParameter (c->getParameterIndex())) << c->getEntry().id;
            EXPECT_EQ (menuOn (c), c->getMidiLearnMenu()) << c->getEntry().id;
        }
    }

    editor->setPage (EditorPage::Amp);
    for (const char* name : { "Previous preset", "Next preset" })
        EXPECT_NE (menuOn (buttonNamed (name)), nullptr) << name;
    for (const char* text : { "Tap", "Tuner", "Click" })
        EXPECT_NE (menuOn (button (text)), nullptr) << text;

    // The footer's bypass switch offers the press-to-toggle action beside the parameter.
    const auto bypassItems = itemTexts (control (ParameterIndex::globalBypass)->getMidiLearnMenu()->makeMenu());
    EXPECT_TRUE (bypassItems.contains ("Learn MIDI"));
    EXPECT_TRUE (bypassItems.contains ("Learn MIDI as foot switch"));
}

TEST_F (MidiLearnEditorTest, LearnShowsListeningTakesTheNextControllerAndForgetDropsIt)
{
    editor->setPage (EditorPage::Amp);
    const int gain = indexOfParameter ("amp.gain");
    auto* menu = control (gain)->getMidiLearnMenu();
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (itemTexts (menu->makeMenu()), juce::StringArray ("Learn MIDI"));

    // Choosing Learn makes the menu visible as the listening sign. The next controller message, CC
    // 20 on channel 2, is bound and hides the menu, after which the menu offers Forget for that
    // binding.
    menu->menuItemChosen (MidiLearnMenu::learnItem);
    EXPECT_TRUE (menu->isVisible()) << "the control shows that it listens";

    sendController (2, 20, 127);
    EXPECT_FALSE (menu->isVisible());
    EXPECT_EQ (itemTexts (menu->makeMenu()), juce::StringArray ("Learn MIDI", "Forget MIDI (CC 20, channel 2)"));

    // Value 0 of the learned controller maps to the parameter's minimum. This shows both in the
    // sound and, after refresh, on the slider.
    sendController (2, 20, 0);
    EXPECT_FLOAT_EQ (processor->getSound().getParameterValue (gain), parameterRegistry()[(size_t) gain].minimum);
    control (gain)->refresh();
    EXPECT_NEAR (control (gain)->getSlider().getValue(), parameterRegistry()[(size_t) gain].minimum, 1.0e-3);

    menu->menuItemChosen (MidiLearnMenu::forgetItem);
    EXPECT_EQ (itemTexts (menu->makeMenu()), juce::StringArray ("Learn MIDI"));
    // After Forget, the same controller at 127 leaves gain at its minimum, which shows the mapping
    // is gone.
    sendController (2, 20, 127);
    EXPECT_FLOAT_EQ (processor->getSound().getParameterValue (gain), parameterRegistry()[(size_t) gain].minimum);
}

TEST_F (MidiLearnEditorTest, EscapeOrAnotherLearnCancels)
{
    editor->setPage (EditorPage::Amp);
    auto* gain = control (indexOfParameter ("amp.gain"))->getMidiLearnMenu();
    auto* tap = menuOn (button ("Tap"));
    ASSERT_NE (tap, nullptr);

    // Starting a learn on the tap button cancels the one pending on gain, so only one menu listens
    // at a time.
    gain->menuItemChosen (MidiLearnMenu::learnItem);
    tap->menuItemChosen (MidiLearnMenu::learnItem);
    EXPECT_FALSE (gain->isVisible());
    EXPECT_TRUE (tap->isVisible());

    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (tap->isVisible());
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::Amp);

    // With listening cancelled, this controller message binds nothing.
    sendController (1, 30, 127);
    EXPECT_TRUE (processor->getMidiControl().getMappings().mappings.empty());
}

TEST_F (MidiLearnEditorTest, AFootSwitchLearnedOnTheTunerButtonOpensTheTuner)
{
    editor->setPage (EditorPage::Amp);
    // The press being learned, 127 and then its release at 0, only creates the binding and does
    // not open the tuner. The next press is the first one to act.
    menuOn (button ("Tuner"))->menuItemChosen (MidiLearnMenu::learnItem);
    sendController (1, 64, 127);
    sendController (1, 64, 0);
    EXPECT_EQ (editor->getTunerPanel(), nullptr);

    sendController (1, 64, 127);
    ASSERT_NE (editor->getTunerPanel(), nullptr);
    EXPECT_TRUE (editor->getTunerPanel()->isVisible());
}

TEST_F (MidiLearnEditorTest, TheSettingsSectionListsForgetsAndSetsUp)
{
    editor->setPage (EditorPage::Amp);
    control (indexOfParameter ("amp.gain"))->getMidiLearnMenu()->menuItemChosen (MidiLearnMenu::learnItem);
    sendController (1, 20, 0);
    menuOn (button ("Tap"))->menuItemChosen (MidiLearnMenu::learnItem);
    sendController (1, 21, 0);

    // Settings starts without the MIDI section, and the MIDI button adds it. Here it lists one row
    // per learned mapping: gain, then tap.
    editor->setPage (EditorPage::Settings);
    ASSERT_EQ (midiSection(), nullptr);
    button ("MIDI")->onClick();
    ASSERT_NE (midiSection(), nullptr);
    ASSERT_EQ (midiSection()->getNumRows(), 2);
    EXPECT_EQ (midiSection()->getRowLabel (0).getText(), "Gain");
    EXPECT_EQ (midiSection()->getRowLabel (1).getText(), "Tap tempo");

    midiSection()->getForgetButton (0).onClick();
    editor->tick(); // the section is made again once the change has settled
    ASSERT_EQ (midiSection()->getNumRows(), 1);
    EXPECT_EQ (midiSection()->getRowLabel (0).getText(), "Tap tempo");

    // Channel box id 5 stores listen channel 4, and program list id 2 stores the first playlist's
    // name. A tick follows each change because the section is rebuilt once the change settles, so
    // it is fetched again every time.
    midiSection()->getChannelBox().setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (processor->getMidiControl().getMappings().listenChannel, 4);
    editor->tick();
    midiSection()->getProgramListBox().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (processor->getMidiControl().getMappings().programList, processor->getLibrary().getPlaylists()[0]["name"].toString());
    editor->tick();
    midiSection()->getProjectSwitch().setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (processor->getMidiControl().isSavedWithProject());
    editor->tick();

    // Forget all empties the mappings. Once the section is rebuilt, its own button is disabled
    // because nothing is left to forget.
    midiSection()->getForgetAllButton().onClick();
    editor->tick();
    EXPECT_TRUE (processor->getMidiControl().getMappings().mappings.empty());
    EXPECT_FALSE (midiSection()->getForgetAllButton().isEnabled());
}

} // namespace
