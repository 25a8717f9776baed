// The editor window as the frame around its pages: header and footer, page switching, the canvas,
// keys, the panels and the timer.

#include "EditorFixture.h"

#include "editor/update/UpdatePanel.h"
#include "editor/widgets/AdvancedControls.h"
#include "editor/widgets/TunerPanel.h"

namespace
{
using namespace suvel;

// Adds nothing to EditorFixture. The editor, processor and helpers such as button, controls,
// searchBox and runMessages all come from there.
struct SuvelEditorTest : public suvel::test::EditorFixture
{
};

TEST_F (SuvelEditorTest, HeaderAndFooterOnEveryPage)
{
    const char* const texts[] = { "<", ">", "INPUT", "AMP", "CAB", "FX", "MOD", "OUTPUT", "Settings", "Click",
                                  "Save", "Tone Prompt", "Presets  >", "Tap", "Tuner" };
    for (int page = 0; page < EditorPage::count; ++page)
    {
        editor->setPage (page);
        for (const char* text : texts)
            EXPECT_NE (button (text), nullptr) << text << " on page " << page;

        // The tabs are taken to be pages 0 to 5 in this order. Only the tab whose index equals the
        // current page is lit, and on pages past 5 none is.
        for (int tab = 0; tab < 6; ++tab)
        {
            const char* const tabs[] = { "INPUT", "AMP", "CAB", "FX", "MOD", "OUTPUT" };
            EXPECT_EQ (button (tabs[tab])->getToggleState(), tab == page) << tabs[tab] << " on page " << page;
        }
        EXPECT_EQ (button ("Settings")->getToggleState(), page == EditorPage::Settings);
        EXPECT_EQ (button ("Presets  >")->getToggleState(), page == EditorPage::Presets);
        EXPECT_EQ (button ("Tone Prompt")->getToggleState(), page == EditorPage::TonePrompt);
        // Advanced exists only on sound pages. Elsewhere button returns null, so the comparison is
        // against the page kind.
        EXPECT_EQ (button ("Advanced") != nullptr, EditorPage::isSoundPage (page));
        EXPECT_EQ (ButtonStyle::of (*button ("Tuner")).chrome, ButtonChrome::footer);
        EXPECT_EQ (ButtonStyle::of (*button ("AMP")).chrome, ButtonChrome::nav);
    }
}

TEST_F (SuvelEditorTest, PageSwitchRebuildsTheWidgets)
{
    editor->setPage (EditorPage::Amp);
    // A SafePointer turns null when its component is deleted. This is how the test proves that the
    // page switch destroys the Amp widgets rather than hiding them.
    juce::Component::SafePointer<juce::Component> gain;
    for (const auto& widget : editor->getPageWidgets())
        if (auto* control = dynamic_cast<SuvelControl*> (widget.get()))
            if (control->getEntry().id == "amp.gain")
                gain = control;
    ASSERT_NE (gain.getComponent(), nullptr);

    editor->setPage (EditorPage::Cab);
    EXPECT_EQ (gain.getComponent(), nullptr);
    for (const auto& [id, bounds] : controls())
        EXPECT_FALSE (id.startsWith ("amp.")) << id;

    // Only page widgets, the shared members and the preset-name button sit on the canvas.
    EXPECT_LE (editor->getContent().getNumChildComponents(), (int) editor->getPageWidgets().size() + 8);
}

TEST_F (SuvelEditorTest, CanvasIsScaledAndCentred)
{
    struct Row { int w, h; float scale, dx, dy; };
    // The rows fit a 1600 by 900 canvas at the smaller of the two ratios and centre the rest.
    // 1280/1600 = 720/900 = 0.8. For 2000 by 900 the scale is min(1.25, 1.0) = 1 and dx = (2000 −
    // 1600) / 2 = 200. For 1600 by 1000 the scale is 1 and dy = (1000 − 900) / 2 = 50.
    const Row rows[] = {
        { 1280, 720, 0.8f, 0.0f, 0.0f },
        { 1600, 900, 1.0f, 0.0f, 0.0f },
        { 2400, 1350, 1.5f, 0.0f, 0.0f },
        { 2000, 900, 1.0f, 200.0f, 0.0f },
        { 1600, 1000, 1.0f, 0.0f, 50.0f },
    };
    for (const auto& r : rows)
    {
        const auto t = EditorCanvas::transformFor (r.w, r.h);
        EXPECT_FLOAT_EQ (t.mat00, r.scale);
        EXPECT_FLOAT_EQ (t.mat11, r.scale);
        EXPECT_FLOAT_EQ (t.mat02, r.dx);
        EXPECT_FLOAT_EQ (t.mat12, r.dy);
    }

    // The editor opens at 1280 by 720.
    EXPECT_EQ (editor->getWidth(), 1280);
    EXPECT_EQ (editor->getHeight(), 720);
    editor->setSize (1920, 1080);
    // The content keeps its canvas bounds at every size, and only its transform changes: 1920/1600
    // gives 1.2.
    EXPECT_EQ (editor->getContent().getBounds(), juce::Rectangle<int> (0, 0, 1600, 900));
    EXPECT_FLOAT_EQ (editor->getContent().getTransform().mat00, 1.2f);
}

TEST_F (SuvelEditorTest, KeyboardShortcutsMoveBetweenPages)
{
    const auto ctrlK = juce::KeyPress ('k', juce::ModifierKeys::ctrlModifier, 0);
    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);

