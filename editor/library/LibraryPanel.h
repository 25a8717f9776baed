#pragma once

#include "editor/EditorServices.h"
#include "editor/library/LibraryPage.h"
#include "editor/pages/PageHost.h"
#include "editor/prompt/PromptSearch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace suvel
{

/** What the Presets and Tone Prompt pages share and keep across rebuilds: the library view the
    sidebar selects, the sidebar itself, the text box, the preset list with its rows and selection,
    the status line and Load. It is the list's model, and hands row painting, row clicks and the
    text box's changes to the library page shown. */
class LibraryPanel : public juce::ListBoxModel
{
public:
    LibraryPanel (const EditorServices&, PageHost&, PromptSearch&, const PageImages&);

    /** Hides the shared widgets: every rebuild starts with them out of sight. */
    void hide();

    /** Places the sidebar (view rows, captions, "+", one row per playlist and, when onImportClicked
        is given and the view is "Artist Presets", "Import Preset") and shows the shared widgets again
        above it, for the library page being built. */
    void buildSidebar (PageCanvas&, LibraryPage& shown, std::function<void()> onImportClicked);

    /** The backdrop both library pages draw: the cropped artwork, the fades and the sidebar panel. */
    void paintBackdrop (juce::Graphics&) const;

    /** Lists these rows (positions in the library's preset list) and selects the first. */
    void showRows (std::vector<int> rows);

    /** Lists nothing; the selection goes. */
    void clearRows();

    /** Selects the first row, or none when nothing is listed, and enables Load accordingly. */
    void selectFirstRow();

    const std::vector<int>& getVisibleRows() const noexcept { return visibleRows; }
    int getSelectedRow() const noexcept { return selectedRow; }

    /** The preset list position of the selected row, or -1. */
    int getSelectedPresetIndex() const noexcept;

    /** Loads the selected row's preset and shows the Amp page; the page shown may refuse first. */
    void loadSelectedPreset();

    /** Shows the status line; a change is also told to a screen reader. */
    void setStatusText (const juce::String& text);
    juce::String getStatusText() const { return statusLabel.getText(); }

    juce::TextEditor& getSearchBox() noexcept { return searchBox; }
    juce::ListBox& getPresetListBox() noexcept { return presetListBox; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    juce::TextButton& getLoadButton() noexcept { return loadButton; }

    // The list's model
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    /** A row as a screen reader says it: "name, type, favourite or not favourite, bank". */
    juce::String getNameForRow (int row) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;

    /** The selected view: a sidebar row's text, or "playlist:" followed by a playlist index. It
        outlives every rebuild, as the sidebar, the Presets page and the library commands read it. */
    juce::String libraryView { "Presets" };

private:
    std::array<juce::Component*, 4> sharedWidgets();
    bool loadingOffered() const;
    void onSearchTextChanged();
    void onSearchReturnKey();
    void onLibraryViewClicked (const juce::String& view);
    void onPlaylistClicked (int playlistIndex);
    void onAddPlaylistClicked();
    void onLoadClicked();
    void createPlaylist();
    void onCreatePlaylistResult (const juce::String& name);

    EditorServices services;
    PageHost& host;
    PromptSearch& search;
    const PageImages& images;
    LibraryPage* shownPage = nullptr; // the library page built last, none while another page is shown

    juce::TextEditor searchBox;
    juce::ListBox presetListBox { "Presets", this };
    juce::Label statusLabel;
    juce::TextButton loadButton { "Load Preset" };
    std::vector<int> visibleRows; // positions in the library's preset list
    int selectedRow = -1;

    JUCE_DECLARE_NON_COPYABLE (LibraryPanel)
};

} // namespace suvel
