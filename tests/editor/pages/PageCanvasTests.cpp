/*
 * Checks how PageCanvas places buttons, parameter controls and captions, and how the editor's page
 * makers give each control its look. PageCanvasTest builds canvases straight over a bare content
 * component and widget list, so each add can be checked for bounds, parent, style and ownership
 * without a full editor. PageStylesTest instead drives a whole editor through its pages and finds
 * buttons and knobs by name. It then compares their stored ButtonStyle or slider properties
 * against tables. One test also checks isCurrentPresetFavorite against a one-preset library it
 * builds itself.
 */
#include "EditorFixture.h"

#include "editor/look/SuvelLook.h"
#include "editor/pages/PageCanvas.h"

#include <functional>

namespace
{
using namespace suvel;

// All canvases in a test share one content component and one widget list, so widgets added through
// successive canvases pile up in the same place until the test ends.
struct PageCanvasTest : public suvel::test::ProcessorFixture
{
    // Parent that the canvas attaches every widget to; tests compare getParentComponent against
    // its address.
    juce::Component content;
    // Owning list that the canvas appends to; its size counts every widget added across all
    // canvases in one test.
    std::vector<std::unique_ptr<juce::Component>> widgets;

    // Returns a fresh canvas for the given page on each call, always writing into the same content
    // and widgets.
    PageCanvas canvasFor (int page) { return PageCanvas (processor->getEditorServices(), content, widgets, page); }
};

// One-character label carried by the favourite header button; the style tests find that button by
// this text and expect it to be named "Favorite preset".
const juce::String heart = juce::String::charToString ((juce::juce_wchar) 0x2661);

// Every style is tried at every place, so a page or position that put in its own look would make
// ButtonStyle::of differ from what was passed.
TEST_F (PageCanvasTest, ButtonKeepsTheStyleItsMakerNamesWhereverItStands)
{
    // The places and pages where buttons of each look stand in the editor: none of them lends a
    // button its look.
    struct Place { int page; juce::Rectangle<int> bounds; };
    // Six positions taken from five pages, two of them at different spots on the Amp page.
    const Place places[] = {
        { EditorPage::Presets, { 18, 120, 192, 43 } }, { EditorPage::TonePrompt, { 18, 538, 192, 25 } },
        { EditorPage::Amp, { 1017, 834, 102, 44 } },   { EditorPage::Amp, { 1045, 25, 68, 44 } },
        { EditorPage::Effects, { 198, 365, 240, 45 } }, { EditorPage::Settings, { 1076, 431, 126, 40 } },
    };
    // Six styles, from the default raised look to a sidebar button with a custom mark colour.
    const ButtonStyle styles[] = {
        {}, { ButtonChrome::sidebar, ButtonIcon::myPresets }, { ButtonChrome::footer, ButtonIcon::tuner },
        { ButtonChrome::nav }, { ButtonChrome::pedal }, { ButtonChrome::sidebar, ButtonIcon::playlistDot, false, juce::Colour (0xffdda72c) },
    };
    for (const auto& place : places)
        for (const auto& style : styles)
        {
            // A new canvas for each pair keeps the page matched to the place, while widgets still
            // build up in the shared list.
            auto canvas = canvasFor (place.page);
            auto* button = canvas.addPageButton ("Tuner", place.bounds, {}, false, style);
            // The stored style must equal the passed one field for field; the message names the
            // page and bounds of any mismatch.
            EXPECT_EQ (ButtonStyle::of (*button), style) << "page " << place.page << " at " << place.bounds.toString();
            EXPECT_EQ (button->getBounds(), place.bounds);
            EXPECT_EQ (button->getParentComponent(), &content);
        }
    // Six places times six styles give 36 buttons, none dropped or merged.
    EXPECT_EQ (widgets.size(), std::size (places) * std::size (styles));

    // Without a style, a button is raised whatever it says.
    auto canvas = canvasFor (EditorPage::Amp);
    // These texts carry nav, footer or raised looks elsewhere; with the style argument left out,
    // each must still read back as the default ButtonStyle.
    for (const char* text : { "<", "Settings", "Tap", "Advanced", "Presets  >" })
        EXPECT_EQ (ButtonStyle::of (*canvas.addPageButton (text, { 0, 0, 80, 40 }, {}, false)), ButtonStyle {}) << text;
}

TEST_F (PageCanvasTest, ButtonIsNamedAfterItsTextAndKeepsItsStateAndClick)
{
    auto canvas = canvasFor (EditorPage::Amp);
    int clicks = 0;
    // Bounds, click handler and an initial toggle state of true all pass straight through
    // addPageButton.
    auto* save = canvas.addPageButton ("Save", { 987, 27, 49, 38 }, [&clicks] { ++clicks; }, true);
    EXPECT_EQ (save->getName(), "Save");
    // The tooltip repeats the text, just as the name does.
    EXPECT_EQ (save->getTooltip(), "Save");
    EXPECT_TRUE (save->getToggleState());
    // Calling onClick directly runs the handler given to addPageButton, and it is counted once.
    save->onClick();
    EXPECT_EQ (clicks, 1);
}

TEST_F (PageCanvasTest, CanvasGivesParameterControlsNoLookOfItsOwn)
{
    // The same control is added on two pages, so a look that depended on the page would show up in
    // one of the runs.
    for (int page : { (int) EditorPage::Effects, (int) EditorPage::Modulation })
    {
        auto canvas = canvasFor (page);
        auto* plain = canvas.addParameterControl (ParameterIndex::chorusMix, { 575, 610, 185, 185 }, false);
        ASSERT_NE (plain, nullptr);
        // Neither the diameter nor the cool accent property is set here; size and accent come only
        // from the page makers, as PageStylesTest checks.
        EXPECT_FALSE (plain->getSlider().getProperties().contains (ControlStyle::diameter)) << page;
        EXPECT_FALSE (plain->getSlider().getProperties().contains (ControlStyle::coolAccent)) << page;
        // The caption comes from the parameter itself, the same on both pages.
        EXPECT_EQ (plain->getCaption().getText(), "MIX") << page;
        EXPECT_EQ (plain->getBounds(), juce::Rectangle<int> (575, 610, 185, 185));
    }
}

TEST_F (PageCanvasTest, PositionOutsideTheRegistryAddsNothing)
{
    auto canvas = canvasFor (EditorPage::Amp);
    // Both one below zero and numParameters, one past the last index, must return nullptr.
    for (int outside : { -1, numParameters })
        EXPECT_EQ (canvas.addParameterControl (outside, { 0, 0, 100, 100 }, false), nullptr) << outside;
    // A rejected control leaves no owned widget and no child component behind.
    EXPECT_TRUE (widgets.empty());
    EXPECT_EQ (content.getNumChildComponents(), 0);
}

TEST_F (PageCanvasTest, CaptionFontBySize)
{
    auto canvas = canvasFor (EditorPage::TonePrompt);
    // At 38 the caption uses the embedded serif face at exactly that height.
    auto* title = canvas.addCaption ("Find Your Tone", { 262, 152, 745, 60 }, 38.0f);
    EXPECT_EQ (title->getFont().getTypefaceName(), embeddedSerifName);
    EXPECT_NEAR (title->getFont().getHeight(), 38.0f, 1.0e-4f);
    auto* small = canvas.addCaption ("Quality", { 100, 631, 240, 40 }, 30.0f);
    EXPECT_EQ (small->getFont().getTypefaceName(), embeddedSansName);
    // At 30 it switches to the embedded sans face, and the height comes out at 34.5, 15 percent
    // above the size asked for.
    EXPECT_NEAR (small->getFont().getHeight(), 34.5f, 1.0e-4f);
    EXPECT_EQ (small->getText(), "Quality");
}

TEST_F (PageCanvasTest, CurrentPresetIsFavoriteOnlyWhenItsIdIsListed)
{
    // Index -1 selects no preset, which must read as not favourite.
    processor->getLibrary().setCurrentPreset ({ -1 });
    EXPECT_FALSE (isCurrentPresetFavorite (processor->getLibrary()));

    // A list of its own, so the test does not depend on the factory library.
    auto* preset = new juce::DynamicObject();
    preset->setProperty ("id", "0123456789abcdef0123456789abcdef");
    // Replaces the processor with one whose library holds only this preset, so index 0 is known to
    // carry this id.
    processor = suvel::test::makeProcessor (library.getFile(), juce::Array<juce::var> { juce::var (preset) });
    auto& presets = processor->getLibrary();
    // The preset exists, but its id is not yet among the favourites.
    presets.setCurrentPreset ({ 0 });
    EXPECT_FALSE (isCurrentPresetFavorite (processor->getLibrary()));

    // Toggling returns true here and lists the id, which turns the answer for the current preset
    // to true.
    ASSERT_TRUE (presets.toggleFavorite ("0123456789abcdef0123456789abcdef"));
    EXPECT_TRUE (isCurrentPresetFavorite (processor->getLibrary()));
    // Index 1 is past the only preset, so the answer is false again even though a favourite
    // exists.
    presets.setCurrentPreset ({ 1 });
    EXPECT_FALSE (isCurrentPresetFavorite (processor->getLibrary()));
}

//==============================================================================
// The editor's makers name each control's look.

struct PageStylesTest : public suvel::test::EditorFixture
{
};

// Each row names a page, a button name, and the chrome and icon the editor must give that button
// there; the loop switches page before each lookup.
TEST_F (PageStylesTest, EveryButtonHasTheStyleOfItsPlace)
{
    struct Row { int page; const char* name; ButtonChrome chrome; ButtonIcon icon; };
    const Row rows[] = {
        { EditorPage::Amp, "Previous preset", ButtonChrome::nav, ButtonIcon::previous },
        { EditorPage::Amp, "Next preset", ButtonChrome::nav, ButtonIcon::next },
        { EditorPage::Amp, "Favorite preset", ButtonChrome::nav, ButtonIcon::favorite },
        { EditorPage::Amp, "Settings", ButtonChrome::nav, ButtonIcon::settings },
        { EditorPage::Amp, "AMP", ButtonChrome::nav, ButtonIcon::none },
        { EditorPage::Amp, "Save", ButtonChrome::raised, ButtonIcon::none },
        { EditorPage::Amp, "Advanced", ButtonChrome::raised, ButtonIcon::advanced },
        { EditorPage::Amp, "Click", ButtonChrome::footer, ButtonIcon::none },
        { EditorPage::Amp, "Tap", ButtonChrome::footer, ButtonIcon::tapTempo },
        { EditorPage::Amp, "Tuner", ButtonChrome::footer, ButtonIcon::tuner },
        { EditorPage::Amp, "Tone Prompt", ButtonChrome::footer, ButtonIcon::tonePrompt },
        { EditorPage::Amp, "Presets  >", ButtonChrome::footer, ButtonIcon::presetsFolder },
        { EditorPage::Cab, "Previous Cabinet", ButtonChrome::nav, ButtonIcon::previous },
        { EditorPage::Cab, "Next Mic 2", ButtonChrome::nav, ButtonIcon::next },
        { EditorPage::Effects, "GATE", ButtonChrome::pedal, ButtonIcon::none },
        { EditorPage::Effects, "REVERB", ButtonChrome::pedal, ButtonIcon::none },
        { EditorPage::Presets, "Presets", ButtonChrome::sidebar, ButtonIcon::allPresets },
        { EditorPage::Presets, "Sound Banks", ButtonChrome::sidebar, ButtonIcon::soundBanks },
        { EditorPage::Presets, "Favorites", ButtonChrome::sidebar, ButtonIcon::favorites },
        { EditorPage::Presets, "Artist Presets", ButtonChrome::sidebar, ButtonIcon::artistPresets },
        { EditorPage::Presets, "My Presets", ButtonChrome::sidebar, ButtonIcon::myPresets },
        { EditorPage::Presets, "Recently Used", ButtonChrome::sidebar, ButtonIcon::recentlyUsed },
        { EditorPage::Presets, "Live Set", ButtonChrome::sidebar, ButtonIcon::playlistDot },
        { EditorPage::Presets, "All", ButtonChrome::raised, ButtonIcon::none },
        { EditorPage::TonePrompt, "Recently Used", ButtonChrome::sidebar, ButtonIcon::recentlyUsed },
        { EditorPage::TonePrompt, "Clear", ButtonChrome::raised, ButtonIcon::none },
        { EditorPage::Settings, "100%", ButtonChrome::raised, ButtonIcon::none },
    };
    for (const auto& row : rows)
    {
        editor->setPage (row.page);
        // Buttons are found by component name, not by shown text, so the nav arrows are found as
        // "Previous preset" and "Next preset".
        auto* button = buttonNamed (row.name);
        ASSERT_NE (button, nullptr) << row.name << " on page " << row.page;
        EXPECT_EQ (ButtonStyle::of (*button).chrome, row.chrome) << row.name << " on page " << row.page;
        EXPECT_EQ (ButtonStyle::of (*button).icon, row.icon) << row.name << " on page " << row.page;
    }

    // The preset name belongs to the editor, not to a page.
    editor->setPage (EditorPage::Amp);
    int presetNames = 0;
    // Walks the editor's whole component tree depth-first; std::function lets the lambda call
    // itself.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            // Only TextButtons whose stored chrome is presetName are counted, and their children
            // are still visited below.
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && ButtonStyle::of (*b).chrome == ButtonChrome::presetName)
            {
                ++presetNames;
                EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (514, 22, 430, 48));
            }
            visit (*child);
        }
    };
    visit (*editor);
    // Exactly one preset-name button in the whole tree, at the bounds checked above.
    EXPECT_EQ (presetNames, 1);
}

