/*
 * Holds the parts the library pages share and acts as the preset list's model. Each rebuild calls
 * hide, then buildSidebar with the page being built; buildSidebar records that page as shownPage
 * and puts the shared text box, list, status line and Load back on the canvas. The page fills the
 * list through showRows or clearRows. Row painting, row clicks and text-box edits go on to
 * shownPage, while selection, loading and playlist creation are handled here. visibleRows maps
 * list rows to positions in the library's preset list, and selectedRow indexes visibleRows.
 */
#include "editor/library/LibraryPanel.h"

#include "editor/access/PanelFocus.h"
#include "editor/access/ScreenReaderText.h"
#include "editor/library/PresetBrowserModel.h"
#include "editor/look/SuvelLook.h"
#include "editor/pages/EditorPage.h"
#include "editor/pages/PagePainting.h"

namespace suvel
{

namespace
{
struct SidebarRow { const char* text; int y; ButtonIcon icon; };
// Each y is the button's top on the canvas. Buttons are made in this array's order, and
// setReadingOrder walks page widgets in the order they were made.
const SidebarRow sidebarRows[] = {
    { "Presets", 120, ButtonIcon::allPresets }, { "Sound Banks", 174, ButtonIcon::soundBanks },
    { "Favorites", 228, ButtonIcon::favorites }, { "My Presets", 383, ButtonIcon::myPresets },
    { "Artist Presets", 329, ButtonIcon::artistPresets }, { "Recently Used", 437, ButtonIcon::recentlyUsed },
};

/** The playlists' dots, in turn down the list. */
const juce::uint32 playlistColours[] = { 0xffd95045, 0xffbd6823, 0xffdda72c, 0xff547da7 };
} // namespace

LibraryPanel::LibraryPanel (const EditorServices& p, PageHost& h, PromptSearch& s, const PageImages& i)
    : services (p), host (h), search (s), images (i)
{
    searchBox.setFont (uiFont (20.0f));
    searchBox.setTextToShowWhenEmpty ("Describe tone, playing style, and effects...", Palette::mutedInk);
    searchBox.onTextChange = [this] { onSearchTextChanged(); };
    searchBox.onReturnKey = [this] { onSearchReturnKey(); };
    // The box keeps Escape from its parents: pass it on to the window's own keys.
    searchBox.onEscapeKey = [this] { host.getWindow().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); };

    presetListBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    presetListBox.setRowHeight (44);
    presetListBox.setOutlineThickness (0);

    statusLabel.setColour (juce::Label::textColourId, Palette::mutedInk);
    statusLabel.setFont (uiFont (16.0f));

    loadButton.onClick = [this] { onLoadClicked(); };

    // titleFromNames turns the text box's name into its spoken title when it has none; the list
    // gets its title directly.
    searchBox.setName ("Tone description");
    presetListBox.setTitle ("Preset list");
    statusLabel.setName ("Status");
    searchBox.setTooltip ("Up to 500 characters. Enter to search.");
}

//==============================================================================
std::array<juce::Component*, 4> LibraryPanel::sharedWidgets()
{
    return { &searchBox, &presetListBox, &statusLabel, &loadButton };
}

void LibraryPanel::hide()
{
    // With shownPage cleared, the list stops passing painting, clicks and text-box edits to a page
    // until buildSidebar sets it again.
    shownPage = nullptr;
    for (auto* shared : sharedWidgets())
        shared->setVisible (false);
    searchBox.setIndents (16, 12);
}

