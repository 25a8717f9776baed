#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace suvel
{

/** The list logic of the preset library browser, free of widgets: which presets a view, a category
    chip and a text filter keep, in which order, what the status line says, and what the rows, their
    clicks and the playlist menu mean. Everything is computed afresh from the library's snapshot on
    every call; nothing is cached.

    How the editor uses it (message thread, on one snapshot of the library):

        const auto snapshot = services.library.getContents();
        const LibraryContents contents { snapshot.presets, snapshot.current.index, snapshot.favorites, snapshot.playlists };
        const auto listing = buildLibraryListing (contents, { libraryView, categoryFilter, searchBox.getText() });
        visibleRows = listing.rows;   selectedRow = listing.selectedRow;
        statusLabel.setText (listing.statusText, juce::dontSendNotification);

    Row painting reads describeRowClick, isFavorite, presetDesigner and layoutTagChips; the row menu
    is playlistMenuItems; the page title is libraryViewTitle; "+" checks canAddPlaylist. */

/** The library as the browser reads it. The references must outlive the call. */
struct LibraryContents
{
    const juce::var& presets;            // array of preset objects (factory, then user)
    int currentPresetIndex = -1;         // -1: no current preset
    const juce::StringArray& favorites;  // preset ids
    const juce::var& playlists;          // array of {"name": text, "ids": array of preset ids}
};

/** The browser's choices: a view name or "playlist:" + index, a category chip and the typed text. */
struct LibraryFilter
{
    juce::String view { "Presets" };
    juce::String category { "All" };
    juce::String text;
};

/** What one refresh of the list produces. */
struct LibraryListing
{
    std::vector<int> rows;  // indexes into the preset list, sorted by name
    int selectedRow = -1;   // 0, or -1 when rows is empty
    juce::String statusText;
};

/** The six sidebar views in sidebar order ("Presets", "Sound Banks", "Favorites", "Artist Presets",
    "My Presets", "Recently Used"). */
extern const juce::StringArray libraryViewNames;

/** The category chips in order ("All", "Clean", "Crunch", "Drive", "Lead", "Ambient", "Experimental"). */
extern const juce::StringArray presetCategories;

/** How many playlists the library keeps at most. */
constexpr int maximumPlaylists = 8;

/** Width of the heart column at a row's left and of the menu column at its right. */
constexpr int rowClickColumnWidth = 48;

/** The view value of playlist index, "playlist:" + index. */
juce::String playlistView (int index);

/** The playlist index a view names, or -1 when the view is not a playlist view. The index is not
    checked against the playlists. */
int playlistIndexOfView (const juce::String& view);

/** The page title of a view: the playlist's name for a playlist view (empty when there is no such
    playlist), otherwise the view itself. */
juce::String libraryViewTitle (const juce::String& view, const juce::var& playlists);

/** Whether preset (at position index of the list) belongs to a view. "Presets" and "Sound Banks"
    keep all; an unknown view keeps none. */
bool presetInView (const juce::var& preset, int index, const juce::String& view, const LibraryContents& contents);

/** Whether a preset carries a category chip's caption ("All" keeps every preset). */
bool presetInCategory (const juce::var& preset, const juce::String& category);

/** The folded text the filter searches: name, description, bank and the tags as JSON text. */
juce::String presetFilterText (const juce::var& preset);

/** The folding applied to the filter and to the searched text: the tone search's foldText. */
juce::String foldFilterText (const juce::String& text);

/** Code-point order of two preset names (every ASCII capital before every small letter). */
bool comparePresetNames (const juce::String& a, const juce::String& b);

/** The status line: visible count, " / ", list size and the hint. */
juce::String libraryStatusText (int visibleCount, int presetCount);

/** One complete refresh: filter by view, category and folded text (not trimmed), sort by name. */
LibraryListing buildLibraryListing (const LibraryContents& contents, const LibraryFilter& filter);

/** Whether a row index is one of rows, i.e. something to load or inspect. */
bool isListedRow (int row, const std::vector<int>& rows);

/** Whether a preset id is a favourite (exact, case-sensitive). */
bool isFavorite (const juce::StringArray& favorites, const juce::String& presetId);

/** Whether playlist index lists a preset id; false when the playlist or its "ids" array is missing. */
bool playlistContains (const juce::var& playlists, int index, const juce::String& presetId);

/** Whether "+" may offer a new playlist. */
bool canAddPlaylist (const juce::var& playlists);

/** The designer column: the preset's "designer", or "You" when it is empty. */
juce::String presetDesigner (const juce::var& preset);

/** What a click on a row does, after the list box has selected the row. */
enum class RowClick
{
    selectOnly,
    toggleFavorite,
    openPlaylistMenu
};

/** x is the click's position within the row, listWidth the width of the list box. */
RowClick describeRowClick (int x, int listWidth, bool rightButton);

/** One item of a row's "Add to playlist" menu. */
struct PlaylistMenuItem
{
    int itemId;  // playlist index + 1
    juce::String name;
    bool ticked; // the playlist already lists the preset
};

std::vector<PlaylistMenuItem> playlistMenuItems (const juce::var& playlists, const juce::String& presetId);

/** Where one tag chip of a row goes. */
struct TagChip
{
    juce::String text;
    int x;
    int width;
};

/** The tag chips of a row: from x 432, each as wide as its text (integer part) + 18, 5 apart; the
    first chip that would end beyond 738 and all after it are left out. textWidth measures a tag in
    the row's tag font. */
std::vector<TagChip> layoutTagChips (const juce::var& tags, const std::function<float (const juce::String&)>& textWidth);

} // namespace suvel
