#include "TestSupport.h"

#include "editor/widgets/AdvancedControls.h"
#include "editor/SuvelEditor.h"
#include "editor/prompt/SearchStatusMessage.h"
#include "editor/widgets/TunerPanel.h"
#include "update/UpdatePanel.h"

#include <future>
#include <map>
#include <mutex>

namespace
{
using namespace suvel;

struct SuvelEditorTest : public suvel::test::ProcessorFixture
{
    std::unique_ptr<SuvelEditor> editor = std::make_unique<SuvelEditor> (*processor);

    /** The parameter controls of the current page, in creation order, as (id, bounds). */
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> controls() const
    {
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> found;
        for (const auto& widget : editor->getPageWidgets())
            if (auto* control = dynamic_cast<SuvelControl*> (widget.get()))
                found.emplace_back (control->getEntry().id, control->getBounds());
        return found;
    }

    juce::TextButton* button (const juce::String& text) const
    {
        for (const auto& widget : editor->getPageWidgets())
            if (auto* b = dynamic_cast<juce::TextButton*> (widget.get()))
                if (b->getButtonText() == text)
                    return b;
        return nullptr;
    }

    juce::Label* caption (const juce::String& text) const
    {
        for (const auto& widget : editor->getPageWidgets())
            if (auto* label = dynamic_cast<juce::Label*> (widget.get()))
                if (label->getText() == text)
                    return label;
        return nullptr;
    }