    // Returning false lets the host or the parent window handle Escape when the editor has nothing
    // to close.
    EXPECT_FALSE (editor->keyPressed (escape)) << "Escape on a sound page goes on to the parent";
    EXPECT_TRUE (editor->keyPressed (ctrlK));
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::TonePrompt);
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::Presets);
    EXPECT_TRUE (editor->keyPressed (escape));
    // The fixture starts on Amp, so Escape from the library returns there.
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::Amp);
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('a')));
}

// The text box keeps Escape from its parents; the editor's Escape rules must still run when the
// keyboard focus is in it, on both pages that show it. Return stays with the box.
TEST_F (SuvelEditorTest, EscapeInTheTextBoxReachesTheEditor)
{
    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);
    auto& box = searchBox();

    // Cab is visited first so that it becomes the last sound page, which the second Escape must
    // return to.
    editor->setPage (EditorPage::Cab);
    editor->setPage (EditorPage::TonePrompt);
    ASSERT_TRUE (box.isVisible());
    EXPECT_TRUE (box.keyPressed (escape));
    // The page is checked only after the message loop runs, so the box may hand Escape on to the
    // editor through a posted message.
    runMessages();
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::Presets) << "Escape leads from the Tone Prompt to the library";

    ASSERT_TRUE (box.isVisible());
    box.keyPressed (escape);
    runMessages();
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::Cab) << "and from the library back to the last sound page";

    // An open panel is closed first, the page stays.
    editor->setPage (EditorPage::Presets);
    // With the tuner open, Escape closes the panel and leaves the page as it is.
    editor->toggleTuner();
    box.keyPressed (escape);
    runMessages();
    EXPECT_FALSE (editor->getTunerPanel()->isVisible());
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::Presets);

    editor->setPage (EditorPage::TonePrompt);
    // false sets the text without notifying listeners, so the search starts only from Return.
    box.setText ("bright lead", false);
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey))) << "Return is the box's own";
    runMessages();
    // Waits up to 500 × 10 ms = 5 s, ticking the editor, until the find button shows "Find
    // Presets" again before reading the status.
    for (int i = 0; i < 500 && findButton().getButtonText() != "Find Presets"; ++i)
    {
        juce::Thread::sleep (10);
        editor->tick();
    }
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::TonePrompt);
    EXPECT_TRUE (statusText().contains ("matches")) << "Return ran the search: " << statusText();
}

TEST_F (SuvelEditorTest, ToggleButtonsReturnToTheLastSoundPage)
{
    editor->setPage (EditorPage::Cab);
    button ("Settings")->onClick();
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::Settings);
    button ("Settings")->onClick();
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::Cab);

    button ("Presets  >")->onClick();
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::Presets);
    button ("Presets  >")->onClick();
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::Cab);

    // Unlike Settings and Presets, a second click on Tone Prompt keeps that page open.
    button ("Tone Prompt")->onClick();
    button ("Tone Prompt")->onClick();
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::TonePrompt);
}

