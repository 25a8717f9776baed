/*
 * Tests the preset browser's model without any editor. The fixture holds a small library as parsed
 * JSON, along with favourite ids, playlists and the current preset index. A test may change those
 * fields, and contents() packs them into a LibraryContents on each call. buildLibraryListing then
 * turns contents and a LibraryFilter (view, category, text) into rows, which are indices into the
 * presets array, plus a selected row and a status text. The remaining tests check the helpers on
 * their own: name ordering, filter folding, playlist views and menus, the playlist limit, row
 * click zones, designer texts and tag chip layout.
 */
#include "editor/library/PresetBrowserModel.h"

#include <gtest/gtest.h>

using namespace suvel;

namespace
{
    /** A small library: factory presets, one user preset, one imported artist preset. */
    struct BrowserFixture : public ::testing::Test
    {
        // The presets are chosen to hit edge cases. "amber crunch" is all small letters, to test
        // code-point sorting. One tag holds an escaped quote. One preset has no tags. "Borrowed
        // Tone" has source "User" but is flagged artistCollection.
        juce::var presets = juce::JSON::parse (R"([
            { "id": "f1", "name": "Glass Clean", "description": "Bright and open", "bank": "Clean Studio",
              "category": "Clean", "source": "Factory", "tags": ["clean", "bright"], "designer": "Orlavi" },
            { "id": "f2", "name": "Zed Lead", "description": "Singing sustain", "bank": "Lead Tower",
              "category": "Lead", "source": "Factory", "tags": ["lead", "say \"hi\""], "designer": "Orlavi" },
            { "id": "f3", "name": "amber crunch", "description": "Edge of break-up", "bank": "Crunch Garage",
              "category": "Crunch", "source": "Factory", "tags": ["crunch"] },
            { "id": "u1", "name": "My Tone", "description": "Late night", "bank": "User",
              "category": "Ambient", "source": "User" },
            { "id": "a1", "name": "Borrowed Tone", "description": "From a friend", "bank": "Artist",
              "category": "Drive", "source": "User", "artistCollection": true, "tags": ["drive"] }
        ])");
        // "F1" differs from "f1" only in case, so it matches no preset: favourites compare ids
        // exactly.
        juce::StringArray favorites { "f2", "u1", "F1" };
        // The first playlist names an id that no preset has. The second has a string where the
        // array of ids should be. The third is empty.
        juce::var playlists = juce::JSON::parse (R"([
            { "name": "Gig", "ids": ["f3", "a1", "missing"] },
            { "name": "Broken", "ids": "f1" },
            { "name": "Empty", "ids": [] }
        ])");
        // Index 2 is "amber crunch", which becomes the only Recently Used row.
        int current = 2;

        // Built anew on each call, so a test that changes current or favourites before listing
        // sees its change.
        LibraryContents contents() const { return { presets, current, favorites, playlists }; }

        // Keeps the listing's order, so a comparison with an expected vector checks both
        // membership and sorting.
        std::vector<juce::String> namesOf (const LibraryFilter& filter) const
        {
            std::vector<juce::String> names;
            for (int i : buildLibraryListing (contents(), filter).rows)
                names.push_back (presets[i]["name"].toString());
            return names;
        }
    };

    using Names = std::vector<juce::String>;
} // namespace

// Presets and Sound Banks list all five names in code-point order, which puts "amber crunch" last.
// A playlist view lists only the ids that match a preset, so "missing" is skipped. A malformed or
// out-of-range view name gives an empty list, not an error.
TEST_F (BrowserFixture, ViewsKeepTheirPresets)
{
    const struct
    {
        const char* view;
        Names names;
    } cases[] = {
        { "Presets", { "Borrowed Tone", "Glass Clean", "My Tone", "Zed Lead", "amber crunch" } },
        { "Sound Banks", { "Borrowed Tone", "Glass Clean", "My Tone", "Zed Lead", "amber crunch" } },
        { "Favorites", { "My Tone", "Zed Lead" } }, // "F1" does not match "f1"
        { "Artist Presets", { "Borrowed Tone" } },
        { "My Presets", { "My Tone" } },          // the imported artist preset is not "mine"
        { "Recently Used", { "amber crunch" } },
        { "playlist:0", { "Borrowed Tone", "amber crunch" } },
        { "playlist:1", {} },                       // "ids" is not an array
        { "playlist:2", {} },
        { "playlist:3", {} },                       // no such playlist
        { "playlist:", {} },
        { "playlist:x", {} },
        { "Somewhere else", {} },
    };

    // Category "All" and no text, so only the view narrows the list.
    for (const auto& c : cases)
        EXPECT_EQ (namesOf ({ c.view, "All", {} }), c.names) << c.view;
}

