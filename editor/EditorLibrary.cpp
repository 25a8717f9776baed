// The preset list of the Presets and Tone Prompt pages: rows, selection, clicks, loading and playlists.

#include "editor/SuvelEditor.h"

#include "editor/library/PresetBrowserModel.h"
#include "editor/library/PresetRowPainter.h"

using namespace suvel;

namespace
{
// Returns the preset at a list index, or a shared empty var when the list is absent or the index
// is out of range, so callers read empty fields instead of failing. The rest of the file drives
// the list box on the Presets and Tone Prompt pages. applyLibraryFilter turns the processor's
// presets, favorites and playlists into visibleRows, which are indices into presetList. The list
// box callbacks map a row through visibleRows, and loading a preset goes through
// loadSelectedPreset, which switches to the Amp page on success.
const juce::var& presetAt (const SuvelProcessor& processor, int index)
{
    static const juce::var none;
    const auto* list = processor.presetList.getArray();
    return list != nullptr && juce::isPositiveAndBelow (index, list->size()) ? list->getReference (index) : none;
}
} // namespace

//==============================================================================
void SuvelEditor::applyLibraryFilter()
{
    const LibraryContents contents { processor.presetList, processor.presetIndex.load(), processor.favorites, processor.playlists };
    // The listing uses the current view, the category and the search box text, and returns both
    // the rows and a status line.
    auto listing = buildLibraryListing (contents, { libraryView, categoryFilter, searchBox.getText() });
    visibleRows = std::move (listing.rows);
    statusLabel.setText (listing.statusText, juce::dontSendNotification);
    // Every new filter result resets the selection to the first row.
    selectFirstRow();
}

void SuvelEditor::selectFirstRow()
{
    // updateContent comes first so the list box knows the new row count before a row is selected.
    presetListBox.updateContent();
    selectedRow = visibleRows.empty() ? -1 : 0;
    if (selectedRow >= 0)
        presetListBox.selectRow (selectedRow, false, true);
    else
        presetListBox.deselectAllRows();
    // On Tone Prompt, Load stays disabled until results are showing.
    loadButton.setEnabled (selectedRow >= 0 && ! (currentPage == EditorPage::TonePrompt && ! showingResults));
    repaint();
}

//==============================================================================
int SuvelEditor::getNumRows()
{
    return (int) visibleRows.size();
}

void SuvelEditor::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (! juce::isPositiveAndBelow (row, (int) visibleRows.size()))
        return;

    const auto& preset = presetAt (processor, visibleRows[(size_t) row]);

    // The Presets page uses the shared row painter; Tone Prompt rows are taller and drawn here
    // with a thumbnail and chips.
    if (currentPage != EditorPage::TonePrompt)
    {
        paintPresetRow (g, preset, isFavorite (processor.favorites, preset["id"].toString()), selected, width, height);
        return;
    }

    if (selected)
    {
        g.setColour (menuHighlight);
        g.fillRoundedRectangle (4.0f, 2.0f, (float) width - 8.0f, (float) height - 4.0f, 8.0f);
    }
    paintResultRow (row, g, width, preset);
    paintLibraryRowRule (g, width, height);
}

