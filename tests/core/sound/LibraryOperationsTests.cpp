/*
 * Checks the library's favourites, playlists and tuner reference against their JSON files in a
 * temporary library folder: each accepted change must update memory, write its file, and read back
 * through the matching load function. The fixture builds a processor with three listed presets,
 * and helpers read back playlist names, one playlist's ids, and the copies of a file kept as
 * `<name>.unreadable-*`. A write that cannot succeed must fail with a status message naming the
 * blocked path and leave memory and disk as they were. A file the load could not use stays
 * untouched until the first change, which keeps its bytes beside it under a timestamped name that
 * never overwrites an earlier copy.
 */
#include "core/library/LibraryFiles.h"
#include "PresetRecords.h"
#include "SpecialFiles.h"
#include "TestSupport.h"

#include <functional>
#include <regex>
#include <string>

namespace
{
// The literal is split right after the `\x93` escape; otherwise the hex escape would take the
// following "40" digits as part of itself.
const juce::String playlistMessage (juce::CharPointer_UTF8 ("Use up to 8 playlists with unique names (1\xe2\x80\x93" "40 characters)."));

class LibraryOperationsTest : public suvel::test::ProcessorFixture
{
protected:
    // Each test gets a new processor on the fixture's empty library folder.
    void SetUp() override { processor = suvel::test::makeProcessor (library.getFile(), suvel::test::makePresetList (3)); }

    juce::File file (const char* name) const { return library.getFile().getChildFile (name); }

    juce::Array<juce::File> keptCopies (const juce::String& name) const
    {
        // Non-recursive and files only. Sorting makes the order of copies predictable when several
        // share the prefix.
        auto copies = library.getFile().findChildFiles (juce::File::findFiles, false, name + ".unreadable-*");
        copies.sort();
        return copies;
    }

    // Gives the file's raw contents as a `std::string`, so it can be compared with a case's bytes.
    static std::string bytesOf (const juce::File& f)
    {
        juce::MemoryBlock bytes;
        f.loadFileAsData (bytes);
        return bytes.toString().toStdString();
    }

    juce::StringArray playlistNames() const
    {
        juce::StringArray names;
        for (const auto& list : *processor->getLibrary().getPlaylists().getArray())
            names.add (list["name"].toString());
        return names;
    }

    juce::StringArray idsOf (int playlist) const
    {
        juce::StringArray ids;
        for (const auto& id : *processor->getLibrary().getPlaylists()[playlist]["ids"].getArray())
            ids.add (id.toString());
        return ids;
    }
};
} // namespace

TEST_F (LibraryOperationsTest, FavouritesToggleAndKeepTheirOrder)
{
    // Toggling an absent id appends it. An id that is not among the listed presets is still
    // accepted as a favourite.
    ASSERT_TRUE (processor->getLibrary().toggleFavorite ("QS2-TS-01"));
    ASSERT_TRUE (processor->getLibrary().toggleFavorite ("QS2-TS-02"));
    ASSERT_TRUE (processor->getLibrary().toggleFavorite ("not-a-listed-preset"));
    EXPECT_EQ (processor->getLibrary().getFavorites(), (juce::StringArray { "QS2-TS-01", "QS2-TS-02", "not-a-listed-preset" }));

    // Removing and re-adding an id moves it to the end rather than back to its old place.
    ASSERT_TRUE (processor->getLibrary().toggleFavorite ("QS2-TS-01"));
    ASSERT_TRUE (processor->getLibrary().toggleFavorite ("QS2-TS-01"));
    EXPECT_EQ (processor->getLibrary().getFavorites(), (juce::StringArray { "QS2-TS-02", "not-a-listed-preset", "QS2-TS-01" }));

    // The exact text fixes the written format: two-space indent, `schemaVersion` before `ids`, and
    // a trailing newline.
    EXPECT_EQ (file ("Favorites.json").loadFileAsString(),
               "{\n  \"schemaVersion\": 1,\n  \"ids\": [\n    \"QS2-TS-02\",\n    \"not-a-listed-preset\",\n    \"QS2-TS-01\"\n  ]\n}\n");
    EXPECT_EQ (suvel::loadFavorites (library.getFile()), processor->getLibrary().getFavorites());
}

