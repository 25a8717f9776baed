/*
 * Turns the library's preset data, held in var arrays and objects, into what the library pages
 * show: which presets a view, category and search text admit, their order and status line,
 * row-click zones, playlist menu items and tag chip positions. buildLibraryListing ties the
 * filters together. Presets are read through accessors that check bounds and types, so missing
 * keys and non-arrays come out empty or false.
 */
#include "editor/library/PresetBrowserModel.h"

#include "search/TextFolding.h"

#include <algorithm>

namespace suvel
{

const juce::StringArray libraryViewNames { "Presets", "Sound Banks", "Favorites",
                                           "Artist Presets", "My Presets", "Recently Used" };

const juce::StringArray presetCategories { "All", "Clean", "Crunch", "Drive", "Lead", "Ambient", "Experimental" };

namespace
{
    // A playlist view is this prefix followed by a decimal index, for example "playlist:2".
    const juce::String playlistPrefix { "playlist:" };
    constexpr int firstTagX = 432;
    constexpr int lastTagRight = 738;
    constexpr int tagPadding = 18;
    constexpr int tagGap = 5;

    juce::String text (const juce::var& preset, const char* key)
    {
        return preset.getProperty (key, {}).toString();
    }

    bool flag (const juce::var& preset, const char* key)
    {
        const auto value = preset.getProperty (key, {});
        // Only a real boolean true counts; a string "true" or the number 1 reads as false.
        return value.isBool() && (bool) value;
    }

    /** The element at index, or void: var's own subscript does not check the bounds. */
    juce::var elementAt (const juce::var& list, int index)
    {
        const auto* elements = list.getArray();
        return elements != nullptr && index >= 0 && index < elements->size() ? elements->getReference (index) : juce::var();
    }