TEST_F (SuvelEditorTest, TapTempoUsesTheMedianInterval)
{
    // The source starts at 0 so the test can see a tempo-setting tap switch it to 1.
    processor->getSound().setParameterValue (ParameterIndex::tempoSource, 0.0f);
    processor->getSound().setParameterValue (ParameterIndex::tempoBpm, 90.0f);

    editor->registerTap (0.0);
    editor->registerTap (500.0);
    EXPECT_FLOAT_EQ (processor->getSound().getParameterValue (ParameterIndex::tempoBpm), 90.0f) << "two taps set nothing";
    // 150 ms after the last tap, it is dropped. The intervals so far stay 500 and 500, and 60000 /
    // 500 gives 120.
    editor->registerTap (650.0); // a bounce, ignored
    editor->registerTap (1000.0);
    EXPECT_NEAR (processor->getSound().getParameterValue (ParameterIndex::tempoBpm), 120.0f, 1.0e-3f);
    EXPECT_EQ (processor->getSound().getParameterValue (ParameterIndex::tempoSource), 1.0f);

    editor->registerTap (1600.0); // median of 500, 500, 600
    EXPECT_NEAR (processor->getSound().getParameterValue (ParameterIndex::tempoBpm), 120.0f, 1.0e-3f);
    editor->registerTap (2100.0); // mean of the middle two of 500, 500, 500, 600
    EXPECT_NEAR (processor->getSound().getParameterValue (ParameterIndex::tempoBpm), 120.0f, 1.0e-3f);

    // 5101 − 2100 = 3001 ms exceeds 3 s, so the history restarts. The two 200 ms intervals then
    // give 60000 / 200 = 300.
    editor->registerTap (5101.0); // a pause of more than 3 s starts over
    editor->registerTap (5301.0);
    editor->registerTap (5501.0);
    EXPECT_NEAR (processor->getSound().getParameterValue (ParameterIndex::tempoBpm), 300.0f, 1.0e-3f);
}

// The MIDI input reads its time from here. The test chooses each pedal tap's time in the same
// milliseconds that registerTap takes, so both sources share one timeline.
double pedalTime = 0.0;
double pedalClock() { return pedalTime; }

TEST_F (SuvelEditorTest, TapsFromTheWindowAndAFootSwitchCountTogether)
{
    auto& midi = processor->getMidiControl();
    midi.getInput().clock = &pedalClock;
    // processBlock below needs a prepared processor. releaseResources at the end pairs with this
    // call.
    processor->prepareToPlay (48000.0, 64);
    // Each message goes in a silent 64-sample block at offset 0. handlePendingEvents then delivers
    // on this thread whatever processBlock queued.
    const auto send = [&] (const juce::MidiMessage& message)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer block;
        block.addEvent (message, 0);
        processor->processBlock (buffer, block);
        midi.handlePendingEvents();
    };
    // Learning binds the tap action to the next controller seen. A cleared learning target
    // confirms that CC 80 was bound.
    midi.beginLearning (MidiTarget::action (MidiAction::tapTempo));
    send (juce::MidiMessage::controllerEvent (1, 80, 0));
    ASSERT_FALSE (midi.getLearningTarget().isValid());

    // A tap is a press (127) followed by a release (0) at the same clock time.
    const auto pedalTap = [&] (double milliseconds)
    {
        pedalTime = milliseconds;
        send (juce::MidiMessage::controllerEvent (1, 80, 127));
        send (juce::MidiMessage::controllerEvent (1, 80, 0));
    };
    processor->getSound().setParameterValue (ParameterIndex::tempoSource, 0.0f);
    processor->getSound().setParameterValue (ParameterIndex::tempoBpm, 90.0f);

    // Neither side alone taps three times: only counted together do they give a tempo.
    editor->registerTap (10000.0);
    pedalTap (10500.0);
    EXPECT_FLOAT_EQ (processor->getSound().getParameterValue (ParameterIndex::tempoBpm), 90.0f) << "two taps set nothing";
    editor->registerTap (11000.0);
    EXPECT_NEAR (processor->getSound().getParameterValue (ParameterIndex::tempoBpm), 120.0f, 1.0e-3f);
    EXPECT_EQ (processor->getSound().getParameterValue (ParameterIndex::tempoSource), 1.0f);

    // Interval 400. The sorted intervals 400, 500, 500 have the median 500, so the tempo stays at
    // 120.
    pedalTap (11400.0); // median of 500, 500, 400
    EXPECT_NEAR (processor->getSound().getParameterValue (ParameterIndex::tempoBpm), 120.0f, 1.0e-3f);
    editor->registerTap (11800.0); // the middle two of 400, 400, 500, 500: 133.33, kept to a tenth
    // The middle two are 400 and 500. Their mean of 450 gives 60000 / 450 = 133.33, which is
    // stored as 133.3.
    EXPECT_NEAR (processor->getSound().getParameterValue (ParameterIndex::tempoBpm), 133.3f, 1.0e-3f);

    processor->releaseResources();
}

