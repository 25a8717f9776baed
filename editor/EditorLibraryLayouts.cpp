// The two library pages (Presets, Tone Prompt), placed after the header and the footer.

#include "editor/SuvelEditor.h"

using namespace suvel;

namespace
{
// Pairs a sidebar caption with its y position on the canvas. The rest of the file lays out the
// Presets and Tone Prompt pages on a PageCanvas: a sidebar of views and playlists, then
// page-specific captions, chips and buttons. It also places the editor's shared search box, preset
// list, status label and Load button with per-page bounds and settings. Both page builders finish
// by filling the list, through applyLibraryFilter on Presets and showSearchResults on Tone Prompt.
struct SidebarRow { const char* text; int y; };
// The caption is also the view name passed to onLibraryViewClicked and compared with libraryView,
// so "Favorites" and "Artist Presets" must match the strings tested elsewhere.
const SidebarRow sidebarRows[] = {
    { "Presets", 120 }, { "Sound Banks", 174 }, { "Favorites", 228 },
    { "My Presets", 383 }, { "Artist Presets", 329 }, { "Recently Used", 437 },
};

// Seven chips, matching the loop count in buildPresetsPage; the caption is also the category
// filter value.
const char* const categoryChips[] = { "All", "Clean", "Crunch", "Drive", "Lead", "Ambient", "Experimental" };

// The caption is shown on the button, while tag is what onTagClicked receives and selectedTags is
// checked for.
struct TagChip { const char* caption; const char* tag; };
const TagChip tagChips[] = {
    { "Clean", "clean" }, { "Ambient", "ambient" }, { "Lead", "lead" }, { "Warm", "warm" },
    { "Indie", "indie" }, { "Wide", "wide" }, { "Expressive", "expressive" },
};
} // namespace

void SuvelEditor::buildLibrarySidebar (PageCanvas& canvas)
{
    const bool presetsPage = currentPage == EditorPage::Presets;

    for (const auto& row : sidebarRows)
    {
        const juce::String view (row.text);
        // A view button is lit only on the Presets page and only when it is the current view.
        canvas.addPageButton (view, { 18, row.y, 192, 43 }, [this, view] { onLibraryViewClicked (view); },
                       presetsPage && libraryView == view);
    }

    canvas.addCaption ("MY COLLECTION", { 32, 290, 178, 30 }, 13.0f);
    canvas.addCaption ("PLAYLISTS", { 32, 500, 145, 30 }, 13.0f);
    canvas.addPageButton ("+", { 178, 497, 32, 32 }, [this] { createPlaylist(); }, false);

    // Playlist k sits 25 px below playlist k - 1, starting at y 538, and opens the view
    // "playlist:k".
    if (const auto* lists = processor.playlists.getArray())
        for (int k = 0; k < lists->size(); ++k)
            canvas.addPageButton (lists->getReference (k)["name"].toString(), { 18, 538 + 25 * k, 192, 25 },
                           [this, k] { onPlaylistClicked (k); }, libraryView == "playlist:" + juce::String (k));

    // Import is offered only in the Artist Presets view.
    if (presetsPage && libraryView == "Artist Presets")
        canvas.addPageButton ("Import Preset", { 900, 188, 244, 40 }, [this] { onImportClicked(); }, false);

    // These four widgets are editor members shared by both pages. They are re-added to each new
    // content and brought to the front without taking focus, so they sit above the canvas widgets.
    for (juce::Component* shared : { (juce::Component*) &searchBox, (juce::Component*) &presetListBox,
                                     (juce::Component*) &statusLabel, (juce::Component*) &loadButton })
    {
        canvas.getContent().addAndMakeVisible (*shared);
        shared->toFront (false);
    }
}