    bool arrayHoldsId (const juce::var& ids, const juce::String& presetId)
    {
        if (const auto* elements = ids.getArray())
            for (const auto& element : *elements)
                if (element.isString() && element.toString() == presetId)
                    return true;

        return false;
    }
} // namespace

juce::String playlistView (int index)
{
    return playlistPrefix + juce::String (index);
}

int playlistIndexOfView (const juce::String& view)
{
    if (! view.startsWith (playlistPrefix))
        return -1;

    const auto digits = view.substring (playlistPrefix.length());
    // A limit of nine digits keeps getIntValue inside int. "playlist:007" gives 7, while
    // "playlist:", "playlist:-1" and a ten-digit index give -1.
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789") || digits.length() > 9)
        return -1;

    return digits.getIntValue();
}

juce::String libraryViewTitle (const juce::String& view, const juce::var& playlists)
{
    if (view.startsWith (playlistPrefix))
    {
        const int index = playlistIndexOfView (view);
        // A playlist view with a malformed or out-of-range index gets an empty title.
        return elementAt (playlists, index).getProperty ("name", {}).toString();
    }

    return view;
}

bool presetInView (const juce::var& preset, int index, const juce::String& view, const LibraryContents& contents)
{
    if (view == "Presets" || view == "Sound Banks")
        return true;
    if (view == "Favorites")
        return isFavorite (contents.favorites, text (preset, "id"));
    if (view == "Artist Presets")
        return flag (preset, "artistCollection");
    if (view == "My Presets")
        return text (preset, "source") == "User" && ! flag (preset, "artistCollection");
    // Recently Used admits at most the current preset, and nothing while no preset is current
    // (index -1).
    if (view == "Recently Used")
        return contents.currentPresetIndex >= 0 && index == contents.currentPresetIndex;

    // Any other view is read as a playlist view; an unknown name gives -1 and admits nothing.
    const int playlist = playlistIndexOfView (view);
    return playlist >= 0 && playlistContains (contents.playlists, playlist, text (preset, "id"));
}

bool presetInCategory (const juce::var& preset, const juce::String& category)
{
    return category == "All" || text (preset, "category") == category;
}

juce::String foldFilterText (const juce::String& s)
{
    return foldText (s);
}

juce::String presetFilterText (const juce::var& preset)
{
    const auto tags = preset.getProperty ("tags", {});
    // Tags are searched as their JSON text, so their brackets and quotes are part of the searched
    // string.
    const auto tagText = tags.isVoid() ? juce::String() : juce::JSON::toString (tags, false, 15);

    return foldFilterText (text (preset, "name") + " " + text (preset, "description") + " "
                           + text (preset, "bank") + " " + tagText);
}

bool comparePresetNames (const juce::String& a, const juce::String& b)
{
    auto p = a.getCharPointer();
    auto q = b.getCharPointer();

    for (;;)
    {
        const auto x = p.getAndAdvance();
        const auto y = q.getAndAdvance();

        // Characters compare by code point, so case matters and capitals sort before lower case
        // ("Zed" before "amp"). When one name ends first, its terminating 0 is smaller, so "Amp"
        // sorts before "Amp 2". Equal names return false, which keeps the ordering strict.
        if (x != y)
            return (juce::uint32) x < (juce::uint32) y;
        if (x == 0)
            return false;
    }
}

juce::String libraryStatusText (int visibleCount, int presetCount)
{
    // With 3 of 40 presets shown, the text begins "3 / 40 presets".
    return juce::String (visibleCount) + " / " + juce::String (presetCount)
         + juce::String (juce::CharPointer_UTF8 (" presets \xe2\x80\x94 select to inspect, Load to hear"));
}

LibraryListing buildLibraryListing (const LibraryContents& contents, const LibraryFilter& filter)
{
    LibraryListing listing;
    // The query and each preset's text pass through the same folding, so a match is a plain
    // substring test on folded text.
    const auto query = foldFilterText (filter.text);
    // A contents.presets that is not an array counts as no presets, so neither the loop nor the
    // sort touches the null pointer.
    const auto* presets = contents.presets.getArray();
    const int presetCount = presets != nullptr ? presets->size() : 0;

    for (int i = 0; i < presetCount; ++i)
    {
        const auto& preset = presets->getReference (i);

        if (presetInView (preset, i, filter.view, contents) && presetInCategory (preset, filter.category)
            && (query.isEmpty() || presetFilterText (preset).contains (query)))
            listing.rows.push_back (i);
    }

    // stable_sort keeps library order among presets with equal names.
    std::stable_sort (listing.rows.begin(), listing.rows.end(), [presets] (int a, int b) {
        return comparePresetNames (presets->getReference (a).getProperty ("name", {}).toString(),
                                   presets->getReference (b).getProperty ("name", {}).toString());
    });

    listing.selectedRow = listing.rows.empty() ? -1 : 0;
    listing.statusText = libraryStatusText ((int) listing.rows.size(), presetCount);
    return listing;
}

bool isListedRow (int row, const std::vector<int>& rows)
{
    return row >= 0 && (size_t) row < rows.size();
}

bool isFavorite (const juce::StringArray& favorites, const juce::String& presetId)
{
    return favorites.contains (presetId, false);
}

bool playlistContains (const juce::var& playlists, int index, const juce::String& presetId)
{
    return arrayHoldsId (elementAt (playlists, index).getProperty ("ids", {}), presetId);
}

bool canAddPlaylist (const juce::var& playlists)
{
    const auto* list = playlists.getArray();
    // A value that is not an array counts as no playlists, so adding is allowed.
    return list == nullptr || list->size() < maximumPlaylists;
}

juce::String presetDesigner (const juce::var& preset)
{
    const auto designer = text (preset, "designer");
    return designer.isEmpty() ? juce::String ("You") : designer;
}

RowClick describeRowClick (int x, int listWidth, bool rightButton)
{
    // The left column wins even on a right click. The right column, or a right click anywhere
    // else, opens the playlist menu; a left click in the middle only selects.
    if (x < rowClickColumnWidth)
        return RowClick::toggleFavorite;
    if (x > listWidth - rowClickColumnWidth || rightButton)
        return RowClick::openPlaylistMenu;
    return RowClick::selectOnly;
}

std::vector<PlaylistMenuItem> playlistMenuItems (const juce::var& playlists, const juce::String& presetId)
{
    std::vector<PlaylistMenuItem> items;

    // Each item's id is its playlist index plus one, so the first playlist gets 1; the flag tells
    // whether the preset is already in that playlist.
    if (const auto* list = playlists.getArray())
        for (int k = 0; k < list->size(); ++k)
            items.push_back ({ k + 1, list->getReference (k).getProperty ("name", {}).toString(),
                               playlistContains (playlists, k, presetId) });

    return items;
}

std::vector<TagChip> layoutTagChips (const juce::var& tags, const std::function<float (const juce::String&)>& textWidth)
{
    std::vector<TagChip> chips;
    int x = firstTagX;

    if (const auto* list = tags.getArray())
        for (const auto& tag : *list)
        {
            const auto tagText = tag.toString();
            // Each chip is its text width plus 18. With tags 100 wide, chips land at 432 and 555;
            // a third would end at 796, past 738, so layout stops there even if a later, shorter
            // tag would fit.
            const int width = (int) textWidth (tagText) + tagPadding;

            if (x + width > lastTagRight)
                break;

            chips.push_back ({ tagText, x, width });
            x += width + tagGap;
        }

    return chips;
}

} // namespace suvel