// The Click button and the heart are made again by every rebuild; the switch and the favourite
// state must reach the ones on show.
TEST_F (SuvelEditorTest, MetronomeButtonFollowsTheSwitchAcrossRebuilds)
{
    ASSERT_FALSE (processor->getAudioPath().getSharedControls().metronomeEnabled.load());
    button ("Click")->onClick();
    EXPECT_TRUE (processor->getAudioPath().getSharedControls().metronomeEnabled.load());
    EXPECT_TRUE (button ("Click")->getToggleState());
    button ("Click")->onClick();
    EXPECT_FALSE (processor->getAudioPath().getSharedControls().metronomeEnabled.load());
    EXPECT_FALSE (button ("Click")->getToggleState());

    // The page switch rebuilds the footer, so each button() call here finds the newly made Click
    // button.
    editor->setPage (EditorPage::Output);
    button ("Click")->onClick();
    EXPECT_TRUE (processor->getAudioPath().getSharedControls().metronomeEnabled.load());
    EXPECT_TRUE (button ("Click")->getToggleState()) << "the button of the rebuilt page";
    editor->setPage (EditorPage::Presets);
    EXPECT_TRUE (button ("Click")->getToggleState()) << "a rebuild shows the switch as it is";
    button ("Click")->onClick();
    EXPECT_FALSE (button ("Click")->getToggleState());
}

TEST_F (SuvelEditorTest, AdvancedPanelListsThePageGroups)
{
    editor->setPage (EditorPage::Cab);
    button ("Advanced")->onClick();
    auto* panel = editor->getAdvancedControls();
    ASSERT_NE (panel, nullptr);
    // The bounds are in canvas coordinates, not in the 1280 by 720 window's.
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (364, 108, 650, 684));
    EXPECT_EQ (panel->getControls().size(), 10u) << "cabinet and microphone choices are not host parameters";
    EXPECT_EQ (panel->getViewport().getBounds(), juce::Rectangle<int> (16, 76, 618, 590));
    EXPECT_EQ (panel->getControls().front()->getBounds(), juce::Rectangle<int> (0, 0, 192, 174));
    // Ten controls fill 4 rows of 180 pixels. That is taller than the viewport's 590, so the
    // viewport has content to scroll.
    EXPECT_EQ (panel->getGrid().getHeight(), 4 * 180);

    // A second click hides the panel but keeps it, so `panel` is still valid here.
    button ("Advanced")->onClick();
    EXPECT_FALSE (panel->isVisible());

    editor->setPage (EditorPage::Modulation);
    // A rebuild destroys the panel, so `panel` must not be used after this point.
    EXPECT_EQ (editor->getAdvancedControls(), nullptr) << "every rebuild closes the panel";
    button ("Advanced")->onClick();
    const auto& listed = editor->getAdvancedControls()->getControls();
    ASSERT_FALSE (listed.empty());
    // The list follows the registry's order: chorus comes first even though its prefix differs
    // from the page's mod entries.
    EXPECT_EQ (listed.front()->getEntry().id, "chorus.enabled") << "registry order, not prefix order";
    EXPECT_EQ (listed.back()->getEntry().id, "mod.blend");

    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (editor->getAdvancedControls()->isVisible());
}

TEST_F (SuvelEditorTest, EscapeClosesTheAdvancedPanelBeforeTheTuner)
{
    const auto ctrlT = juce::KeyPress ('t', juce::ModifierKeys::ctrlModifier, 0);
    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);

    // Ctrl+T creates the tuner panel on first use. Later calls show the same instance.
    EXPECT_TRUE (editor->keyPressed (ctrlT));
    auto* tuner = editor->getTunerPanel();
    ASSERT_NE (tuner, nullptr);
    EXPECT_TRUE (tuner->isVisible());
    EXPECT_EQ (tuner->getBounds(), juce::Rectangle<int> (950, 430, 440, 376));

    editor->setPage (EditorPage::Cab);
    // Being the last child puts the tuner on top of the rebuilt page widgets.
    EXPECT_EQ (editor->getContent().getChildren().getLast(), tuner) << "a rebuild keeps the tuner in front";

    button ("Advanced")->onClick();
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_FALSE (editor->getAdvancedControls()->isVisible());
    EXPECT_TRUE (tuner->isVisible());
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_FALSE (tuner->isVisible());
    // With nothing left open on a sound page, Escape again goes to the parent.
    EXPECT_FALSE (editor->keyPressed (escape));

    button ("Tuner")->onClick();
    EXPECT_TRUE (tuner->isVisible());
    EXPECT_EQ (editor->getTunerPanel(), tuner) << "the panel is made once";
}

