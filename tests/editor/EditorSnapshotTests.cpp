// Pictures of every view of the editor, for comparing the drawing before and after a change with
// ImageMagick (`compare -metric AE before/x.png after/x.png null:`). Runs only when SUVEL_SNAPSHOT_DIR
// names a folder:
//   SUVEL_SNAPSHOT_DIR=/tmp/shots build-tests/tests/suvel_tests --gtest_filter='EditorSnapshotTest.*'

#include "CaptureFiles.h"
#include "EditorFixture.h"
#include "editor/update/UpdatePanel.h"

namespace
{
using namespace suvel;

struct EditorSnapshotTest : public suvel::test::EditorFixture
{
    juce::String folder = snapshotFolder();

    static void collectButtons (juce::Component& parent, std::vector<juce::TextButton*>& found)
    {
        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible())
                continue;
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                found.push_back (button);
            collectButtons (*child, found);
        }
    }

    /** Every visible text button drawn by its look in each state the mouse, the toggle and the
        enablement give it, one row per button: the states a still snapshot never shows. A button
        is drawn down only while it is highlighted too. */
    static juce::Image buttonStates (juce::Component& root)
    {
        std::vector<juce::TextButton*> buttons;
        collectButtons (root, buttons);

        struct State { bool on, highlighted, down, enabled; };
        const State states[] = { { false, false, false, true }, { false, true, false, true }, { false, true, true, true },
                                 { true, false, false, true },  { true, true, false, true },   { true, true, true, true },
                                 { false, false, false, false }, { true, false, false, false } };
        constexpr int numStates = (int) std::size (states);

        int cellWidth = 1, height = 1;
        for (auto* b : buttons)
        {
            cellWidth = juce::jmax (cellWidth, b->getWidth());
            height += b->getHeight();
        }

        juce::Image image (juce::Image::ARGB, cellWidth * numStates, height, true);
        juce::Graphics g (image);
        int y = 0;
        for (auto* b : buttons)
        {
            const bool wasOn = b->getToggleState(), wasEnabled = b->isEnabled();
            for (int s = 0; s < numStates; ++s)
            {
                b->setToggleState (states[s].on, juce::dontSendNotification);
                b->setEnabled (states[s].enabled);
                juce::Graphics::ScopedSaveState save (g);
                g.reduceClipRegion (s * cellWidth, y, b->getWidth(), b->getHeight());
                g.setOrigin (s * cellWidth, y);
                auto& look = b->getLookAndFeel();
                const auto colour = b->findColour (states[s].on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
                look.drawButtonBackground (g, *b, colour, states[s].highlighted, states[s].down);
                look.drawButtonText (g, *b, states[s].highlighted, states[s].down);
            }
            b->setToggleState (wasOn, juce::dontSendNotification);
            b->setEnabled (wasEnabled);
            y += b->getHeight();
        }
        return image;
    }

    void shoot (const juce::String& name, bool withButtonStates = true)
    {
        writeSnapshot (editor->createComponentSnapshot (editor->getLocalBounds()), folder, name);
        if (withButtonStates)
            writeSnapshot (buttonStates (*editor), folder, name + "-buttons");
    }

    juce::ComboBox* fxSelector() const
    {
        for (const auto& widget : editor->getPageWidgets())
            if (auto* box = dynamic_cast<juce::ComboBox*> (widget.get()))
                if (box->getName() == "FX parameter section")
                    return box;
        return nullptr;
    }
};