TEST_F (LibraryOperationsTest, PlaylistNamesAreTrimmedUniqueAndShort)
{
    EXPECT_EQ (playlistNames(), (juce::StringArray { "Live Set", "Recording", "Ambient Ideas", "Underground Tones" }));
    EXPECT_FALSE (file ("Playlists.json").exists()); // the defaults are not written at start-up

    struct Case { juce::String name; bool accepted; };
    // Names are trimmed before checking. "LIVE SET" is refused as a duplicate, so names are
    // compared without regard to case. Forty characters after trimming is accepted and 41 is not.
    // The four defaults plus four accepted names make eight, so "Seven" would be a ninth and is
    // refused.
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
        // Clearing the status first shows that an accepted name leaves it empty and a refused one
        // sets exactly `playlistMessage`.
        processor->getLibrary().setStatusMessage ({});
        EXPECT_EQ (processor->getLibrary().addPlaylist (c.name), c.accepted) << c.name;
        EXPECT_EQ (processor->getLibrary().getStatusMessage(), c.accepted ? juce::String() : playlistMessage) << c.name;
    }

    EXPECT_EQ (playlistNames().size(), 8);
    // The stored names are the trimmed forms.
    EXPECT_EQ (playlistNames()[4], juce::String::repeatedString ("n", 40));
    EXPECT_EQ (playlistNames()[5], "Gig");
    // The same names read back from disk with `loadPlaylists` show that each accepted add was
    // written.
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
    // Entries are appended in toggle order, and a second toggle of the same id removes it.
    ASSERT_TRUE (processor->getLibrary().togglePlaylistEntry (1, "QS2-TS-02"));
    ASSERT_TRUE (processor->getLibrary().togglePlaylistEntry (1, "QS2-TS-01"));
    EXPECT_EQ (idsOf (1), (juce::StringArray { "QS2-TS-02", "QS2-TS-01" }));

    ASSERT_TRUE (processor->getLibrary().togglePlaylistEntry (1, "QS2-TS-02"));
    EXPECT_EQ (idsOf (1), (juce::StringArray { "QS2-TS-01" }));
    const auto written = file ("Playlists.json").loadFileAsString();

    // With four playlists, indexes -1 and 4 are out of range. An id not among the listed presets
    // is refused here, unlike for favourites. All three failures leave the earlier status and the
    // written file untouched.
    processor->getLibrary().setStatusMessage ("earlier");
    EXPECT_FALSE (processor->getLibrary().togglePlaylistEntry (-1, "QS2-TS-01"));
    EXPECT_FALSE (processor->getLibrary().togglePlaylistEntry (4, "QS2-TS-01"));
    EXPECT_FALSE (processor->getLibrary().togglePlaylistEntry (0, "QS2-GONE-01"));
    EXPECT_EQ (processor->getLibrary().getStatusMessage(), "earlier");
    EXPECT_EQ (file ("Playlists.json").loadFileAsString(), written);
}

TEST_F (LibraryOperationsTest, AnIdListedTwiceLeavesWithOneToggle)
{
    // The file is written by hand with QS2-TS-01 listed twice. One toggle removes both
    // occurrences, taking the list from three ids to one.
    file ("Playlists.json").replaceWithText ("[{\"name\": \"Gig\", \"ids\": [\"QS2-TS-01\", \"QS2-TS-02\", \"QS2-TS-01\"]}]");
    auto reopened = suvel::test::makeProcessor (library.getFile(), suvel::test::makePresetList (3));

    ASSERT_TRUE (reopened->getLibrary().togglePlaylistEntry (0, "QS2-TS-01"));
    ASSERT_EQ (reopened->getLibrary().getPlaylists()[0]["ids"].size(), 1);
    EXPECT_EQ (reopened->getLibrary().getPlaylists()[0]["ids"][0].toString(), "QS2-TS-02");
}

TEST_F (LibraryOperationsTest, TunerReferenceIsClampedAndStored)
{
    file ("Preferences.json").replaceWithText ("{\"theme\": \"dark\", \"tunerA4\": 440}");

    struct Case { int requested; int stored; };
    // 420 is raised to 430 and 455 is lowered to 450, while 441 lies between and is kept. Each
    // stored value is read back from disk as well.
    for (const auto& c : { Case { 420, 430 }, Case { 455, 450 }, Case { 441, 441 } })
    {
        ASSERT_TRUE (processor->getLibrary().setTunerReference (c.requested));
        EXPECT_EQ (processor->getLibrary().getTunerReference(), c.stored);
        EXPECT_EQ (suvel::loadTunerReference (library.getFile()), c.stored);
    }

    // The unknown `theme` key survives the rewrite, and `schemaVersion` is added after the
    // existing keys.
    EXPECT_EQ (file ("Preferences.json").loadFileAsString(),
               "{\n  \"theme\": \"dark\",\n  \"tunerA4\": 441,\n  \"schemaVersion\": 1\n}\n");
}