TEST_F (SuvelEditorTest, UpdatePanelOpensFromSettingsAndIsMadeOnce)
{
    editor->setPage (EditorPage::Settings);
    ASSERT_NE (button ("Check for updates"), nullptr);
    button ("Check for updates")->onClick();
    auto* panel = editor->getUpdatePanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (480, 145, 640, 600));

    // The panel is hidden directly. openUpdatePanel must show the existing instance again rather
    // than build another.
    panel->setVisible (false);
    editor->openUpdatePanel();
    EXPECT_EQ (editor->getUpdatePanel(), panel);
    EXPECT_TRUE (panel->isVisible());
}

// The heart is made again by every rebuild: both the one made and the one kept in step by the
// timer show the current preset's favourite state.
TEST_F (SuvelEditorTest, HeartFollowsTheFavouritesOnEveryTickAndRebuild)
{
    // The var wraps the DynamicObject by reference count and takes over its lifetime. Only the id
    // and name are set, which is all the favourite lookup here uses.
    auto* preset = new juce::DynamicObject();
    preset->setProperty ("id", "00000000000000000000000000000001");
    preset->setProperty ("name", "Glass");
    listOwnPresets (juce::Array<juce::var> { juce::var (preset) });
    processor->getLibrary().setCurrentPreset ({ 0 });

    const auto heartText = juce::String::charToString ((juce::juce_wchar) 0x2661);
    // The heart is found by its single-character caption.
    auto* heart = button (heartText);
    ASSERT_NE (heart, nullptr);
    // The tick brings the heart in line with the library, so each toggle below is seen only after
    // a tick or a rebuild.
    editor->tick();
    EXPECT_FALSE (heart->getToggleState());
    // Each toggleFavorite flips the state and reports success. The three calls go on, off, on.
    ASSERT_TRUE (processor->getLibrary().toggleFavorite ("00000000000000000000000000000001"));
    editor->tick();
    EXPECT_TRUE (heart->getToggleState());

    ASSERT_TRUE (processor->getLibrary().toggleFavorite ("00000000000000000000000000000001"));
    // The state is off before this rebuild, so the new heart must be created unlit without any
    // tick.
    editor->setPage (EditorPage::Settings);
    ASSERT_NE (button (heartText), nullptr);
    EXPECT_FALSE (button (heartText)->getToggleState()) << "made with the favourite state of the moment";
    ASSERT_TRUE (processor->getLibrary().toggleFavorite ("00000000000000000000000000000001"));
    editor->tick();
    EXPECT_TRUE (button (heartText)->getToggleState()) << "the rebuilt heart follows the timer";
}

// Each page paints and its widgets draw without a window; the pictures land in SUVEL_SNAPSHOT_DIR
// when it is set, for a person to look at.
TEST_F (SuvelEditorTest, EveryPageRendersWithItsArtwork)
{
    // This is empty unless SUVEL_SNAPSHOT_DIR is set, and then no pictures are written.
    const auto folder = snapshotFolder();
    editor->setSize (1600, 900);
    editor->tick(); // copies the artwork

    for (int page = 0; page < EditorPage::count; ++page)
    {
        editor->setPage (page);
        // On Cab the advanced panel is opened so that its snapshot includes the panel. The next
        // setPage closes it again.
        if (page == EditorPage::Cab)
            button ("Advanced")->onClick();

        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        ASSERT_EQ (image.getWidth(), 1600);
        // At 1600 by 900 the scale is 1, so pixel (1000, 82) sits in the header band on every
        // page.
        EXPECT_EQ (image.getPixelAt (1000, 82), Palette::background) << "header band on page " << page;

        if (folder.isNotEmpty())
            writeSnapshot (image, folder, "page-" + juce::String (page));
    }

    // The tuner opened on Amp survives the rebuild to Settings. The last snapshot therefore shows
    // both panels over the Settings page.
    editor->setPage (EditorPage::Amp);
    editor->toggleTuner();
    editor->setPage (EditorPage::Settings);
    editor->openUpdatePanel();
    const auto panels = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_EQ (panels.getPixelAt (1000, 82), Palette::background);
    if (folder.isNotEmpty())
        writeSnapshot (panels, folder, "panels");
}
} // namespace