void LibraryPanel::buildSidebar (PageCanvas& canvas, LibraryPage& shown, std::function<void()> onImportClicked)
{
    shownPage = &shown;
    // Sidebar rows are highlighted only on the Presets page, and only the row whose text equals
    // libraryView.
    const bool presetsPage = canvas.getPage() == EditorPage::Presets;

    for (const auto& row : sidebarRows)
    {
        const juce::String view (row.text);
        // view lives for one pass of the loop only, so the lambda keeps its own copy.
        auto* rowButton = canvas.addPageButton (view, { 18, row.y, 192, 43 }, [this, view] { onLibraryViewClicked (view); },
                                                presetsPage && libraryView == view, { ButtonChrome::sidebar, row.icon });
        if (view == "Presets")
            rowButton->setTitle ("All presets"); // "Presets" is the footer's button to this page
    }

    canvas.addCaption ("MY COLLECTION", { 32, 290, 178, 30 }, 13.0f);
    canvas.addCaption ("PLAYLISTS", { 32, 500, 145, 30 }, 13.0f);
    canvas.addPageButton ("+", { 178, 497, 32, 32 }, [this] { onAddPlaylistClicked(); }, false)->setTitle ("New playlist");

    const auto playlists = services.library.getPlaylists();

    // A playlists value that is not an array gives no rows. Row k sits at y 538 + 25k and takes
    // colour k modulo 4, so the fifth playlist (k = 4) reuses the first dot colour.
    if (const auto* lists = playlists.getArray())
        for (int k = 0; k < lists->size(); ++k)
            canvas.addPageButton (lists->getReference (k)["name"].toString(), { 18, 538 + 25 * k, 192, 25 },
                                  [this, k] { onPlaylistClicked (k); }, libraryView == playlistView (k),
                                  { ButtonChrome::sidebar, ButtonIcon::playlistDot, false,
                                    juce::Colour (playlistColours[k % (int) std::size (playlistColours)]) });

    // Import Preset is added only when a handler is given and Artist Presets is the selected view;
    // the handler is moved into the button.
    if (onImportClicked != nullptr && libraryView == "Artist Presets")
        canvas.addPageButton ("Import Preset", { 900, 188, 244, 40 }, std::move (onImportClicked), false);

    // The shared widgets are re-added on every build and raised with toFront (false), so they sit
    // above the sidebar buttons just made without taking keyboard focus.
    for (auto* shared : sharedWidgets())
    {
        canvas.getContent().addAndMakeVisible (*shared);
        shared->toFront (false);
    }
}

void LibraryPanel::paintBackdrop (juce::Graphics& g) const
{
    drawPageImage (g, images, 0, { 660, 92, 516, 550 }, { 0, 100, 355, 380 });

    fillVerticalGradient (g, Palette::background.withAlpha (0.18f), 92.0f, Palette::background, 320.0f, { 224.0f, 92.0f, 1376.0f, 716.0f });
    fillHorizontalGradient (g, Palette::background, 660.0f, Palette::background.withAlpha (0.0f), 950.0f, 160.0f, { 224.0f, 92.0f, 1376.0f, 235.0f });
    fillHorizontalGradient (g, Palette::background.withAlpha (0.0f), 1040.0f, Palette::background, 1176.0f, 160.0f, { 1040.0f, 92.0f, 136.0f, 235.0f });

    g.setColour (Palette::surface.withAlpha (0.98f));
    g.fillRect (0, 92, 224, 716);
    drawPageImage (g, images, 8, { 0, 665, 224, 149 }, { 0, 716, 230, 153 });
    fillVerticalGradient (g, Palette::surface, 650.0f, Palette::surface.withAlpha (0.08f), 802.0f, { 0.0f, 650.0f, 224.0f, 164.0f });

    g.setColour (Palette::border.withAlpha (0.45f));
    g.drawVerticalLine (223, 92.0f, 808.0f);
    g.drawHorizontalLine (282, 26.0f, 204.0f);
    g.drawHorizontalLine (488, 26.0f, 204.0f);
}

//==============================================================================
void LibraryPanel::showRows (std::vector<int> rows)
{
    // The new rows replace any earlier listing, and the selection goes back to the first row.
    visibleRows = std::move (rows);
    selectFirstRow();
}

void LibraryPanel::clearRows()
{
    visibleRows.clear();
    selectedRow = -1;
    presetListBox.updateContent();
}

void LibraryPanel::selectFirstRow()
{
    // updateContent comes first so the list box knows the new row count before a row is selected
    // in it.
    presetListBox.updateContent();
    selectedRow = visibleRows.empty() ? -1 : 0;
    // selectRow scrolls the row into view and deselects the others. It can call back into
    // selectedRowsChanged, which sets the same selectedRow and Load state.
    if (selectedRow >= 0)
        presetListBox.selectRow (selectedRow, false, true);
    else
        presetListBox.deselectAllRows();
    loadButton.setEnabled (selectedRow >= 0 && loadingOffered());
    host.getWindow().repaint();
}

int LibraryPanel::getSelectedPresetIndex() const noexcept
{
    // Gives -1 whenever selectedRow is -1 or past the current rows, for example after clearRows.
    return isListedRow (selectedRow, visibleRows) ? visibleRows[(size_t) selectedRow] : -1;
}

bool LibraryPanel::loadingOffered() const
{
    return shownPage == nullptr || shownPage->offersLoading();
}

void LibraryPanel::loadSelectedPreset()
{
    // The page's veto comes first; if it refuses, neither the preset nor the page changes.
    if (shownPage != nullptr && ! shownPage->mayLoadSelectedRow())
        return;

    // A failed load shows nothing.
    if (isListedRow (selectedRow, visibleRows) && services.sound.applyPreset (visibleRows[(size_t) selectedRow]))
        host.setPage (EditorPage::Amp);
}