TEST_F (EditorSnapshotTest, EveryViewToPictures)
{
    if (folder.isEmpty())
        GTEST_SKIP() << "SUVEL_SNAPSHOT_DIR is not set";

    // A full list of playlists: the sidebar's dots in every colour, down to its lowest row.
    for (const char* name : { "Blues", "Worship", "Metal", "Clean" })
        ASSERT_TRUE (processor->getLibrary().addPlaylist (name)) << processor->getLibrary().getStatusMessage();

    editor->setSize (1600, 900);
    editor->tick(); // copies the artwork

    for (const auto& size : { std::pair<int, int> { 1600, 900 }, std::pair<int, int> { 1280, 720 } })
    {
        editor->setSize (size.first, size.second);
        const auto scale = juce::String (size.first == 1600 ? "100" : "80");
        for (int page = 0; page < EditorPage::count; ++page)
        {
            editor->setPage (page);
            shoot ("page-" + juce::String (page) + "-" + scale, size.first == 1600);
        }
    }
    editor->setSize (1600, 900);

    // The advanced panel of each sound page, and of each effect on the effects page.
    for (int page = 0; page < EditorPage::count; ++page)
    {
        if (! EditorPage::isSoundPage (page))
            continue;
        editor->setPage (page);
        if (page == EditorPage::Effects)
        {
            for (int section = 0; section < 4; ++section)
            {
                editor->setPage (page);
                ASSERT_NE (fxSelector(), nullptr);
                fxSelector()->setSelectedId (section + 1, juce::sendNotificationSync);
                runMessages(); // the page rebuilds for the section after the selector's callback
                shoot ("effects-section-" + juce::String (section));
                button ("Advanced")->onClick();
                shoot ("effects-section-" + juce::String (section) + "-advanced");
            }
            continue;
        }
        button ("Advanced")->onClick();
        shoot ("advanced-" + juce::String (page));
    }

    // Each view of the library's sidebar, and each playlist.
    editor->setPage (EditorPage::Presets);
    for (const char* view : { "Sound Banks", "Favorites", "My Presets", "Artist Presets", "Recently Used", "Metal", "Presets" })
    {
        ASSERT_NE (button (view), nullptr) << view;
        button (view)->onClick();
        shoot (juce::String ("library-") + juce::String (view).removeCharacters (" "));
    }

    // A capture being prepared, then playing: its name and what its file says, the modeled amp's
    // own controls dimmed.
    processor->getAudioPath().getCaptureBuilder().hold (true);
    if (processor->getSound().loadCapture (suvel::test::sharedCapture ("wavenet")))
    {
        editor->setPage (EditorPage::Amp);
        shoot ("amp-capture-preparing");
        processor->getAudioPath().getCaptureBuilder().hold (false);
        processor->getSound().finishCapture();
        editor->setPage (EditorPage::Amp);
        shoot ("amp-capture");
        editor->setPage (EditorPage::Settings);
        shoot ("settings-capture", false);
        processor->getSound().clearCapture();
    }

    processor->getAudioPath().getCaptureBuilder().hold (false);

    // A sequence of captures: its models in order, what the first of them that says says.
    if (processor->getSound().loadCapture (suvel::test::sharedCapture ("sequential_lstm_linear")))
    {
        processor->getSound().finishCapture();
        editor->setPage (EditorPage::Amp);
        shoot ("amp-capture-sequence");
        processor->getSound().clearCapture();
    }

    // The header and footer's states: metronome on, the tuner open, the update panel.
    editor->setPage (EditorPage::Amp);
    button ("Click")->onClick();
    shoot ("metronome-on");
    editor->toggleTuner();
    shoot ("tuner");
    editor->setPage (EditorPage::Settings);
    editor->openUpdatePanel();
    shoot ("update-panel");

    // The MIDI section with a few mappings, and a control that waits for its controller.
    processor->prepareToPlay (48000.0, 64);
    const std::pair<MidiTarget, int> learned[] = { { MidiTarget::parameter (ParameterIndex::ampGain), 20 },
                                                   { MidiTarget::parameter (ParameterIndex::delayMix), 21 },
                                                   { MidiTarget::action (MidiAction::nextPreset), 64 },
                                                   { MidiTarget::action (MidiAction::tapTempo), 65 } };
    for (const auto& [target, controller] : learned)
    {
        processor->getMidiControl().beginLearning (target);
        juce::AudioBuffer<float> audio (2, 64);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, 0), 0);
        processor->processBlock (audio, midi);
        processor->getMidiControl().handlePendingEvents();
    }
    processor->releaseResources();
    editor->toggleTuner();
    editor->getUpdatePanel()->setVisible (false);
    editor->setPage (EditorPage::Settings);
    button ("MIDI")->onClick();
    shoot ("settings-midi", false);
    editor->setPage (EditorPage::Amp);
    processor->getMidiControl().beginLearning (MidiTarget::parameter (ParameterIndex::ampBass));
    editor->tick();
    shoot ("midi-learning", false);
    processor->getMidiControl().cancelLearning();
}
} // namespace
