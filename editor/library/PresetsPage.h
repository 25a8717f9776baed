#pragma once

#include "editor/library/LibraryPage.h"
#include "editor/library/LibraryPanel.h"
#include "editor/library/PresetFiles.h"
#include "editor/pages/PageHost.h"

namespace suvel
{

/** The Presets page: the library view chosen in the sidebar, narrowed by a category chip and the
    typed filter, listed by name, with the selected preset's details beside the list. A click on a
    row's heart toggles the favourite; a click on its right end, or a right click, opens its
    playlist menu. */
class PresetsPage : public LibraryPage
{
public:
    PresetsPage (const EditorServices&, PageHost&, LibraryPanel&, PresetFiles&, const PageImages&);

    void build (PageCanvas&) override;
    void paint (juce::Graphics&) override;
    void paintRow (int row, const juce::var& preset, juce::Graphics&, int width, int height, bool selected) override;
    void rowClicked (int row, const juce::MouseEvent&) override;

    /** Opens the playlist menu for the selected row, beside it (the keyboard's way to the menu a
        right click opens); nothing without a selection. */
    void showPlaylistMenuForSelection();
    void searchTextChanged() override;

    /** Lists the view's presets that pass the chip and the text (not trimmed), sorted by name,
        writes the status line and selects the first row. */
    void applyLibraryFilter();

private:
    void onCategoryClicked (const juce::String& category);
    void onImportClicked();
    void showPlaylistMenu (const juce::String& presetId, juce::Rectangle<int> screenArea);
    void onPlaylistMenuResult (int result, const juce::String& presetId);

    EditorServices services;
    PageHost& host;
    LibraryPanel& library;
    PresetFiles& presetFiles;
    const PageImages& images;

    juce::String categoryFilter { "All" };
    juce::String librarySearchText; // the box shows it again whenever the page is built
};

} // namespace suvel
