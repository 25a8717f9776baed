// The Settings page and the two library pages (Presets, Tone Prompt), placed after the header
// and the footer.

#include "editor/SuvelEditor.h"

using namespace suvel;

namespace
{
juce::String numberWithoutForcedDecimals (double value)
{
    if (value == std::floor (value) && std::abs (value) < 1.0e15)
        return juce::String ((juce::int64) value);
    return juce::String (value);
}

struct SidebarRow { const char* text; int y; };
const SidebarRow sidebarRows[] = {
    { "Presets", 120 }, { "Sound Banks", 174 }, { "Favorites", 228 },
    { "My Presets", 383 }, { "Artist Presets", 329 }, { "Recently Used", 437 },
};

const char* const categoryChips[] = { "All", "Clean", "Crunch", "Drive", "Lead", "Ambient", "Experimental" };

struct TagChip { const char* caption; const char* tag; };
const TagChip tagChips[] = {
    { "Clean", "clean" }, { "Ambient", "ambient" }, { "Lead", "lead" }, { "Warm", "warm" },
    { "Indie", "indie" }, { "Wide", "wide" }, { "Expressive", "expressive" },
};
} // namespace

void SuvelEditor::buildSettingsPage()
{
    addCaption ("S E T T I N G S", { 96, 132, 780, 52 }, 30.0f);
    addCaption ("Make Suvel feel at home in your studio.", { 97, 186, 980, 32 }, 20.0f);
    addCaption ("Orlavi Suvel 0.2.0", { 96, 794, 1400, 22 }, 12.0f);

    addCaption ("A U D I O", { 100, 269, 540, 34 }, 23.0f);
    addCaption ("Your session's audio connection", { 100, 308, 600, 28 }, 17.0f);
    addCaption ("Sample rate", { 100, 361, 245, 38 }, 18.0f);
    addCaption (numberWithoutForcedDecimals (processor.getSampleRate()) + " Hz", { 362, 361, 340, 38 }, 19.0f);
    addCaption ("Reported latency", { 100, 414, 245, 38 }, 18.0f);
    addCaption (juce::String (processor.getLatencySamples()) + " samples", { 362, 414, 340, 38 }, 19.0f);
    addCaption ("Device setup: host audio preferences.\nStandalone: Options > Audio/MIDI Settings.", { 100, 470, 614, 49 }, 16.0f);

    addCaption ("A P P E A R A N C E", { 848, 269, 620, 34 }, 23.0f);
    addCaption ("Materials and proportions", { 848, 308, 620, 28 }, 17.0f);
    addCaption ("Amplifier finish", { 848, 361, 220, 40 }, 18.0f);
    addParameterControl (ParameterIndex::visualAmpVariant, { 1072, 356, 422, 50 }, true);
    addCaption ("Interface scale", { 848, 431, 220, 40 }, 18.0f);
    addPageButton ("80%", { 1076, 431, 126, 40 }, [this] { onScaleClicked (1280, 720); }, false);
    addPageButton ("100%", { 1218, 431, 126, 40 }, [this] { onScaleClicked (1600, 900); }, false);
    addPageButton ("125%", { 1360, 431, 126, 40 }, [this] { onScaleClicked (2000, 1125); }, false);
    addCaption ("Finishes are recalled with your preset.", { 848, 486, 625, 28 }, 16.0f);

    addCaption ("P R O C E S S I N G", { 100, 573, 540, 34 }, 23.0f);
    addCaption ("Quality", { 100, 631, 240, 40 }, 18.0f);
    addParameterControl (ParameterIndex::engineQuality, { 350, 626, 350, 50 }, true);
    addCaption ("Oversampling", { 100, 692, 240, 40 }, 18.0f);
    addParameterControl (ParameterIndex::engineOversampling, { 350, 687, 350, 50 }, true);

    addCaption ("U P D A T E S", { 848, 573, 640, 34 }, 23.0f);
    addCaption ("Look for a newer build of Orlavi Suvel and install it.", { 848, 628, 636, 34 }, 18.0f);
    addPageButton ("Check for updates", { 848, 689, 350, 44 }, [this] { onUpdatePanelClicked(); }, false);
}

void SuvelEditor::buildLibrarySidebar()
{
    const bool presetsPage = currentPage == EditorPage::Presets;

    for (const auto& row : sidebarRows)
    {
        const juce::String view (row.text);
        addPageButton (view, { 18, row.y, 192, 43 }, [this, view] { onLibraryViewClicked (view); },
                       presetsPage && libraryView == view);
    }

    addCaption ("MY COLLECTION", { 32, 290, 178, 30 }, 13.0f);
    addCaption ("PLAYLISTS", { 32, 500, 145, 30 }, 13.0f);
    addPageButton ("+", { 178, 497, 32, 32 }, [this] { createPlaylist(); }, false);

    if (const auto* lists = processor.playlists.getArray())
        for (int k = 0; k < lists->size(); ++k)
            addPageButton (lists->getReference (k)["name"].toString(), { 18, 538 + 25 * k, 192, 25 },
                           [this, k] { onPlaylistClicked (k); }, libraryView == "playlist:" + juce::String (k));

    if (presetsPage && libraryView == "Artist Presets")
        addPageButton ("Import Preset", { 900, 188, 244, 40 }, [this] { onImportClicked(); }, false);

    for (juce::Component* shared : { (juce::Component*) &searchBox, (juce::Component*) &presetListBox,
                                     (juce::Component*) &statusLabel, (juce::Component*) &loadButton })
    {
        content.addAndMakeVisible (*shared);
        shared->toFront (false);
    }
}