    static void writeSnapshot (const juce::Image& image, const juce::String& folder, const juce::String& name)
    {
        const auto file = juce::File (folder).getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    static void runMessages()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
};

using Placement = std::pair<juce::String, juce::Rectangle<int>>;

// The four footer controls that every page carries first.
const std::vector<Placement> footerControls = {
    { "global.bypass", { 392, 833, 82, 48 } },
    { "input.mode", { 107, 833, 218, 48 } },
    { "tempo.bpm", { 646, 833, 130, 48 } },
    { "tempo.source", { 792, 833, 132, 48 } },
};

std::vector<Placement> withFooter (std::vector<Placement> page)
{
    auto all = footerControls;
    all.insert (all.end(), page.begin(), page.end());
    return all;
}

std::vector<Placement> row (std::initializer_list<const char*> ids, int x0, int dx, int y, int w, int h)
{
    std::vector<Placement> placements;
    int x = x0;
    for (const char* id : ids)
    {
        placements.emplace_back (id, juce::Rectangle<int> (x, y, w, h));
        x += dx;
    }
    return placements;
}

std::vector<Placement> concat (std::vector<Placement> a, const std::vector<Placement>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

TEST_F (SuvelEditorTest, EachSoundPageBuildsItsControls)
{
    std::map<int, std::vector<Placement>> expected;
    expected[EditorPage::Input] = withFooter ({
        { "input.trim", { 35, 600, 175, 194 } }, { "gate.enabled", { 230, 599, 180, 70 } },
        { "gate.threshold", { 244, 665, 150, 135 } }, { "input.impedance", { 460, 610, 180, 180 } },
        { "input.mode", { 685, 633, 222, 115 } }, { "input.lowcut", { 965, 610, 164, 180 } },
        { "input.phase", { 1160, 605, 160, 85 } }, { "input.mono", { 1160, 700, 160, 85 } } });
    expected[EditorPage::Amp] = withFooter (concat (row ({ "amp.gain", "amp.bass", "amp.middle", "amp.treble", "amp.presence" }, 40, 162, 618, 140, 180), {
        { "amp.master", { 850, 606, 156, 192 } }, { "amp.channel", { 1036, 618, 190, 90 } },
        { "amp.blend", { 1245, 618, 140, 180 } }, { "amp.level", { 1430, 618, 140, 180 } },
        { "amp.enabled", { 1078, 720, 100, 65 } } }));
    expected[EditorPage::Cab] = withFooter (concat ({
        { "cab.model", { 80, 190, 208, 82 } }, { "cab.mic1", { 1334, 190, 208, 82 } }, { "cab.mic2", { 1334, 367, 208, 82 } } },
        row ({ "cab.position1", "cab.position2", "cab.room", "cab.roomSize", "cab.lowcut", "cab.highcut", "cab.level", "cab.mix" }, 35, 194, 609, 168, 184)));
    expected[EditorPage::Effects] = withFooter (concat ({
        { "gate.threshold", { 264, 235, 120, 135 } }, { "gate.enabled", { 260, 480, 128, 55 } },
        { "chorus.mix", { 586, 235, 120, 135 } }, { "chorus.enabled", { 582, 480, 128, 55 } },
        { "delay.mix", { 908, 235, 120, 135 } }, { "delay.enabled", { 904, 480, 128, 55 } },
        { "reverb.mix", { 1230, 235, 120, 135 } }, { "reverb.enabled", { 1226, 480, 128, 55 } } },
        row ({ "chorus.rate", "chorus.depth", "chorus.mix", "chorus.lowcut", "chorus.highcut" }, 330, 245, 610, 185, 185)));
    expected[EditorPage::Modulation] = withFooter ({
        { "chorus.mix", { 70, 195, 184, 184 } }, { "chorus.enabled", { 112, 355, 125, 81 } },
        { "mod.tremRate", { 32, 560, 150, 184 } }, { "mod.tremDepth", { 185, 560, 150, 184 } },
        { "mod.width", { 1345, 190, 190, 185 } }, { "mod.motion", { 1280, 420, 142, 170 } },
        { "mod.shimmer", { 1430, 420, 142, 170 } }, { "mod.blend", { 1360, 620, 160, 174 } } });
    expected[EditorPage::Output] = withFooter (concat (concat ({ { "output.level", { 692, 236, 220, 244 } } },
        row ({ "output.width", "output.mix", "output.mono", "output.phase", "output.limiter", "output.ceiling" }, 35, 216, 575, 175, 146)), {
        { "output.routing", { 185, 733, 260, 80 } }, { "engine.quality", { 745, 733, 270, 80 } },
        { "output.dither", { 1280, 733, 270, 80 } } }));

    for (const auto& [page, placements] : expected)
    {
        editor->setPage (page);
        EXPECT_EQ (controls(), placements) << "page " << page;
        ASSERT_NE (button ("Advanced"), nullptr) << "page " << page;
        EXPECT_EQ (button ("Advanced")->getBounds(), juce::Rectangle<int> (378, 25, 44, 44));
        EXPECT_EQ (editor->getPageWidgets().back().get(), button ("Advanced")) << "Advanced comes last";
    }
}

TEST_F (SuvelEditorTest, HeaderAndFooterOnEveryPage)
{
    const char* const texts[] = { "<", ">", "INPUT", "AMP", "CAB", "FX", "MOD", "OUTPUT", "Settings", "Click",
                                  "Save", "Tone Prompt", "Presets  >", "Tap", "Tuner" };
    for (int page = 0; page < EditorPage::count; ++page)
    {
        editor->setPage (page);
        for (const char* text : texts)
            EXPECT_NE (button (text), nullptr) << text << " on page " << page;

        for (int tab = 0; tab < 6; ++tab)
        {
            const char* const tabs[] = { "INPUT", "AMP", "CAB", "FX", "MOD", "OUTPUT" };
            EXPECT_EQ (button (tabs[tab])->getToggleState(), tab == page) << tabs[tab] << " on page " << page;
        }
        EXPECT_EQ (button ("Settings")->getToggleState(), page == EditorPage::Settings);
        EXPECT_EQ (button ("Presets  >")->getToggleState(), page == EditorPage::Presets);
        EXPECT_EQ (button ("Tone Prompt")->getToggleState(), page == EditorPage::TonePrompt);
        EXPECT_EQ (button ("Advanced") != nullptr, EditorPage::isSoundPage (page));
        EXPECT_EQ (button ("Tuner")->getProperties()["chrome"].toString(), "footer");
        EXPECT_EQ (button ("AMP")->getProperties()["chrome"].toString(), "nav");
    }
}

TEST_F (SuvelEditorTest, PageSwitchRebuildsTheWidgets)
{
    editor->setPage (EditorPage::Amp);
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

    EXPECT_EQ (editor->getWidth(), 1280);
    EXPECT_EQ (editor->getHeight(), 720);
    editor->setSize (1920, 1080);
    EXPECT_EQ (editor->getContent().getBounds(), juce::Rectangle<int> (0, 0, 1600, 900));
    EXPECT_FLOAT_EQ (editor->getContent().getTransform().mat00, 1.2f);
}

TEST_F (SuvelEditorTest, KeyboardShortcutsMoveBetweenPages)
{
    const auto ctrlK = juce::KeyPress ('k', juce::ModifierKeys::ctrlModifier, 0);
    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);

    EXPECT_FALSE (editor->keyPressed (escape)) << "Escape on a sound page goes on to the parent";
    EXPECT_TRUE (editor->keyPressed (ctrlK));
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::TonePrompt);
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::Presets);
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::Amp);
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('a')));
}

