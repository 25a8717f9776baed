/*
 * Drives the processor's library operations (favourites, playlists, playlist entries, tuner
 * reference) and checks both the in-memory state and the JSON each one writes under the library
 * folder. The fixture gives the processor three presets before each test, and its helpers read
 * playlist names and ids straight from processor->playlists. Reloading through the LibraryFiles
 * loaders shows that disk and memory agree. The last test places a file where the library folder
 * must be, so every write fails, and checks that each operation returns false, sets a status
 * message and leaves memory and disk as they were.
 */
#include "core/library/LibraryFiles.h"
#include "PresetRecords.h"
#include "TestSupport.h"

namespace
{
// The status text expected for every refused playlist name or count, built from UTF-8 bytes.
const juce::String playlistMessage (juce::CharPointer_UTF8 ("Use up to 8 playlists with unique names (1\xe2\x80\x93" "40 characters)."));

class LibraryOperationsTest : public suvel::test::ProcessorFixture
{
protected:
    // togglePlaylistEntry accepts only ids in this list, so the list must be set before any
    // toggle.
    void SetUp() override { processor->presetList = suvel::test::makePresetList (3); }

    juce::File file (const char* name) const { return library.getFile().getChildFile (name); }

    juce::StringArray playlistNames() const
    {
        juce::StringArray names;
        // Assumes playlists holds an array of objects, each with a name and an ids array.
        for (const auto& list : *processor->playlists.getArray())
            names.add (list["name"].toString());
        return names;
    }

    juce::StringArray idsOf (int playlist) const
    {
        juce::StringArray ids;
        for (const auto& id : *processor->playlists[playlist]["ids"].getArray())
            ids.add (id.toString());
        return ids;
    }
};
} // namespace

// An id not in the preset list can still become a favourite; toggling a favourite twice removes it
// and then appends it at the end, so QS2-TS-01 moves to last place.
TEST_F (LibraryOperationsTest, FavouritesToggleAndKeepTheirOrder)
{
    ASSERT_TRUE (processor->toggleFavorite ("QS2-TS-01"));
    ASSERT_TRUE (processor->toggleFavorite ("QS2-TS-02"));
    ASSERT_TRUE (processor->toggleFavorite ("not-a-listed-preset"));
    EXPECT_EQ (processor->favorites, (juce::StringArray { "QS2-TS-01", "QS2-TS-02", "not-a-listed-preset" }));

    ASSERT_TRUE (processor->toggleFavorite ("QS2-TS-01"));
    ASSERT_TRUE (processor->toggleFavorite ("QS2-TS-01"));
    EXPECT_EQ (processor->favorites, (juce::StringArray { "QS2-TS-02", "not-a-listed-preset", "QS2-TS-01" }));

    // The file holds schemaVersion and the ids in toggle order, indented by two spaces, with a
    // final newline.
    EXPECT_EQ (file ("Favorites.json").loadFileAsString(),
               "{\n  \"schemaVersion\": 1,\n  \"ids\": [\n    \"QS2-TS-02\",\n    \"not-a-listed-preset\",\n    \"QS2-TS-01\"\n  ]\n}\n");
    EXPECT_EQ (suvel::loadFavorites (library.getFile()), processor->favorites);
}

TEST_F (LibraryOperationsTest, PlaylistNamesAreTrimmedUniqueAndShort)
{
    // Four default playlists exist before any write.
    EXPECT_EQ (playlistNames(), (juce::StringArray { "Live Set", "Recording", "Ambient Ideas", "Underground Tones" }));
    EXPECT_FALSE (file ("Playlists.json").exists()); // the defaults are not written at start-up

    struct Case { juce::String name; bool accepted; };
    // Names are trimmed, compared without case ("  Live Set  " and "LIVE SET" clash with "Live
    // Set"), must be 1 to 40 characters after trimming, and the count stops at eight, so "Seven"
    // would be the ninth.
    const Case cases[] = {
        { "  Live Set  ", false },
        { "LIVE SET", false },
        { "   ", false },
        { juce::String::repeatedString ("n", 41), false },
        { " " + juce::String::repeatedString ("n", 40) + " ", true },
        { "  Gig  ", true },
        { "Five", true },
        { "Six", true },
        { "Seven", false }, // a ninth playlist
    };

    for (const auto& c : cases)
    {
        processor->statusMessage.clear();
        EXPECT_EQ (processor->addPlaylist (c.name), c.accepted) << c.name;
        EXPECT_EQ (processor->getStatusMessage(), c.accepted ? juce::String() : playlistMessage) << c.name;
    }

    EXPECT_EQ (playlistNames().size(), 8);
    // The padded 40-character name is stored trimmed, as is "  Gig  ".
    EXPECT_EQ (playlistNames()[4], juce::String::repeatedString ("n", 40));
    EXPECT_EQ (playlistNames()[5], "Gig");
    // The reloaded file matches memory, so each accepted addition was written.
    EXPECT_EQ (playlistNames(), [this] {
        juce::StringArray names;
        const auto stored = suvel::loadPlaylists (library.getFile());
        for (const auto& list : *stored.getArray())
            names.add (list["name"].toString());
        return names;
    }());
}