void SuvelEditor::buildPresetsPage()
{
    juce::String title = libraryView;
    if (libraryView.startsWith ("playlist:"))
    {
        const int n = libraryView.fromFirstOccurrenceOf (":", false, false).getIntValue();
        title = processor.playlists[n]["name"].toString();
    }
    addCaption (title, { 256, 122, 460, 58 }, 40.0f);
    addCaption (libraryView == "Artist Presets" ? "Import and collect artist presets." : "Discover a sound. Make it your own.",
                { 258, 185, 610, 38 }, 21.0f);

    searchBox.setBounds (735, 129, 420, 48);
    searchBox.setTextToShowWhenEmpty ("Search presets...", Palette::mutedInk);
    searchBox.setMultiLine (false);
    searchBox.setText (librarySearchText, false);

    addCaption ("NAME", { 304, 294, 265, 28 }, 13.0f);
    addCaption ("TYPE", { 574, 294, 100, 28 }, 13.0f);
    addCaption ("STYLE / TAGS", { 678, 294, 255, 28 }, 13.0f);
    addCaption ("DESIGNER", { 1000, 294, 125, 28 }, 13.0f);

    presetListBox.setBounds (248, 330, 906, 432);
    presetListBox.setRowHeight (36);
    statusLabel.setBounds (260, 766, 885, 30);
    loadButton.setBounds (1190, 756, 370, 40);

    for (int n = 0; n < 7; ++n)
    {
        const juce::String chip (categoryChips[n]);
        addPageButton (chip, { 252 + 129 * n, 242, 120, 37 }, [this, chip] { onCategoryClicked (chip); },
                       categoryFilter == chip);
    }

    applyLibraryFilter();
}

void SuvelEditor::buildTonePromptPage()
{
    addCaption ("Find Your Tone", { 262, 152, 745, 60 }, 44.0f);
    addCaption ("Describe the sound you imagine. Search stays on this device.", { 264, 219, 780, 62 }, 22.0f);

    searchBox.setBounds (264, 313, 780, 208);
    searchBox.setTextToShowWhenEmpty ("Type a description of the tone you want...", Palette::mutedInk);
    searchBox.setMultiLine (true, false);
    searchBox.setReturnKeyStartsNewLine (false);
    searchBox.setText (processor.promptText, false);

    content.addAndMakeVisible (findButton);
    findButton.setBounds (840, 538, 204, 46);
    statusLabel.setBounds (267, 640, 780, 64);
    content.addAndMakeVisible (counterLabel);
    counterLabel.setBounds (267, 540, 140, 36);
    counterLabel.setText (juce::String (searchBox.getText().length()) + " / 500", juce::dontSendNotification);
    content.addAndMakeVisible (collectionBox);
    collectionBox.setBounds (425, 541, 235, 40);

    addPageButton ("Clear", { 683, 541, 137, 40 }, [this] { onClearClicked(); }, false);
    presetListBox.setBounds (1090, 270, 478, 440);
    presetListBox.setRowHeight (88);
    loadButton.setBounds (1110, 733, 433, 45);
    addCaption ("Suggestions", { 1102, 205, 253, 45 }, 27.0f);

    for (int k = 0; k < 7; ++k)
    {
        const juce::String tag (tagChips[k].tag);
        addPageButton (tagChips[k].caption, { 267 + 112 * k, 599, 106, 34 }, [this, tag] { onTagClicked (tag); },
                       selectedTags.contains (tag));
    }

    addPageButton ("Chords that stay clear", { 269, 710, 360, 55 }, [this] {
        onExampleClicked ("I want to hear each note in a chord, with just a little room around the guitar and no delay.");
    }, false);
    addPageButton ("Notes that keep singing", { 660, 710, 382, 55 }, [this] {
        onExampleClicked ("Let the notes sing and hang, with a cloud of sound around the guitar.");
    }, false);
    addPageButton ("Show More", { 1360, 198, 180, 40 }, [this] { onShowMoreClicked(); }, false);

    showSearchResults();
    statusLabel.setText (showingResults ? "Previous search results. Select a preset, then Load."
                                        : "Suggestions update as you type. Select a preset, then Load.",
                         juce::dontSendNotification);
}