// The text box keeps Escape from its parents; the editor's Escape rules must still run when the
// keyboard focus is in it, on both pages that show it. Return stays with the box.
TEST_F (SuvelEditorTest, EscapeInTheTextBoxReachesTheEditor)
{
    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);
    auto& box = editor->getLibraryPanel().getSearchBox();

    editor->setPage (EditorPage::Cab);
    editor->setPage (EditorPage::TonePrompt);
    ASSERT_TRUE (box.isVisible());
    EXPECT_TRUE (box.keyPressed (escape));
    runMessages();
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::Presets) << "Escape leads from the Tone Prompt to the library";

    ASSERT_TRUE (box.isVisible());
    box.keyPressed (escape);
    runMessages();
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::Cab) << "and from the library back to the last sound page";

    // An open panel is closed first, the page stays.
    editor->setPage (EditorPage::Presets);
    editor->toggleTuner();
    box.keyPressed (escape);
    runMessages();
    EXPECT_FALSE (editor->getTunerPanel()->isVisible());
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::Presets);

    editor->setPage (EditorPage::TonePrompt);
    box.setText ("bright lead", false);
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey))) << "Return is the box's own";
    runMessages();
    for (int i = 0; i < 500 && editor->getTonePromptPage().getFindButton().getButtonText() != "Find Presets"; ++i)
    {
        juce::Thread::sleep (10);
        editor->tick();
    }
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::TonePrompt);
    EXPECT_TRUE (editor->getLibraryPanel().getStatusText().contains ("matches")) << "Return ran the search: " << editor->getLibraryPanel().getStatusText();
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

    button ("Tone Prompt")->onClick();
    button ("Tone Prompt")->onClick();
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::TonePrompt);
}

TEST_F (SuvelEditorTest, TapTempoUsesTheMedianInterval)
{
    processor->setParameterValue (ParameterIndex::tempoSource, 0.0f);
    processor->setParameterValue (ParameterIndex::tempoBpm, 90.0f);

    editor->registerTap (0.0);
    editor->registerTap (500.0);
    EXPECT_FLOAT_EQ (processor->getParameterValue (ParameterIndex::tempoBpm), 90.0f) << "two taps set nothing";
    editor->registerTap (650.0); // a bounce, ignored
    editor->registerTap (1000.0);
    EXPECT_NEAR (processor->getParameterValue (ParameterIndex::tempoBpm), 120.0f, 1.0e-3f);
    EXPECT_EQ (processor->getParameterValue (ParameterIndex::tempoSource), 1.0f);

    editor->registerTap (1600.0); // median of 500, 500, 600
    EXPECT_NEAR (processor->getParameterValue (ParameterIndex::tempoBpm), 120.0f, 1.0e-3f);
    editor->registerTap (2100.0); // mean of the middle two of 500, 500, 500, 600
    EXPECT_NEAR (processor->getParameterValue (ParameterIndex::tempoBpm), 120.0f, 1.0e-3f);

    editor->registerTap (5101.0); // a pause of more than 3 s starts over
    editor->registerTap (5301.0);
    editor->registerTap (5501.0);
    EXPECT_NEAR (processor->getParameterValue (ParameterIndex::tempoBpm), 300.0f, 1.0e-3f);
}