TEST_F (LibraryOperationsTest, PlaylistEntriesToggleOnlyForListedPresets)
{
    // Adding appends to the playlist's ids and a second toggle removes the id.
    ASSERT_TRUE (processor->togglePlaylistEntry (1, "QS2-TS-02"));
    ASSERT_TRUE (processor->togglePlaylistEntry (1, "QS2-TS-01"));
    EXPECT_EQ (idsOf (1), (juce::StringArray { "QS2-TS-02", "QS2-TS-01" }));

    ASSERT_TRUE (processor->togglePlaylistEntry (1, "QS2-TS-02"));
    EXPECT_EQ (idsOf (1), (juce::StringArray { "QS2-TS-01" }));
    const auto written = file ("Playlists.json").loadFileAsString();

    // Index -1 and index 4 (only 0 to 3 exist) and an unlisted id are refused quietly: the status
    // message stays "earlier" and the file is not rewritten.
    processor->statusMessage = "earlier";
    EXPECT_FALSE (processor->togglePlaylistEntry (-1, "QS2-TS-01"));
    EXPECT_FALSE (processor->togglePlaylistEntry (4, "QS2-TS-01"));
    EXPECT_FALSE (processor->togglePlaylistEntry (0, "QS2-GONE-01"));
    EXPECT_EQ (processor->getStatusMessage(), "earlier");
    EXPECT_EQ (file ("Playlists.json").loadFileAsString(), written);
}

TEST_F (LibraryOperationsTest, AnIdListedTwiceLeavesWithOneToggle)
{
    // A file written by hand lists QS2-TS-01 twice; the processor made next reads it at start-up.
    file ("Playlists.json").replaceWithText ("[{\"name\": \"Gig\", \"ids\": [\"QS2-TS-01\", \"QS2-TS-02\", \"QS2-TS-01\"]}]");
    auto reopened = suvel::test::makeProcessor (library.getFile());
    reopened->presetList = suvel::test::makePresetList (3);

    // One toggle removes every copy of the id rather than just one.
    ASSERT_TRUE (reopened->togglePlaylistEntry (0, "QS2-TS-01"));
    ASSERT_EQ (reopened->playlists[0]["ids"].size(), 1);
    EXPECT_EQ (reopened->playlists[0]["ids"][0].toString(), "QS2-TS-02");
}

TEST_F (LibraryOperationsTest, TunerReferenceIsClampedAndStored)
{
    // The preferences file holds a key the processor does not manage, to show it survives the
    // rewrite.
    file ("Preferences.json").replaceWithText ("{\"theme\": \"dark\", \"tunerA4\": 440}");

    struct Case { int requested; int stored; };
    // Requests are held to 430 to 450: 420 gives 430, 455 gives 450, 441 is kept.
    for (const auto& c : { Case { 420, 430 }, Case { 455, 450 }, Case { 441, 441 } })
    {
        ASSERT_TRUE (processor->setTunerReference (c.requested));
        EXPECT_EQ (processor->tunerReference.load(), c.stored);
        EXPECT_EQ (suvel::loadTunerReference (library.getFile()), c.stored);
    }

    // The other key and its order are kept, tunerA4 is updated in place, and schemaVersion is
    // appended.
    EXPECT_EQ (file ("Preferences.json").loadFileAsString(),
               "{\n  \"theme\": \"dark\",\n  \"tunerA4\": 441,\n  \"schemaVersion\": 1\n}\n");
}

TEST (LibraryOperationsFailure, AFailedWriteLeavesMemoryAndDiskAsTheyWere)
{
    // A file stands where the library folder must be: no write can succeed (permissions cannot
    // stop a test that runs as root).
    suvel::test::TemporaryFolder scratch;
    const auto root = scratch.getFile().getChildFile ("library");
    auto processor = suvel::test::makeProcessor (root);
    processor->presetList = suvel::test::makePresetList (3);
    ASSERT_TRUE (root.replaceWithText ("in the way"));

    // Snapshots taken before the failures; the playlists are compared as JSON text because the var
    // shares its array.
    const auto favourites = processor->favorites;
    const auto playlists = juce::JSON::toString (processor->playlists);

    struct Case { const char* what; std::function<bool()> operation; };
    const Case cases[] = {
        { "favourite", [&] { return processor->toggleFavorite ("QS2-TS-01"); } },
        { "playlist", [&] { return processor->addPlaylist ("Gig"); } },
        { "playlist entry", [&] { return processor->togglePlaylistEntry (0, "QS2-TS-01"); } },
        { "tuner reference", [&] { return processor->setTunerReference (432); } },
    };

    for (const auto& c : cases)
    {
        processor->statusMessage.clear();
        // Each failure must return false and leave a non-empty status message, cleared first so a
        // message left by an earlier case cannot pass.
        EXPECT_FALSE (c.operation()) << c.what;
        EXPECT_NE (processor->getStatusMessage(), "") << c.what;
    }

    EXPECT_EQ (processor->favorites, favourites);
    EXPECT_EQ (juce::JSON::toString (processor->playlists), playlists);
    // 440 is the value held before any write, so the failed 432 did not reach memory.
    EXPECT_EQ (processor->tunerReference.load(), 440);
    EXPECT_EQ (root.loadFileAsString(), "in the way");
}
