// The Presets page and the sidebar, list and Load that it shares with the Tone Prompt page.

#include "EditorFixture.h"

#include "core/library/LibraryFiles.h"

#include <cstring>

namespace
{
using namespace suvel;

// Adds nothing to EditorFixture. It supplies the editor and the lookups of buttons and captions by
// their text.
struct LibrarySidebarTest : public suvel::test::EditorFixture
{
};

// Calling onClick directly runs a button's handler without a mouse event. Import Preset exists
// only in the Artist Presets view. On the Tone Prompt page the sidebar rows remain, but none is
// toggled on.
TEST_F (LibrarySidebarTest, LibraryPagesShowTheSidebarAndSharedWidgets)
{
    editor->setPage (EditorPage::Presets);
    for (const char* row : { "Presets", "Sound Banks", "Favorites", "My Presets", "Artist Presets", "Recently Used" })
    {
        ASSERT_NE (button (row), nullptr) << row;
        EXPECT_EQ (ButtonStyle::of (*button (row)).chrome, ButtonChrome::sidebar) << row;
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

// Each var takes ownership of its new DynamicObject. The character values are 40 + 5 × key length,
// so "clean" gets 65 and "brightness" 90.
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

// Saves the playlists to the library file before listing the presets. "Gig set" holds only the
// second preset's id, and "Practice" holds none.
struct LibraryPageTest : public suvel::test::EditorFixture
{
    // An editor over three presets of its own and two stored playlists.
    LibraryPageTest()
    {
        auto* playlist = new juce::DynamicObject();
        playlist->setProperty ("name", "Gig set");
        playlist->setProperty ("ids", juce::Array<juce::var> { "00000000000000000000000000000002" });
        auto* second = new juce::DynamicObject();
        second->setProperty ("name", "Practice");
        second->setProperty ("ids", juce::Array<juce::var>());
        juce::String error;
        // On failure savePlaylists fills error, which is printed with the failed expectation.
        EXPECT_TRUE (savePlaylists (library.getFile(), juce::Array<juce::var> { juce::var (playlist), juce::var (second) }, error))
            << error;

        listOwnPresets (juce::Array<juce::var> {
            makePreset ("00000000000000000000000000000001", "Glass Room", "Clean", 0),
            makePreset ("00000000000000000000000000000002", "Amber Drive", "Drive", 1),
            makePreset ("00000000000000000000000000000003", "Night Lead", "Lead", 2),
        });
    }
};

TEST_F (LibraryPageTest, PresetsPageListsRowsAndPlaylists)
{
    editor->setPage (EditorPage::Presets);
    ASSERT_NE (button ("Gig set"), nullptr);
    // Playlist buttons stack below the sidebar rows in 25-pixel steps (538, then 563), 192 wide
    // from x 18.
    EXPECT_EQ (button ("Gig set")->getBounds(), juce::Rectangle<int> (18, 538, 192, 25));
    EXPECT_EQ (button ("Practice")->getBounds(), juce::Rectangle<int> (18, 563, 192, 25));
    EXPECT_EQ (ButtonStyle::of (*button ("Practice")).chrome, ButtonChrome::sidebar);

    EXPECT_EQ (listedRows(), 3);
    EXPECT_TRUE (button ("All")->getToggleState());

    button ("Gig set")->onClick();
    EXPECT_NE (caption ("Gig set"), nullptr) << "a playlist view is titled by the playlist";
    EXPECT_TRUE (button ("Gig set")->getToggleState());

    // A snapshot is taken only when a folder is set. The editor is resized to 1600 × 900 and
    // ticked first, so the capture shows the settled layout of the Presets view.
    const auto folder = snapshotFolder();
    if (folder.isNotEmpty())
    {
        editor->setSize (1600, 900);
        editor->tick();
        button ("Presets")->onClick();
        writeSnapshot (editor->createComponentSnapshot (editor->getLocalBounds()), folder, "page-6-rows");
    }
}

TEST_F (LibraryPageTest, ChipsViewsAndTextNarrowTheList)
{
    editor->setPage (suvel::EditorPage::Presets);
    EXPECT_EQ (listedRows(), 3);

    // The Drive chip leaves only "Amber Drive". Clicking All clears the chip before the view
    // tests, so later counts are not narrowed by category.
    button ("Drive")->onClick();
    EXPECT_EQ (listedRows(), 1);
    EXPECT_TRUE (button ("Drive")->getToggleState());
    button ("All")->onClick();

    // Favourites are changed through the processor's library, and the Favorites view then lists
    // only that preset.
    ASSERT_TRUE (processor->getLibrary().toggleFavorite ("00000000000000000000000000000003"));
    button ("Favorites")->onClick();
    EXPECT_EQ (listedRows(), 1);
    EXPECT_NE (caption ("Favorites"), nullptr);

    // "Gig set" holds only preset 2, so it too lists one row.
    button ("Gig set")->onClick();
    EXPECT_EQ (listedRows(), 1);
}
} // namespace