TEST_F (SuvelEditorTest, MetronomeAndChoiceCyclers)
{
    ASSERT_FALSE (processor->metronomeEnabled.load());
    button ("Click")->onClick();
    EXPECT_TRUE (processor->metronomeEnabled.load());
    EXPECT_TRUE (button ("Click")->getToggleState());
    button ("Click")->onClick();
    EXPECT_FALSE (processor->metronomeEnabled.load());
    EXPECT_FALSE (button ("Click")->getToggleState());

    editor->setPage (EditorPage::Cab);
    const int mic1 = ParameterIndex::cabMic1;
    processor->setParameterValue (mic1, 0.0f);
    juce::TextButton* previousMic = nullptr;
    for (const auto& widget : editor->getPageWidgets())
        if (widget->getName() == "Previous Mic 1")
            previousMic = dynamic_cast<juce::TextButton*> (widget.get());
    ASSERT_NE (previousMic, nullptr);
    EXPECT_EQ (previousMic->getTooltip(), "Previous Mic 1");
    previousMic->onClick();
    EXPECT_EQ (processor->getParameterValue (mic1), 2.0f);
}

TEST_F (SuvelEditorTest, EffectsSelectorRebuildsWithTheChosenSection)
{
    editor->setPage (EditorPage::Effects);
    juce::ComboBox* selector = nullptr;
    for (const auto& widget : editor->getPageWidgets())
        if (widget->getName() == "FX parameter section")
            selector = dynamic_cast<juce::ComboBox*> (widget.get());
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->getSelectedId(), 2);
    EXPECT_TRUE (button ("CHORUS")->getToggleState());

    selector->setSelectedId (3, juce::sendNotificationSync);
    runMessages();
    EXPECT_TRUE (button ("DELAY")->getToggleState());
    EXPECT_FALSE (button ("CHORUS")->getToggleState());
    EXPECT_NE (caption ("Rhythmic echoes\nthat follow your playing."), nullptr);
    const auto placed = controls();
    EXPECT_EQ (placed.back(), Placement ("delay.highcut", { 1310, 610, 185, 185 }));
}

TEST_F (SuvelEditorTest, AdvancedPanelListsThePageGroups)
{
    editor->setPage (EditorPage::Cab);
    button ("Advanced")->onClick();
    auto* panel = editor->getAdvancedControls();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (364, 108, 650, 684));
    EXPECT_EQ (panel->getControls().size(), 10u) << "cabinet and microphone choices are not host parameters";
    EXPECT_EQ (panel->getViewport().getBounds(), juce::Rectangle<int> (16, 76, 618, 590));
    EXPECT_EQ (panel->getControls().front()->getBounds(), juce::Rectangle<int> (0, 0, 192, 174));
    EXPECT_EQ (panel->getGrid().getHeight(), 4 * 180);

    button ("Advanced")->onClick();
    EXPECT_FALSE (panel->isVisible());

    editor->setPage (EditorPage::Modulation);
    EXPECT_EQ (editor->getAdvancedControls(), nullptr) << "every rebuild closes the panel";
    button ("Advanced")->onClick();
    const auto& listed = editor->getAdvancedControls()->getControls();
    ASSERT_FALSE (listed.empty());
    EXPECT_EQ (listed.front()->getEntry().id, "chorus.enabled") << "registry order, not prefix order";
    EXPECT_EQ (listed.back()->getEntry().id, "mod.blend");

    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (editor->getAdvancedControls()->isVisible());
}

TEST_F (SuvelEditorTest, EscapeClosesTheAdvancedPanelBeforeTheTuner)
{
    const auto ctrlT = juce::KeyPress ('t', juce::ModifierKeys::ctrlModifier, 0);
    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);

    EXPECT_TRUE (editor->keyPressed (ctrlT));
    auto* tuner = editor->getTunerPanel();
    ASSERT_NE (tuner, nullptr);
    EXPECT_TRUE (tuner->isVisible());
    EXPECT_EQ (tuner->getBounds(), juce::Rectangle<int> (950, 430, 440, 376));

    editor->setPage (EditorPage::Cab);
    EXPECT_EQ (editor->getContent().getChildren().getLast(), tuner) << "a rebuild keeps the tuner in front";

    button ("Advanced")->onClick();
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_FALSE (editor->getAdvancedControls()->isVisible());
    EXPECT_TRUE (tuner->isVisible());
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_FALSE (tuner->isVisible());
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

    panel->setVisible (false);
    editor->openUpdatePanel();
    EXPECT_EQ (editor->getUpdatePanel(), panel);
    EXPECT_TRUE (panel->isVisible());
}

