/*
 * Builds, filters and paints the Presets page on top of the shared LibraryPanel, and handles its
 * row clicks, category chips, import and playlist menu. The page itself keeps only the category
 * and the typed text; the view, list box, rows and selection live in the panel. Every change ends
 * in applyLibraryFilter, which recomputes the rows from one library snapshot through
 * buildLibraryListing. Chip clicks go through a page rebuild whose build calls it last.
 */
#include "editor/library/PresetsPage.h"

#include "editor/access/PanelFocus.h"
#include "editor/library/PresetBrowserModel.h"
#include "editor/library/PresetDetailsPainter.h"
#include "editor/library/PresetRowPainter.h"
#include "editor/look/SuvelLook.h"
#include "editor/pages/EditorPage.h"

namespace suvel
{

PresetsPage::PresetsPage (const EditorServices& p, PageHost& h, LibraryPanel& l, PresetFiles& f, const PageImages& i)
    : services (p), host (h), library (l), presetFiles (f), images (i)
{
}

void PresetsPage::build (PageCanvas& canvas)
{
    library.buildSidebar (canvas, *this, [this] { onImportClicked(); });

    const auto& view = library.libraryView;
    const auto heading = libraryViewTitle (view, services.library.getPlaylists());
    // The heading repeats a sidebar row's or the footer's words: it is read as what the list shows.
    canvas.addCaption (heading, { 256, 122, 460, 58 }, 40.0f)->setTitle ("Showing " + heading);
    canvas.addCaption (view == "Artist Presets" ? "Import and collect artist presets." : "Discover a sound. Make it your own.",
                       { 258, 185, 610, 38 }, 21.0f);

    auto& searchBox = library.getSearchBox();
    searchBox.setBounds (735, 129, 420, 48);
    searchBox.setTextToShowWhenEmpty ("Search presets...", Palette::mutedInk);
    searchBox.setMultiLine (false);
    // The remembered text is restored without a change notification, so building does not trigger
    // searchTextChanged and filter twice.
    searchBox.setText (librarySearchText, false);

    canvas.addCaption ("NAME", { 304, 294, 265, 28 }, 13.0f);
    canvas.addCaption ("TYPE", { 574, 294, 100, 28 }, 13.0f);
    canvas.addCaption ("STYLE / TAGS", { 678, 294, 255, 28 }, 13.0f);
    canvas.addCaption ("DESIGNER", { 1000, 294, 125, 28 }, 13.0f);

    library.getPresetListBox().setBounds (248, 330, 906, 432);
    library.getPresetListBox().setRowHeight (36);
    library.getStatusLabel().setBounds (260, 766, 885, 30);
    library.getLoadButton().setBounds (1190, 756, 370, 40);

    for (int n = 0; n < presetCategories.size(); ++n)
    {
        const auto chip = presetCategories[n];
        // Chips step 129 pixels from x 252, so the seventh chip (n = 6) spans 1026 to 1146. The
        // chip equal to categoryFilter is drawn as on.
        canvas.addPageButton (chip, { 252 + 129 * n, 242, 120, 37 }, [this, chip] { onCategoryClicked (chip); },
                              categoryFilter == chip);
    }

    // This runs last, once the search box holds its text, because the listing reads the filter
    // straight from the box.
    applyLibraryFilter();
}

void PresetsPage::applyLibraryFilter()
{
    const auto snapshot = services.library.getContents();
    const LibraryContents contents { snapshot.presets, snapshot.current.index, snapshot.favorites, snapshot.playlists };
    // One snapshot keeps presets, favourites and playlists consistent for this listing. The box's
    // text is passed untrimmed.
    auto listing = buildLibraryListing (contents, { library.libraryView, categoryFilter, library.getSearchBox().getText() });
    library.setStatusText (listing.statusText);
    library.showRows (std::move (listing.rows));
}

void PresetsPage::paint (juce::Graphics& g)
{
    library.paintBackdrop (g);

    if (library.getVisibleRows().empty())
        paintEmptyLibrary (g, library.libraryView == "Artist Presets");

    if (const int index = library.getSelectedPresetIndex(); index >= 0)
        paintPresetDetails (g, services.library.getPreset (index), images);
}

void PresetsPage::paintRow (int, const juce::var& preset, juce::Graphics& g, int width, int height, bool selected)
{
    // The row index is unused; the heart's state is looked up by the preset's id on every paint.
    paintPresetRow (g, preset, isFavorite (services.library.getFavorites(), preset["id"].toString()), selected, width, height);
}

//==============================================================================
void PresetsPage::searchTextChanged()
{
    librarySearchText = library.getSearchBox().getText();
    applyLibraryFilter();
}

void PresetsPage::onCategoryClicked (const juce::String& category)
{
    categoryFilter = category;
    // A full rebuild redraws the chips with the new one on, then re-filters through build.
    host.rebuildPage();
}

void PresetsPage::onImportClicked()
{
    presetFiles.importPreset ([this]
    {
        // Show what came in: the Artist Presets, unfiltered.
        library.libraryView = "Artist Presets";
        // These are the values build reads, so a build after the page switch lists every Artist
        // Preset with an empty search box.
        categoryFilter = "All";
        librarySearchText.clear();
        host.setPage (EditorPage::Presets);
    });
}

void PresetsPage::rowClicked (int row, const juce::MouseEvent& event)
{
    const auto& rows = library.getVisibleRows();
    // Clicks below the last row, or with no row, are ignored.
    if (! isListedRow (row, rows))
        return;

    const auto id = services.library.getPreset (rows[(size_t) row])["id"].toString();
    const auto click = describeRowClick (event.x, library.getPresetListBox().getWidth(), event.mods.isRightButtonDown());

    if (click == RowClick::toggleFavorite)
    {
        if (auto& presets = services.library; ! presets.toggleFavorite (id))
            host.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Favorites", presets.getStatusMessage());
        // Outside Favorites the row stays, so a repaint is enough to redraw its heart. In
        // Favorites, an unfavourited preset has to leave the list.
        if (library.libraryView == "Favorites")
            applyLibraryFilter();
        library.getPresetListBox().repaint();
    }
    else if (click == RowClick::openPlaylistMenu)
    {
        const auto mouse = event.getScreenPosition();
        // A 16-pixel square centred on the pointer anchors the menu at the click.
        showPlaylistMenu (id, { mouse.x - 8, mouse.y - 8, 16, 16 });
    }
}

void PresetsPage::showPlaylistMenuForSelection()
{
    const int row = library.getSelectedRow();
    const auto& rows = library.getVisibleRows();
    if (! isListedRow (row, rows))
        return;

    auto& list = library.getPresetListBox();
    auto area = list.getRowPosition (row, true);
    // When the row gives no area, a strip one row high at the top of the list places the menu.
    if (area.isEmpty())
        area = list.getLocalBounds().withHeight (list.getRowHeight());
    showPlaylistMenu (services.library.getPreset (rows[(size_t) row])["id"].toString(), list.localAreaToGlobal (area));
}

void PresetsPage::showPlaylistMenu (const juce::String& id, juce::Rectangle<int> screenArea)
{
    auto& window = host.getWindow();
    juce::PopupMenu menu;
    menu.setLookAndFeel (&window.getLookAndFeel()); // the menu window is made before it has a parent to inherit from
    menu.addSectionHeader ("Add to playlist");
    for (const auto& item : playlistMenuItems (services.library.getPlaylists(), id))
        menu.addItem (item.itemId, item.name, true, item.ticked);

    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withMinimumWidth (180)
                            .withTargetComponent (&library.getPresetListBox())
                            .withTargetScreenArea (screenArea)
                            .withParentComponent (&window),
                        [editor = juce::Component::SafePointer<juce::Component> (&window), this, id, giveBack = focusReturner()] (int result)
    {
        if (editor == nullptr)
            return;
        // Nothing runs if the editor window has gone; otherwise focus is handed back before the
        // result is handled.
        giveBack();
        onPlaylistMenuResult (result, id);
    });
}

void PresetsPage::onPlaylistMenuResult (int result, const juce::String& id)
{
    if (result <= 0)
        return;
    if (auto& presets = services.library; ! presets.togglePlaylistEntry (result - 1, id))
        host.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Playlist", presets.getStatusMessage());
    // The list is recomputed only in a playlist view, whose rows a membership change can alter.
    if (library.libraryView.startsWith ("playlist:"))
        applyLibraryFilter();
}

} // namespace suvel