TEST (LibraryOperationsFailure, AFailedWriteLeavesMemoryAndDiskAsTheyWere)
{
    // A file stands where the library folder must be: no write can succeed (permissions cannot
    // stop a test that runs as root).
    suvel::test::TemporaryFolder scratch;
    const auto root = scratch.getFile().getChildFile ("library");
    auto processor = suvel::test::makeProcessor (root, suvel::test::makePresetList (3));
    // The file is placed only after the processor has started, so start-up runs normally and every
    // later write is blocked.
    ASSERT_TRUE (root.replaceWithText ("in the way"));

    // Snapshots taken before the failing operations, to show that none of them changed memory.
    const auto favourites = processor->getLibrary().getFavorites();
    const auto playlists = juce::JSON::toString (processor->getLibrary().getPlaylists());

    struct Case { const char* what; std::function<bool()> operation; };
    const Case cases[] = {
        { "favourite", [&] { return processor->getLibrary().toggleFavorite ("QS2-TS-01"); } },
        { "playlist", [&] { return processor->getLibrary().addPlaylist ("Gig"); } },
        { "playlist entry", [&] { return processor->getLibrary().togglePlaylistEntry (0, "QS2-TS-01"); } },
        { "tuner reference", [&] { return processor->getLibrary().setTunerReference (432); } },
    };

    for (const auto& c : cases)
    {
        processor->getLibrary().setStatusMessage ({});
        EXPECT_FALSE (c.operation()) << c.what;
        EXPECT_EQ (processor->getLibrary().getStatusMessage(), "The Suvel library folder is a file: " + root.getFullPathName()) << c.what;
    }

    EXPECT_EQ (processor->getLibrary().getFavorites(), favourites);
    EXPECT_EQ (juce::JSON::toString (processor->getLibrary().getPlaylists()), playlists);
    // 440 is the tuner reference the library holds before the failed `setTunerReference (432)`.
    EXPECT_EQ (processor->getLibrary().getTunerReference(), 440);
    EXPECT_EQ (root.loadFileAsString(), "in the way");
}

TEST_F (LibraryOperationsTest, AFileThatCouldNotBeUsedIsKeptBesideItBeforeTheFirstChange)
{
    // Builds nine playlists, one more than the eight allowed. The other two cases are a favourites
    // file padded past 1 MiB and preferences cut off mid-object, so each case holds bytes the load
    // does not use.
    juce::String nine = "[";
    for (int i = 0; i < 9; ++i)
        nine << (i > 0 ? ", " : "") << "{\"name\": \"L" << i << "\", \"ids\": []}";
    nine << "]";

    struct Case
    {
        const char* name;
        std::string bytes;
        std::function<bool (suvel::SuvelProcessor&)> change;
    };
    const Case cases[] = {
        { "Playlists.json", nine.toStdString(), [] (suvel::SuvelProcessor& p) { return p.getLibrary().addPlaylist ("Gig " + juce::String (p.getLibrary().getPlaylists().size())); } },
        { "Favorites.json", "{\"ids\": [\"QS2-TS-01\"], \"pad\": \"" + std::string (1048576, 'x') + "\"}",
          [] (suvel::SuvelProcessor& p) { return p.getLibrary().toggleFavorite ("QS2-TS-02"); } },
        { "Preferences.json", "{\"tunerA4\": 432,", [] (suvel::SuvelProcessor& p) { return p.getLibrary().setTunerReference (445); } },
    };

    for (const auto& c : cases)
    {
        const auto target = file (c.name);
        ASSERT_TRUE (target.replaceWithData (c.bytes.data(), c.bytes.size()));

        // Loading stays silent and leaves the file alone.
        auto reopened = suvel::test::makeProcessor (library.getFile(), suvel::test::makePresetList (3));
        // On load, an unusable file produces no status message and no kept copy.
        EXPECT_EQ (reopened->getLibrary().getStatusMessage(), "") << c.name;
        EXPECT_EQ (keptCopies (c.name).size(), 0) << c.name;

        ASSERT_TRUE (c.change (*reopened)) << c.name << ": " << reopened->getLibrary().getStatusMessage();
        // The first change keeps exactly one copy, named `<name>.unreadable-YYYYMMDD-HHMMSS`. The
        // copy holds the original bytes, and the target file is rewritten.
        const auto kept = keptCopies (c.name);
        ASSERT_EQ (kept.size(), 1) << c.name;
        EXPECT_TRUE (std::regex_match (kept[0].getFileName().toStdString(),
                                       std::regex (std::string (c.name) + "\\.unreadable-[0-9]{8}-[0-9]{6}")))
            << kept[0].getFileName();
        EXPECT_EQ (bytesOf (kept[0]), c.bytes) << c.name;
        EXPECT_NE (bytesOf (target), c.bytes) << c.name;

        // The file is usable now: the next change keeps nothing more.
        ASSERT_TRUE (c.change (*reopened)) << c.name;
        // The target now holds what the first change wrote, so the second change keeps no further
        // copy.
        EXPECT_EQ (keptCopies (c.name).size(), 1) << c.name;
    }
}