TEST_F (SuvelEditorTest, LevelMetersLightOneSegmentPerThreeDecibels)
{
    editor->setSize (1600, 900);
    editor->setPage (EditorPage::Input);
    processor->inputPeak[0] = 1.0f;   // 0 dB: all twenty segments
    processor->inputPeak[1] = 0.0f;   // silence: none
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());

    const auto top = [] (int x) { return juce::Point<int> (x + 7, 740 - 95 + 2); };    // segment 19
    const auto bottom = [] (int x) { return juce::Point<int> (x + 7, 740 + 2); };       // segment 0
    EXPECT_EQ (image.getPixelAt (top (1410).x, top (1410).y), juce::Colour (0xffb54a2a));
    EXPECT_EQ (image.getPixelAt (bottom (1410).x, bottom (1410).y), juce::Colour (0xff728346));
    EXPECT_NE (image.getPixelAt (top (1468).x, top (1468).y), juce::Colour (0xffb54a2a));
    EXPECT_NE (image.getPixelAt (bottom (1468).x, bottom (1468).y), juce::Colour (0xff728346));
}

TEST (ProposedPresetFileTest, StaysOneFileInTheDocumentsFolder)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    EXPECT_EQ (proposedPresetFile ("Init"), documents.getChildFile ("Init.suvel.json"));

    const auto odd = proposedPresetFile ("Lead/Rhythm: \"Live\"?");
    EXPECT_EQ (odd.getParentDirectory(), documents);
    EXPECT_TRUE (odd.getFileName().endsWith (".suvel.json"));
    EXPECT_FALSE (odd.getFileName().containsAnyOf ("/\\:\"?"));
}

TEST (ProposedPresetFileTest, RemovesOnlyWhatFileSystemsRefuse)
{
    struct Row { const char* name; const char* file; };
    const Row rows[] = {
        { "Lead #2, Bright", "Lead #2, Bright" },
        { "Init", "Init" },
        { "Mail @ home; 50% ^up^ & (more) [x] {y} ~z' `q`=+!", "Mail @ home; 50% ^up^ & (more) [x] {y} ~z' `q`=+!" },
        { "A/B", "AB" },
        { "Back\\slash", "Backslash" },
        { "Lead/Rhythm: \"Live\"?", "LeadRhythm Live" },
        { "<Pipe|Star*>", "PipeStar" },
        { "Tab\tNew\nLine\x7f", "TabNewLine" },
        { "  Spaced  ", "  Spaced  " },
    };
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    for (const auto& row : rows)
    {
        EXPECT_EQ (fileNameFromPresetName (row.name), row.file) << row.name;
        EXPECT_EQ (proposedPresetFile (row.name), documents.getChildFile (juce::String (row.file) + ".suvel.json")) << row.name;
    }

    const juce::String cyrillic (juce::CharPointer_UTF8 ("\xd0\x9b\xd0\xb5\xd1\x82\xd0\xbe \xe2\x99\xa5 \xc4\x91"));
    EXPECT_EQ (fileNameFromPresetName (cyrillic), cyrillic) << "letters of any script and symbols stay";
}

TEST_F (SuvelEditorTest, SettingsPageReportsTheAudioState)
{
    editor->setPage (EditorPage::Settings);
    EXPECT_NE (caption ("0 samples"), nullptr);
    EXPECT_NE (caption ("S E T T I N G S"), nullptr);
    EXPECT_EQ (button ("Advanced"), nullptr);
    ASSERT_NE (button ("100%"), nullptr);
    button ("100%")->onClick();
    EXPECT_EQ (editor->getWidth(), 1600);
    EXPECT_EQ (editor->getHeight(), 900);
}