//==============================================================================
juce::String LibraryPanel::getNameForRow (int row)
{
    // Rows out of range read as empty. A favourite named Warm in category Clean with no bank is
    // spoken as "Warm, Clean, favourite", with the empty bank dropped; the favourite part is never
    // empty.
    if (! isListedRow (row, visibleRows))
        return {};

    const auto preset = services.library.getPreset (visibleRows[(size_t) row]);
    const bool favorite = isFavorite (services.library.getFavorites(), preset["id"].toString());
    juce::StringArray parts { preset["name"].toString(), preset["category"].toString(), favorite ? "favourite" : "not favourite",
                              preset["bank"].toString() };
    parts.removeEmptyStrings();
    return parts.joinIntoString (", ");
}

void LibraryPanel::setStatusText (const juce::String& text)
{
    // Unchanged text returns early, so a screen reader is not told of a change that did not
    // happen.
    if (text == statusLabel.getText())
        return;

    statusLabel.setText (text, juce::dontSendNotification);
    announceChange (statusLabel);
}

int LibraryPanel::getNumRows()
{
    return (int) visibleRows.size();
}

void LibraryPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (shownPage != nullptr && isListedRow (row, visibleRows))
        shownPage->paintRow (row, services.library.getPreset (visibleRows[(size_t) row]), g, width, height, selected);
}

void LibraryPanel::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    if (shownPage != nullptr)
        shownPage->rowClicked (row, event);
}

void LibraryPanel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // Double-click and Return load the row the list passes in, not whatever selectedRow held
    // before.
    selectedRow = row;
    loadSelectedPreset();
}

void LibraryPanel::returnKeyPressed (int row)
{
    selectedRow = row;
    loadSelectedPreset();
}

void LibraryPanel::selectedRowsChanged (int row)
{
    selectedRow = row;
    // The list passes -1 when the selection is cleared; -1 is not a listed row, so Load is
    // disabled.
    loadButton.setEnabled (isListedRow (row, visibleRows) && loadingOffered());
    host.getWindow().repaint(); // the Presets page's details follow the selection
}

//==============================================================================
void LibraryPanel::onSearchTextChanged()
{
    search.invalidate();
    if (shownPage != nullptr)
        shownPage->searchTextChanged();
}

void LibraryPanel::onSearchReturnKey()
{
    if (shownPage != nullptr)
        shownPage->searchReturnKey();
}

void LibraryPanel::onLoadClicked()
{
    loadSelectedPreset();
}

void LibraryPanel::onLibraryViewClicked (const juce::String& view)
{
    // Choosing a view always switches to the Presets page, which reads libraryView when it is
    // built.
    libraryView = view;
    host.setPage (EditorPage::Presets);
}

void LibraryPanel::onPlaylistClicked (int playlistIndex)
{
    libraryView = playlistView (playlistIndex);
    host.setPage (EditorPage::Presets);
}

void LibraryPanel::onAddPlaylistClicked()
{
    createPlaylist();
}

void LibraryPanel::createPlaylist()
{
    if (! canAddPlaylist (services.library.getPlaylists()))
    {
        host.showMessageBox (juce::MessageBoxIconType::InfoIcon, "Playlists", "You can keep up to 8 playlists.");
        return;
    }

    // The window is created on the heap and handed to the modal manager with deleteWhenDismissed
    // set to true, so it is deleted once dismissed and not owned here.
    auto* window = new juce::AlertWindow ("New playlist", "Give this collection a name.", juce::MessageBoxIconType::NoIcon);
    window->setLookAndFeel (&host.getWindow().getLookAndFeel());
    window->addTextEditor ("name", {}, "Playlist name", false);
    window->getTextEditor ("name")->setTitle ("Playlist name");
    // Create returns 1 and also answers Return; Cancel returns 0 and also answers Escape. Only 1
    // makes a playlist.
    window->addButton ("Create", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    window->enterModalState (true, juce::ModalCallbackFunction::create (
        [editor = juce::Component::SafePointer<juce::Component> (&host.getWindow()), this, window, giveBack = focusReturner()] (int result)
        {
            // giveBack runs on every result, before the name is used. The SafePointer check skips
            // creation if the editor window has been deleted in the meantime.
            giveBack();
            if (editor != nullptr && result == 1)
                onCreatePlaylistResult (window->getTextEditorContents ("name"));
        }), true);
}

void LibraryPanel::onCreatePlaylistResult (const juce::String& name)
{
    auto& presets = services.library;

    if (presets.addPlaylist (name))
    {
        // The view moves to the last playlist index, on the assumption that addPlaylist appended
        // the new playlist at the end.
        libraryView = playlistView (presets.getPlaylists().size() - 1);
        host.setPage (EditorPage::Presets);
    }
    else
    {
        host.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Playlist", presets.getStatusMessage());
    }
}

} // namespace suvel