TEST_F (PageStylesTest, HeaderButtonsNamedForWhatTheyDo)
{
    editor->setPage (EditorPage::Amp);
    EXPECT_EQ (button ("<")->getName(), "Previous preset");
    EXPECT_EQ (button ("<")->getTooltip(), "Previous preset");
    EXPECT_EQ (button (">")->getName(), "Next preset");
    EXPECT_EQ (button (heart)->getName(), "Favorite preset");
    EXPECT_EQ (button (heart)->getTooltip(), "Add or remove the current preset from Favorites");
    EXPECT_EQ (button ("Tap")->getTooltip(), "Tap at least three beats to set the internal tempo");
}

// The four playlists added here, together with the four already listed, give eight dot buttons on
// the Presets page.
TEST_F (PageStylesTest, PlaylistsTakeTheDotColoursInTurn)
{
    for (const char* name : { "Blues", "Worship", "Metal", "Clean" })
        ASSERT_TRUE (processor->getLibrary().addPlaylist (name));
    editor->setPage (EditorPage::Presets);

    // The four existing lists come first, then the added ones in the order they were added.
    const char* const lists[] = { "Live Set", "Recording", "Ambient Ideas", "Underground Tones", "Blues", "Worship", "Metal", "Clean" };
    std::vector<juce::Colour> marks;
    for (const char* list : lists)
    {
        ASSERT_NE (button (list), nullptr) << list;
        marks.push_back (ButtonStyle::of (*button (list)).mark);
    }
    for (size_t k = 0; k < marks.size(); ++k)
    {
        EXPECT_TRUE (marks[k].isOpaque()) << lists[k];
        // Colour k must equal colour k mod 4: Blues at k 4 matches Live Set at 0, and Clean at 7
        // matches Underground Tones at 3.
        EXPECT_EQ (marks[k], marks[k % 4]) << lists[k] << ": four colours in turn";
        // Only neighbours among the first four are compared, so consecutive dots must differ, but
        // the test does not require all four to be distinct.
        if (k > 0 && k < 4)
        {
            EXPECT_NE (marks[k], marks[k - 1]) << lists[k];
        }
    }
}