TEST_F (SuvelEditorTest, LibraryPagesShowTheSidebarAndSharedWidgets)
{
    editor->setPage (EditorPage::Presets);
    for (const char* row : { "Presets", "Sound Banks", "Favorites", "My Presets", "Artist Presets", "Recently Used" })
    {
        ASSERT_NE (button (row), nullptr) << row;
        EXPECT_EQ (button (row)->getProperties()["chrome"].toString(), "sidebar") << row;
    }
    EXPECT_TRUE (button ("Presets")->getToggleState());
    EXPECT_EQ (button ("Import Preset"), nullptr);

    button ("Artist Presets")->onClick();
    EXPECT_NE (button ("Import Preset"), nullptr);
    EXPECT_NE (caption ("Artist Presets"), nullptr);

    editor->setPage (EditorPage::TonePrompt);
    EXPECT_NE (caption ("Find Your Tone"), nullptr);
    EXPECT_FALSE (button ("Artist Presets")->getToggleState()) << "no view row is on while searching";
    EXPECT_NE (button ("Expressive"), nullptr);
}

TEST_F (SuvelEditorTest, HeartFollowsTheFavouritesOnEveryTick)
{
    auto* preset = new juce::DynamicObject();
    preset->setProperty ("id", "00000000000000000000000000000001");
    preset->setProperty ("name", "Glass");
    processor->presetList = juce::Array<juce::var> { juce::var (preset) };
    processor->presetIndex = 0;

    auto* heart = button (juce::String::charToString ((juce::juce_wchar) 0x2661));
    ASSERT_NE (heart, nullptr);
    editor->tick();
    EXPECT_FALSE (heart->getToggleState());
    processor->favorites.add ("00000000000000000000000000000001");
    editor->tick();
    EXPECT_TRUE (heart->getToggleState());
}

// Each page paints and its widgets draw without a window; the pictures land in SUVEL_SNAPSHOT_DIR
// when it is set, for a person to look at.
TEST_F (SuvelEditorTest, EveryPageRendersWithItsArtwork)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("SUVEL_SNAPSHOT_DIR", {});
    editor->setSize (1600, 900);
    editor->tick(); // copies the artwork

    for (int page = 0; page < EditorPage::count; ++page)
    {
        editor->setPage (page);
        if (page == EditorPage::Cab)
            button ("Advanced")->onClick();

        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        ASSERT_EQ (image.getWidth(), 1600);
        EXPECT_EQ (image.getPixelAt (1000, 82), Palette::background) << "header band on page " << page;

        if (folder.isNotEmpty())
            writeSnapshot (image, folder, "page-" + juce::String (page));
    }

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

namespace
{
using namespace suvel;

juce::var makePreset (const juce::String& id, const juce::String& name, const juce::String& category, int variant)
{
    auto* preset = new juce::DynamicObject();
    preset->setProperty ("id", id);
    preset->setProperty ("name", name);
    preset->setProperty ("category", category);
    preset->setProperty ("designer", "Orlavi");
    preset->setProperty ("bank", "Studio");
    preset->setProperty ("description", "A bright clean tone with a little room.");
    preset->setProperty ("focus", "clean/chime");
    preset->setProperty ("source", "Factory");
    preset->setProperty ("pickup", "Single coil");
    preset->setProperty ("visualVariant", variant);
    preset->setProperty ("tags", juce::Array<juce::var> { "glassy", "spacious", "indie" });
    auto* character = new juce::DynamicObject();
    for (auto key : { "clean", "warmth", "brightness", "body", "ambience" })
        character->setProperty (key, 40 + (int) std::strlen (key) * 5);
    preset->setProperty ("character", juce::var (character));
    return juce::var (preset);
}

struct LibraryPageTest : public SuvelEditorTest
{
    LibraryPageTest()
    {
        processor->presetList = juce::Array<juce::var> {
            makePreset ("00000000000000000000000000000001", "Glass Room", "Clean", 0),
            makePreset ("00000000000000000000000000000002", "Amber Drive", "Drive", 1),
            makePreset ("00000000000000000000000000000003", "Night Lead", "Lead", 2),
        };
        auto* playlist = new juce::DynamicObject();
        playlist->setProperty ("name", "Gig set");
        playlist->setProperty ("ids", juce::Array<juce::var> { "00000000000000000000000000000002" });
        auto* second = new juce::DynamicObject();
        second->setProperty ("name", "Practice");
        second->setProperty ("ids", juce::Array<juce::var>());
        processor->playlists = juce::Array<juce::var> { juce::var (playlist), juce::var (second) };
    }
};

TEST_F (LibraryPageTest, PresetsPageListsRowsAndPlaylists)
{
    editor->setPage (EditorPage::Presets);
    ASSERT_NE (button ("Gig set"), nullptr);
    EXPECT_EQ (button ("Gig set")->getBounds(), juce::Rectangle<int> (18, 538, 192, 25));
    EXPECT_EQ (button ("Practice")->getBounds(), juce::Rectangle<int> (18, 563, 192, 25));
    EXPECT_EQ (button ("Practice")->getProperties()["chrome"].toString(), "sidebar");

    EXPECT_EQ (editor->getLibraryPanel().getNumRows(), 3);
    EXPECT_TRUE (button ("All")->getToggleState());

    button ("Gig set")->onClick();
    EXPECT_NE (caption ("Gig set"), nullptr) << "a playlist view is titled by the playlist";
    EXPECT_TRUE (button ("Gig set")->getToggleState());

    const auto folder = juce::SystemStats::getEnvironmentVariable ("SUVEL_SNAPSHOT_DIR", {});
    if (folder.isNotEmpty())
    {
        editor->setSize (1600, 900);
        editor->tick();
        button ("Presets")->onClick();
        writeSnapshot (editor->createComponentSnapshot (editor->getLocalBounds()), folder, "page-6-rows");
    }
}
} // namespace