TEST_F (LibraryOperationsTest, AKeptCopyNeverReplacesAnEarlierOne)
{
    // Earlier copies under this second's name and the next few seconds' names.
    juce::Array<juce::File> earlier;
    const auto now = juce::Time::getCurrentTime();
    // Pre-creates copies named for this second and the next three, so the kept copy's timestamp
    // name is already taken even if the change runs a few seconds late.
    for (int second = 0; second < 4; ++second)
    {
        const auto name = "Favorites.json.unreadable-" + (now + juce::RelativeTime::seconds (second)).formatted ("%Y%m%d-%H%M%S");
        earlier.add (file (name.toRawUTF8()));
        ASSERT_TRUE (earlier.getLast().replaceWithText ("earlier " + juce::String (second)));
    }

    ASSERT_TRUE (file ("Favorites.json").replaceWithText ("not json"));
    // This processor is made without a preset list; favourites accept unlisted ids, so the toggle
    // can still succeed.
    auto reopened = suvel::test::makeProcessor (library.getFile());
    ASSERT_TRUE (reopened->getLibrary().toggleFavorite ("QS2-TS-01"));

    for (int second = 0; second < 4; ++second)
        EXPECT_EQ (earlier[second].loadFileAsString(), "earlier " + juce::String (second));

    const auto kept = keptCopies ("Favorites.json");
    // Four earlier copies plus one new one. Exactly one copy holds "not json", so the new copy
    // went under an unused name.
    ASSERT_EQ (kept.size(), 5);
    int holdingTheOldBytes = 0;
    for (const auto& copy : kept)
        holdingTheOldBytes += copy.loadFileAsString() == "not json" ? 1 : 0;
    EXPECT_EQ (holdingTheOldBytes, 1);
}

TEST_F (LibraryOperationsTest, ASpecialFileIsKeptAsItIsWithoutBeingRead)
{
    // Puts a symbolic link to a device where `Favorites.json` must be. The test is skipped where
    // such a link cannot be made.
    const suvel::test::PlacedSpecialFile link (suvel::test::linkToDevice, file ("Favorites.json"));
    if (! suvel::test::symbolicLinkMade (link.problem))
        GTEST_SKIP() << "No symbolic link here: " << link.problem;

    const auto device = file ("Favorites.json").getLinkedTarget();
    ASSERT_NE (device, file ("Favorites.json"));
    auto reopened = suvel::test::makeProcessor (library.getFile());

    ASSERT_TRUE (reopened->getLibrary().toggleFavorite ("QS2-TS-01"));
    const auto kept = keptCopies ("Favorites.json");
    ASSERT_EQ (kept.size(), 1);
    // The kept copy is the link itself, still pointing at the device, not a copy of the device's
    // contents. The new favourites file is then written and reads back as one id.
    EXPECT_TRUE (kept[0].isSymbolicLink());
    EXPECT_EQ (kept[0].getLinkedTarget(), device);
    EXPECT_EQ (suvel::loadFavorites (library.getFile()), (juce::StringArray { "QS2-TS-01" }));
}