void SuvelEditor::paintResultRow (int row, juce::Graphics& g, int width, const juce::var& preset)
{
    g.setColour (Palette::ink);
    g.setFont (uiFont (20.0f));
    g.drawText (preset["name"].toString(), 102, 2, width - 122, 32, juce::Justification::centredLeft, true);

    // visualVariant is clamped to 0 to 2, so the thumbnail comes from pageImages slot 1 to 3. The
    // crop at (955, 250), 330 by 320 px, is shrunk into a 72 by 68 rounded clip.
    const int variant = juce::jlimit (0, 2, (int) preset["visualVariant"]);
    if (const auto& image = pageImages[(size_t) (1 + variant)]; image.isValid())
    {
        juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addRoundedRectangle (14.0f, 9.0f, 72.0f, 68.0f, 7.0f);
        g.reduceClipRegion (clip);
        g.drawImage (image, 14, 9, 72, 68, 955, 250, 330, 320);
    }

    // The category comes first. A tag is added only if not already present, ignoring case, and if
    // it has no '/'. Category "Clean" with tags "clean", "warm" and "a/b" gives the chips Clean
    // and warm.
    juce::StringArray chips { preset["category"].toString() };
    if (const auto* tagList = preset["tags"].getArray())
        for (const auto& tag : *tagList)
            if (! chips.contains (tag.toString(), true) && ! tag.toString().containsChar ('/'))
                chips.add (tag.toString());

    const auto chipFont = sansFont (14.95f);
    g.setFont (chipFont);
    int x = 102;
    // At most three chips are drawn. Each is its text width plus 32, at least 72: a 50 px word
    // gives 82. Drawing stops at the first chip that would pass width - 14.
    for (int i = 0; i < juce::jmin (3, chips.size()); ++i)
    {
        const int cw = juce::jmax ((int) chipFont.getStringWidthFloat (chips[i]) + 32, 72);
        if (x + cw > width - 14)
            break;
        g.setColour (Palette::border.withAlpha (0.24f));
        g.fillRoundedRectangle ((float) x, 37.0f, (float) cw, 21.0f, 10.0f);
        g.setColour (Palette::mutedInk);
        g.drawText (chips[i], x + 6, 37, cw - 12, 21, juce::Justification::centred, true);
        x += cw + 6;
    }

    paintMatchReasons (row, g, width);
}

//==============================================================================
void SuvelEditor::selectedRowsChanged (int row)
{
    selectedRow = row;
    // This is the same Load rule as in selectFirstRow, applied to the clicked row.
    loadButton.setEnabled (juce::isPositiveAndBelow (row, (int) visibleRows.size())
                           && ! (currentPage == EditorPage::TonePrompt && ! showingResults));
    repaint();
}

void SuvelEditor::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    // Favorite and playlist clicks only work on the Presets page; elsewhere a click just selects
    // through the list box.
    if (currentPage != EditorPage::Presets || ! juce::isPositiveAndBelow (row, (int) visibleRows.size()))
        return;

    const auto id = presetAt (processor, visibleRows[(size_t) row])["id"].toString();
    // The click's x position and right button decide whether it hits the favorite area, the
    // playlist area or neither.
    const auto click = describeRowClick (event.x, presetListBox.getWidth(), event.mods.isRightButtonDown());

    if (click == RowClick::toggleFavorite)
    {
        if (! processor.toggleFavorite (id))
            showMessageBox (juce::MessageBoxIconType::WarningIcon, "Favorites", processor.getStatusMessage());
        // In the Favorites view, re-filtering drops a row that was just unfavorited.
        if (libraryView == "Favorites")
            applyLibraryFilter();
        presetListBox.repaint();
        return;
    }

    if (click == RowClick::openPlaylistMenu)
    {
        juce::PopupMenu menu;
        menu.setLookAndFeel (&look); // the menu window is made before it has a parent to inherit from
        menu.addSectionHeader ("Add to playlist");
        for (const auto& item : playlistMenuItems (processor.playlists, id))
            menu.addItem (item.itemId, item.name, true, item.ticked);

        const auto mouse = event.getScreenPosition();
        menu.showMenuAsync (juce::PopupMenu::Options()
                                .withMinimumWidth (180)
                                .withTargetComponent (&presetListBox)
                                .withTargetScreenArea ({ mouse.x - 8, mouse.y - 8, 16, 16 })
                                .withParentComponent (this),
                            [safe = juce::Component::SafePointer<SuvelEditor> (this), id] (int result)
        {
            // A result of 0 means the menu was dismissed; item ids are playlist indices plus one,
            // so the playlist toggled is result - 1.
            if (safe == nullptr || result <= 0)
                return;
            if (! safe->processor.togglePlaylistEntry (result - 1, id))
                safe->showMessageBox (juce::MessageBoxIconType::WarningIcon, "Playlist", safe->processor.getStatusMessage());
            // Only playlist views re-filter, since only they list playlist membership.
            if (safe->libraryView.startsWith ("playlist:"))
                safe->applyLibraryFilter();
        });
    }
}