void SuvelEditor::buildPresetsPage (PageCanvas& canvas)
{
    juce::String title = libraryView;
    if (libraryView.startsWith ("playlist:"))
    {
        // The playlist index is parsed from the text after the colon of "playlist:k".
        const int n = libraryView.fromFirstOccurrenceOf (":", false, false).getIntValue();
        title = processor.playlists[n]["name"].toString();
    }
    canvas.addCaption (title, { 256, 122, 460, 58 }, 40.0f);
    canvas.addCaption (libraryView == "Artist Presets" ? "Import and collect artist presets." : "Discover a sound. Make it your own.",
                { 258, 185, 610, 38 }, 21.0f);

    searchBox.setBounds (735, 129, 420, 48);
    searchBox.setTextToShowWhenEmpty ("Search presets...", Palette::mutedInk);
    searchBox.setMultiLine (false);
    // Setting the text without a change message keeps the rebuild from triggering
    // onSearchTextChanged.
    searchBox.setText (librarySearchText, false);

    canvas.addCaption ("NAME", { 304, 294, 265, 28 }, 13.0f);
    canvas.addCaption ("TYPE", { 574, 294, 100, 28 }, 13.0f);
    canvas.addCaption ("STYLE / TAGS", { 678, 294, 255, 28 }, 13.0f);
    canvas.addCaption ("DESIGNER", { 1000, 294, 125, 28 }, 13.0f);

    presetListBox.setBounds (248, 330, 906, 432);
    // Presets rows are 36 px high; Tone Prompt sets 88 for its result rows.
    presetListBox.setRowHeight (36);
    statusLabel.setBounds (260, 766, 885, 30);
    loadButton.setBounds (1190, 756, 370, 40);

    // Chips are 129 px apart: chip 6, "Experimental", spans 1026 to 1146.
    for (int n = 0; n < 7; ++n)
    {
        const juce::String chip (categoryChips[n]);
        canvas.addPageButton (chip, { 252 + 129 * n, 242, 120, 37 }, [this, chip] { onCategoryClicked (chip); },
                       categoryFilter == chip);
    }

    // The rows are filtered after the list has its bounds and row height.
    applyLibraryFilter();
}

void SuvelEditor::buildTonePromptPage (PageCanvas& canvas)
{
    canvas.addCaption ("Find Your Tone", { 262, 152, 745, 60 }, 44.0f);
    canvas.addCaption ("Describe the sound you imagine. Search stays on this device.", { 264, 219, 780, 62 }, 22.0f);

    searchBox.setBounds (264, 313, 780, 208);
    searchBox.setTextToShowWhenEmpty ("Type a description of the tone you want...", Palette::mutedInk);
    // Multi-line without word wrapping, and Return does not add a line.
    searchBox.setMultiLine (true, false);
    searchBox.setReturnKeyStartsNewLine (false);
    searchBox.setText (processor.promptText, false);

    canvas.getContent().addAndMakeVisible (findButton);
    findButton.setBounds (840, 538, 204, 46);
    statusLabel.setBounds (267, 640, 780, 64);
    canvas.getContent().addAndMakeVisible (counterLabel);
    counterLabel.setBounds (267, 540, 140, 36);
    // The counter shows the current text length against 500.
    counterLabel.setText (juce::String (searchBox.getText().length()) + " / 500", juce::dontSendNotification);
    canvas.getContent().addAndMakeVisible (collectionBox);
    collectionBox.setBounds (425, 541, 235, 40);

    canvas.addPageButton ("Clear", { 683, 541, 137, 40 }, [this] { onClearClicked(); }, false);
    presetListBox.setBounds (1090, 270, 478, 440);
    presetListBox.setRowHeight (88);
    loadButton.setBounds (1110, 733, 433, 45);
    canvas.addCaption ("Suggestions", { 1102, 205, 253, 45 }, 27.0f);

    for (int k = 0; k < 7; ++k)
    {
        const juce::String tag (tagChips[k].tag);
        // Tag chip k is at 267 + 112k and is lit when its tag is in selectedTags.
        canvas.addPageButton (tagChips[k].caption, { 267 + 112 * k, 599, 106, 34 }, [this, tag] { onTagClicked (tag); },
                       selectedTags.contains (tag));
    }

    // Each example button hands onExampleClicked a complete prompt sentence.
    canvas.addPageButton ("Chords that stay clear", { 269, 710, 360, 55 }, [this] {
        onExampleClicked ("I want to hear each note in a chord, with just a little room around the guitar and no delay.");
    }, false);
    canvas.addPageButton ("Notes that keep singing", { 660, 710, 382, 55 }, [this] {
        onExampleClicked ("Let the notes sing and hang, with a cloud of sound around the guitar.");
    }, false);
    canvas.addPageButton ("Show More", { 1360, 198, 180, 40 }, [this] { onShowMoreClicked(); }, false);

    // The status text is chosen after showSearchResults, because it depends on showingResults.
    showSearchResults();
    statusLabel.setText (showingResults ? "Previous search results. Select a preset, then Load."
                                        : "Suggestions update as you type. Select a preset, then Load.",
                         juce::dontSendNotification);
}