// Recently Used needs current to index a real preset. Both -1 and 99 (past the five presets) list
// nothing.
TEST_F (BrowserFixture, RecentlyUsedIsEmptyWithoutACurrentPreset)
{
    current = -1;
    EXPECT_TRUE (namesOf ({ "Recently Used", "All", {} }).empty());
    current = 99;
    EXPECT_TRUE (namesOf ({ "Recently Used", "All", {} }).empty());
}

// Category must match exactly, including case. Text is matched after folding against name,
// description, bank and the tags' JSON text. Because the tags are searched as JSON, the escaped
// quote is found only in its escaped form. "drive " fails because in the JSON the tag is followed
// by a quote, not a blank.
TEST_F (BrowserFixture, CategoriesAndTextNarrowTheView)
{
    const struct
    {
        const char* what;
        LibraryFilter filter;
        Names names;
    } cases[] = {
        { "category", { "Presets", "Lead", {} }, { "Zed Lead" } },
        { "category is exact", { "Presets", "lead", {} }, {} },
        { "category within a view", { "Favorites", "Ambient", {} }, { "My Tone" } },
        { "name, any case", { "Presets", "All", "GLASS" }, { "Glass Clean" } },
        { "description", { "Presets", "All", "break-up" }, { "amber crunch" } },
        { "bank", { "Presets", "All", "garage" }, { "amber crunch" } },
        { "tag", { "Presets", "All", "bright" }, { "Glass Clean" } },
        { "only the JSON text of the tags holds a quote", { "Presets", "All", "\"hi\\\"" }, { "Zed Lead" } },
        { "a word found only in the tags", { "Presets", "All", "drive" }, { "Borrowed Tone" } },
        { "a trailing blank is part of the filter", { "Presets", "All", "drive " }, {} },
        { "a blank inside the text matches", { "Presets", "All", "my " }, { "My Tone" } },
        { "nothing matches", { "Presets", "All", "zzz" }, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (namesOf (c.filter), c.names) << c.what;
}

// A default LibraryFilter lists all five presets. The first row is selected when there are rows,
// and -1 when none. The status text gives shown over total, so an empty result reads "0 / 5".
TEST_F (BrowserFixture, ListingCountsAndSelectsTheFirstRow)
{
    const auto all = buildLibraryListing (contents(), {});
    EXPECT_EQ (all.rows.size(), 5u);
    EXPECT_EQ (all.selectedRow, 0);
    EXPECT_EQ (all.statusText, juce::String (juce::CharPointer_UTF8 ("5 / 5 presets \xe2\x80\x94 select to inspect, Load to hear")));

    const auto none = buildLibraryListing (contents(), { "Presets", "All", "nothing like this" });
    EXPECT_TRUE (none.rows.empty());
    EXPECT_EQ (none.selectedRow, -1);
    EXPECT_TRUE (none.statusText.startsWith ("0 / 5 presets "));

    // For the five-row listing, 0 and 4 are accepted and 5 and -1 rejected. Nothing is listed in
    // an empty listing.
    EXPECT_TRUE (isListedRow (0, all.rows));
    EXPECT_TRUE (isListedRow (4, all.rows));
    EXPECT_FALSE (isListedRow (5, all.rows));
    EXPECT_FALSE (isListedRow (-1, all.rows));
    EXPECT_FALSE (isListedRow (0, none.rows));
}

// When presets is not an array, the listing is empty and the total counts as zero.
TEST_F (BrowserFixture, ListingOfSomethingThatIsNotAList)
{
    const juce::var notAList ("text");
    const LibraryContents odd { notAList, 0, favorites, playlists };
    const auto listing = buildLibraryListing (odd, {});
    EXPECT_TRUE (listing.rows.empty());
    EXPECT_TRUE (listing.statusText.startsWith ("0 / 0 presets"));
}

// comparePresetNames returns true only when a sorts strictly before b. Equal names give false. The
// empty name comes first, and '1' precedes 'a' just as capitals precede small letters.
TEST (PresetBrowserModel, NamesSortByCodePoint)
{
    const struct
    {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {
        { "Zed", "amber", true },           // every ASCII capital before every small letter
        { "amber", "Zed", false },
        { "Amp", "Amp 2", true },           // a prefix first
        { "Amp", "Amp", false },
        { "", "A", true },
        { "Zz", "\xc3\x89t\xc3\xa9", true }, // non-ASCII after ASCII
        { "B1", "Ba", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (comparePresetNames (juce::String (juce::CharPointer_UTF8 (c.a)), juce::String (juce::CharPointer_UTF8 (c.b))), c.less)
            << c.a << " < " << c.b;
}

// The folded name, description, bank and tags' JSON are joined by single blanks. So a preset with
// only a name gives "bare" followed by three blanks, one before each empty part.
TEST (PresetBrowserModel, FilterTextFoldsNameDescriptionBankAndTags)
{
    const auto preset = juce::JSON::parse (R"({ "name": "Big", "description": "Wide Room", "bank": "B1", "tags": ["Air"] })");
    const auto text = presetFilterText (preset);
    EXPECT_TRUE (text.startsWith ("big wide room b1 ["));
    EXPECT_TRUE (text.contains ("\"air\""));

    const auto bare = juce::JSON::parse (R"({ "name": "Bare" })");
    EXPECT_EQ (presetFilterText (bare), "bare   "); // missing keys read as empty texts
}

// Folding lowercases and turns the non-ASCII inputs into the plain ASCII texts shown, but it never
// trims.
TEST (PresetBrowserModel, FilterFolding)
{
    EXPECT_EQ (foldFilterText ("Glass CLEAN"), "glass clean");
    EXPECT_EQ (foldFilterText ("ends in a blank "), "ends in a blank "); // not trimmed
    EXPECT_EQ (foldFilterText (juce::String (juce::CharPointer_UTF8 ("\xc4\x8c" "a\xc4\x8d" "ak"))), "cacak");
    EXPECT_EQ (foldFilterText (juce::String (juce::CharPointer_UTF8 ("\xd0\x8b\xd0\xb8\xd0\xbf"))), "cip");
}

// A query and a preset text folded the same way let a plain ASCII query find a name written with
// other letters.
TEST (PresetBrowserModel, FilterFindsPresetsWhateverTheAccentsOrScript)
{
    const auto presets = juce::JSON::parse (juce::String (juce::CharPointer_UTF8 (
        "[ { \"id\": \"a\", \"name\": \"\xc4\x8c" "a\xc4\x8d" "ak Blues\", \"category\": \"Clean\" },"
        "  { \"id\": \"b\", \"name\": \"Other\", \"category\": \"Clean\" } ]")));
    ASSERT_EQ (presets.size(), 2);

    const auto text = foldFilterText ("cacak");
    EXPECT_TRUE (presetFilterText (presets[0]).contains (text));
    EXPECT_FALSE (presetFilterText (presets[1]).contains (text));
}

// playlistIndexOfView parses any whole integer after "playlist:", even an out-of-range one such as
// 7. It gives -1 for an empty or trailing-junk suffix, and for a view that is not a playlist. The
// title is empty unless the index names a stored playlist, while other views are their own title.
TEST (PresetBrowserModel, PlaylistViewsAndTitles)
{
    const auto playlists = juce::JSON::parse (R"([ { "name": "Gig", "ids": [] }, { "name": "Home", "ids": [] } ])");

    EXPECT_EQ (playlistView (0), "playlist:0");
    EXPECT_EQ (playlistView (12), "playlist:12");

    const struct
    {
        const char* view;
        int index;
        const char* title;
    } cases[] = {
        { "playlist:1", 1, "Home" },
        { "playlist:0", 0, "Gig" },
        { "playlist:7", 7, "" },
        { "playlist:-1", -1, "" },
        { "playlist:", -1, "" },
        { "playlist:1x", -1, "" },
        { "Favorites", -1, "Favorites" },
        { "Presets", -1, "Presets" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (playlistIndexOfView (c.view), c.index) << c.view;
        EXPECT_EQ (libraryViewTitle (c.view, playlists), juce::String (c.title)) << c.view;
    }
}

// Menu item ids are the playlist index plus one, so the fourth playlist is 4. A tick needs an ids
// array that holds the exact string: "P1" differs in case, a string ids field is not searched, and
// the number 1 does not match the text "1". Out-of-range indices hold nothing.
TEST (PresetBrowserModel, PlaylistMenuTicksTheListsHoldingThePreset)
{
    const auto playlists = juce::JSON::parse (R"([
        { "name": "Gig", "ids": ["p1", "p2"] },
        { "name": "Home", "ids": ["P1"] },
        { "name": "Odd", "ids": "p1" },
        { "name": "Numbers", "ids": [1] }
    ])");

    const auto items = playlistMenuItems (playlists, "p1");
    ASSERT_EQ (items.size(), 4u);
    EXPECT_EQ (items[0].itemId, 1);
    EXPECT_EQ (items[0].name, "Gig");
    EXPECT_TRUE (items[0].ticked);
    EXPECT_FALSE (items[1].ticked);
    EXPECT_FALSE (items[2].ticked);
    EXPECT_EQ (items[3].itemId, 4);
    EXPECT_FALSE (playlistContains (playlists, 3, "1"));
    EXPECT_FALSE (playlistContains (playlists, 4, "p1"));
    EXPECT_FALSE (playlistContains (playlists, -1, "p1"));

    EXPECT_TRUE (playlistMenuItems (juce::var(), "p1").empty());
}

// A void var counts as no playlists. append turns it into an array, so adding is allowed exactly
// maximumPlaylists times.
TEST (PresetBrowserModel, PlaylistLimit)
{
    juce::var playlists;
    EXPECT_TRUE (canAddPlaylist (playlists));

    for (int i = 0; i < maximumPlaylists; ++i)
    {
        EXPECT_TRUE (canAddPlaylist (playlists)) << i;
        playlists.append (juce::JSON::parse (R"({ "name": "P", "ids": [] })"));
    }

    EXPECT_FALSE (canAddPlaylist (playlists));
}

// In a 900-wide row, x 0 to 47 is the heart column, 48 to 852 selects the row, and 853 onward
// opens the playlist menu. A right click opens the menu anywhere except over the heart, which is
// tested first.
TEST (PresetBrowserModel, RowClicks)
{
    const struct
    {
        int x;
        int width;
        bool right;
        RowClick click;
    } cases[] = {
        { 0, 900, false, RowClick::toggleFavorite },
        { 30, 900, false, RowClick::toggleFavorite },
        { 47, 900, false, RowClick::toggleFavorite },
        { 48, 900, false, RowClick::selectOnly },
        { 400, 900, false, RowClick::selectOnly },
        { 852, 900, false, RowClick::selectOnly },
        { 853, 900, false, RowClick::openPlaylistMenu },
        { 400, 900, true, RowClick::openPlaylistMenu },
        { 30, 900, true, RowClick::toggleFavorite }, // the heart column comes first
    };

    for (const auto& c : cases)
        EXPECT_EQ (describeRowClick (c.x, c.width, c.right), c.click) << c.x << (c.right ? " right" : "");
}

// A missing or empty designer reads as "You". isFavorite matches ids exactly, and an empty id
// matches nothing.
TEST (PresetBrowserModel, RowTextsAndFavorites)
{
    EXPECT_EQ (presetDesigner (juce::JSON::parse (R"({ "designer": "Ana" })")), "Ana");
    EXPECT_EQ (presetDesigner (juce::JSON::parse (R"({ "designer": "" })")), "You");
    EXPECT_EQ (presetDesigner (juce::JSON::parse (R"({})")), "You");

    const juce::StringArray favorites { "abc" };
    EXPECT_TRUE (isFavorite (favorites, "abc"));
    EXPECT_FALSE (isFavorite (favorites, "ABC"));
    EXPECT_FALSE (isFavorite (favorites, ""));

    EXPECT_EQ (presetCategories.size(), 7);
    EXPECT_EQ (presetCategories[0], "All");
    EXPECT_EQ (libraryViewNames.size(), 6);
    EXPECT_EQ (libraryViewNames[5], "Recently Used");
}

TEST (PresetBrowserModel, TagChipsStopAtTheFirstThatDoesNotFit)
{
    // Each character measures 10 units, so a chip is 10 n + 18 wide.
    const auto width = [] (const juce::String& s) { return 10.0f * (float) s.length() + 0.9f; };

    // Each chip begins 5 units after the previous one ends: 432 + 38 + 5 = 475, then 475 + 58 + 5
    // = 538. A text measured as 20.9 gives a 38-wide chip.
    const auto fitting = layoutTagChips (juce::JSON::parse (R"(["ab", "cdef", "g"])"), width);
    ASSERT_EQ (fitting.size(), 3u);
    EXPECT_EQ (fitting[0].x, 432);
    EXPECT_EQ (fitting[0].width, 38);
    EXPECT_EQ (fitting[1].x, 475);
    EXPECT_EQ (fitting[1].width, 58);
    EXPECT_EQ (fitting[2].x, 538);

    // 432 + 288 = 720 fits; the next chip (38 wide from 725) would end at 763 > 738, and the short
    // one after it is left out too.
    const auto cut = layoutTagChips (juce::JSON::parse (R"(["abcdefghijklmnopqrstuvwxyzab", "ab", "a"])"), width);
    // Twenty-eight letters measure 280.9, which gives a 298-wide chip. The chips after it do not
    // fit, and the layout stops there rather than placing the short "a".
    ASSERT_EQ (cut.size(), 1u);
    EXPECT_EQ (cut[0].width, 298);

    // A chip may end exactly on the limit: 432 + 306 = 738 is kept.
    const auto wide = [] (const juce::String&) { return 288.9f; }; // 288 + 18: ends exactly at 738
    EXPECT_EQ (layoutTagChips (juce::JSON::parse (R"(["x"])"), wide).size(), 1u);

    // A void tags value gives no chips.
    EXPECT_TRUE (layoutTagChips (juce::var(), width).empty());
}