TEST_F (PageStylesTest, ModulationPageSizesColoursAndRenamesItsKnobs)
{
    editor->setPage (EditorPage::Modulation);
    struct Row { juce::String id; int diameter; bool cool; juce::String caption; };
    const Row rows[] = {
        { "chorus.mix", 110, false, "CHORUS" }, { "mod.tremRate", 94, false, "RATE" }, { "mod.tremDepth", 94, false, "DEPTH" },
        { "mod.width", 110, true, {} },        { "mod.motion", 94, true, {} },        { "mod.blend", 94, true, {} },
    };
    for (const auto& row : rows)
    {
        SuvelControl* found = nullptr;
        // Scans the page widgets for the SuvelControl bound to the row's parameter id; if several
        // match, the last one wins.
        for (const auto& widget : editor->getPageWidgets())
            if (auto* control = dynamic_cast<SuvelControl*> (widget.get()); control != nullptr && control->getEntry().id == row.id)
                found = control;
        ASSERT_NE (found, nullptr) << row.id;
        const auto& props = found->getSlider().getProperties();
        // Diameter and cool accent are slider properties set by the page; the expected values come
        // straight from the table.
        EXPECT_EQ ((int) props[ControlStyle::diameter], row.diameter) << row.id;
        EXPECT_EQ ((bool) props[ControlStyle::coolAccent], row.cool) << row.id;
        // Rows with an empty caption check only size and accent.
        if (row.caption.isNotEmpty())
        {
            EXPECT_EQ (found->getCaption().getText(), row.caption) << row.id;
        }
    }
}
} // namespace