namespace
{
TEST_F (LibraryPageTest, ChipsViewsAndTextNarrowTheList)
{
    editor->setPage (suvel::EditorPage::Presets);
    EXPECT_EQ (editor->getLibraryPanel().getNumRows(), 3);

    button ("Drive")->onClick();
    EXPECT_EQ (editor->getLibraryPanel().getNumRows(), 1);
    EXPECT_TRUE (button ("Drive")->getToggleState());
    button ("All")->onClick();

    processor->favorites.add ("00000000000000000000000000000003");
    button ("Favorites")->onClick();
    EXPECT_EQ (editor->getLibraryPanel().getNumRows(), 1);
    EXPECT_NE (caption ("Favorites"), nullptr);

    button ("Gig set")->onClick();
    EXPECT_EQ (editor->getLibraryPanel().getNumRows(), 1);
}
} // namespace

namespace
{
using namespace suvel;

TEST (SearchStatusMessageTest, NamesTheOutcomeAndWhatWasUnderstood)
{
    struct Row { const char* status; const char* tier; juce::StringArray concepts; const char* expected; };
    const Row rows[] = {
        { "Results", "Strong", {}, "Strong matches. Select a preset to hear it." },
        { "LowConfidence", "Exploratory", { "warm+", "high_gain-" },
          "Exploratory matches. Select a preset to hear it.\nUnderstood: warm, less high gain." },
        { "NoMatch", "", { "clean+" }, "No preset matches all of these requirements.\nUnderstood: clean." },
        { "Clarification", "", { "clean+" }, "Please clarify the sound. Conflicting or unsupported description." },
        { "Invalid", "", {}, "Use 500 characters or fewer and at most four line breaks." },
        { "Empty", "", {}, "Describe a sound to begin." },
    };
    for (const auto& row : rows)
    {
        SearchResult result;
        result.status = row.status;
        result.tier = row.tier;
        result.intent.concepts = row.concepts;
        EXPECT_EQ (searchStatusMessage (result), row.expected) << row.status;
    }
}

struct TonePromptTest : public SuvelEditorTest
{
    /** Ticks the editor's timer until the running search has been collected (bounded). */
    void collectSearch()
    {
        for (int i = 0; i < 500 && editor->getTonePromptPage().getFindButton().getButtonText() != "Find Presets"; ++i)
        {
            juce::Thread::sleep (10);
            editor->tick();
        }
    }
};

TEST_F (TonePromptTest, FindRunsASearchAndShowsItsOutcome)
{
    editor->setPage (EditorPage::TonePrompt);
    EXPECT_EQ (editor->getLibraryPanel().getStatusText(), "Describe a sound to begin.");

    editor->getLibraryPanel().getSearchBox().setText ("warm clean chords with a little room", true);
    runMessages(); // the box announces its change asynchronously
    EXPECT_EQ (processor->promptText, "warm clean chords with a little room");
    EXPECT_EQ (editor->getLibraryPanel().getStatusText(), "Listening to your description...");

    editor->getTonePromptPage().getFindButton().onClick();
    EXPECT_EQ (editor->getTonePromptPage().getFindButton().getButtonText(), "Cancel");
    collectSearch();
    EXPECT_EQ (editor->getTonePromptPage().getFindButton().getButtonText(), "Find Presets");
    EXPECT_FALSE (editor->getLibraryPanel().getStatusText().startsWith ("Searching")) << editor->getLibraryPanel().getStatusText();
    EXPECT_TRUE (editor->getLibraryPanel().getStatusText().contains ("Understood: ")) << editor->getLibraryPanel().getStatusText();

    const auto folder = juce::SystemStats::getEnvironmentVariable ("SUVEL_SNAPSHOT_DIR", {});
    if (folder.isNotEmpty())
    {
        editor->setSize (1600, 900);
        editor->tick();
        writeSnapshot (editor->createComponentSnapshot (editor->getLocalBounds()), folder, "page-8-results");
    }
}

// A live search armed while another search runs waits for that one to be collected, then runs;
// it must neither cancel the running search nor be lost.
TEST_F (TonePromptTest, ALiveSearchArmedDuringASearchRunsAfterIt)
{
    std::promise<void> release;
    const auto released = release.get_future().share();
    std::mutex searchedMutex;
    juce::StringArray searched;
    editor->getPromptSearch().setRunner ([&] (const std::shared_ptr<ToneSearch>& search, const juce::String& text,
                                  const juce::String& collection, const juce::StringArray& favourites,
                                  const juce::StringArray& tags)
    {
        bool first = false;
        {
            std::lock_guard<std::mutex> lock (searchedMutex);
            searched.add (text);
            first = searched.size() == 1;
        }
        if (first)
            released.wait(); // the first search stays in flight until the test lets it go
        return search->search (text, collection, {}, favourites, tags);
    });

    editor->setPage (EditorPage::TonePrompt);
    editor->getLibraryPanel().getSearchBox().setText ("bright lead", true);
    runMessages();
    editor->getTonePromptPage().getFindButton().onClick();
    ASSERT_EQ (editor->getTonePromptPage().getFindButton().getButtonText(), "Cancel");

    editor->getLibraryPanel().getSearchBox().setText ("warm clean chords with a little room", true);
    runMessages();
    EXPECT_EQ (editor->getLibraryPanel().getStatusText(), "Listening to your description...");
    juce::Thread::sleep (350); // past the live search's due time
    editor->tick();
    editor->tick();
    EXPECT_EQ (editor->getLibraryPanel().getStatusText(), "Listening to your description...") << "the armed search waits";
    EXPECT_EQ (editor->getTonePromptPage().getFindButton().getButtonText(), "Cancel");

    release.set_value();
    collectSearch();

    std::lock_guard<std::mutex> lock (searchedMutex);
    ASSERT_EQ (searched.size(), 2) << "the typed description was searched after the running search";
    EXPECT_EQ (searched[1], "warm clean chords with a little room");
    EXPECT_TRUE (editor->getLibraryPanel().getStatusText().contains ("Understood: ")) << editor->getLibraryPanel().getStatusText();
    EXPECT_TRUE (editor->getLibraryPanel().getLoadButton().isEnabled());
}

TEST_F (TonePromptTest, AnEmptyDescriptionAsksForOne)
{
    editor->setPage (EditorPage::TonePrompt);
    editor->getTonePromptPage().getFindButton().onClick();
    EXPECT_EQ (editor->getLibraryPanel().getStatusText(), "Describe a sound to begin.");
    EXPECT_EQ (editor->getTonePromptPage().getFindButton().getButtonText(), "Find Presets");
}

TEST_F (TonePromptTest, AResultArrivingAfterAPageChangeIsDropped)
{
    editor->setPage (EditorPage::TonePrompt);
    editor->getLibraryPanel().getSearchBox().setText ("bright lead", true);
    runMessages();
    editor->getTonePromptPage().getFindButton().onClick();
    editor->setPage (EditorPage::Amp);
    collectSearch();
    editor->setPage (EditorPage::TonePrompt);
    EXPECT_NE (editor->getLibraryPanel().getStatusText(), "Previous search results. Select a preset, then Load.");
    EXPECT_FALSE (editor->getLibraryPanel().getLoadButton().isEnabled());
}
} // namespace