void SuvelEditor::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // The row is taken from the event; loadSelectedPreset checks its range.
    selectedRow = row;
    loadSelectedPreset();
}

void SuvelEditor::returnKeyPressed (int row)
{
    selectedRow = row;
    loadSelectedPreset();
}

void SuvelEditor::onLoadClicked()
{
    loadSelectedPreset();
}

void SuvelEditor::loadSelectedPreset()
{
    // On Tone Prompt, loading needs shown results whose selected match is still current.
    if (currentPage == EditorPage::TonePrompt && (! showingResults || ! selectedMatchIsCurrent()))
        return;

    // applyPreset receives the presetList index, not the row. Only a successful load moves to the
    // Amp page.
    if (juce::isPositiveAndBelow (selectedRow, (int) visibleRows.size())
        && processor.applyPreset (visibleRows[(size_t) selectedRow]))
        setPage (EditorPage::Amp);
}

//==============================================================================
void SuvelEditor::onLibraryViewClicked (const juce::String& view)
{
    libraryView = view;
    setPage (EditorPage::Presets);
}

void SuvelEditor::onPlaylistClicked (int playlistIndex)
{
    libraryView = "playlist:" + juce::String (playlistIndex);
    setPage (EditorPage::Presets);
}

void SuvelEditor::onCategoryClicked (const juce::String& category)
{
    categoryFilter = category;
    // Rebuilding the page refreshes the chip highlight, and buildPresetsPage re-filters the rows.
    build();
    repaint();
}

void SuvelEditor::onPresetNameClicked()
{
    // The preset name toggles between Presets and the last sound page. lastSoundPage is recorded
    // only when leaving a sound page.
    int target = EditorPage::Presets;
    if (currentPage == EditorPage::Presets)
        target = lastSoundPage;
    else if (EditorPage::isSoundPage (currentPage))
        lastSoundPage = currentPage;

    // Any stored prompt search is invalidated before the page changes.
    promptSearch.invalidate();
    currentPage = target;
    build();
    // On Tone Prompt without results, a live search is scheduled so suggestions appear at once.
    if (currentPage == EditorPage::TonePrompt && ! showingResults)
        scheduleLiveSearch();
    repaint();
}

void SuvelEditor::onSearchTextChanged()
{
    promptSearch.invalidate();
    if (currentPage == EditorPage::Presets)
    {
        librarySearchText = searchBox.getText();
        applyLibraryFilter();
    }
    else if (currentPage == EditorPage::TonePrompt)
    {
        // The prompt is kept in the processor so it survives page rebuilds.
        processor.promptText = searchBox.getText();
        scheduleLiveSearch();
    }
}

void SuvelEditor::createPlaylist()
{
    // At most 8 playlists; the dialog is not opened beyond that.
    if (processor.playlists.size() >= 8)
    {
        showMessageBox (juce::MessageBoxIconType::InfoIcon, "Playlists", "You can keep up to 8 playlists.");
        return;
    }

    auto* window = new juce::AlertWindow ("New playlist", "Give this collection a name.", juce::MessageBoxIconType::NoIcon);
    window->setLookAndFeel (&look);
    window->addTextEditor ("name", {}, "Playlist name", false);
    window->addButton ("Create", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The final true gives the window's deletion to the modal manager; the callback runs only for
    // Create on a live editor.
    window->enterModalState (true, juce::ModalCallbackFunction::create (
        [safe = juce::Component::SafePointer<SuvelEditor> (this), window] (int result)
        {
            if (result != 1 || safe == nullptr)
                return;

            if (safe->processor.addPlaylist (window->getTextEditorContents ("name")))
            {
                // The new playlist is appended, so its view index is size - 1.
                safe->libraryView = "playlist:" + juce::String (safe->processor.playlists.size() - 1);
                safe->setPage (EditorPage::Presets);
            }
            else
            {
                safe->showMessageBox (juce::MessageBoxIconType::WarningIcon, "Playlist", safe->processor.getStatusMessage());
            }
        }), true);
}
