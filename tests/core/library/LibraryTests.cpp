// The library on its own: what a reader holds never changes under it, and every refusal says why.

#include "core/library/Library.h"
#include "core/parameters/ParameterRegistry.h"
#include "PresetRecords.h"
#include "TestSupport.h"

#include <atomic>
#include <functional>
#include <thread>

namespace
{
using suvel::Library;
using suvel::test::makePresetList;
using suvel::test::makePresetRecord;
using suvel::test::toText;

/** Everything a snapshot holds, as text, so two snapshots compare as a whole. */
juce::String libraryDescribe (const Library::Contents& contents)
{
    // Joins the presets, favourites, playlists and current preset with "|" separators, so a change
    // in any part changes the string. A fresh library, for example, ends in "|-1:Init".
    return toText (contents.presets) + "|" + contents.favorites.joinIntoString (",") + "|" + toText (contents.playlists) + "|"
           + juce::String (contents.current.index) + ":" + contents.current.name;
}

// Each test gets a new temporary folder and a library of three generated presets. Its root is the
// child "library", which this fixture does not create. Members are initialised in declaration
// order, so `folder` exists before `root` and `library` use it.
struct LibraryTest : public ::testing::Test
{
    suvel::test::TemporaryFolder folder;
    juce::File root = folder.getFile().getChildFile ("library");
    Library library { root, makePresetList (3) };

    // Stands in for a file the user picked. It lives under "chosen", beside the library root and
    // not inside it, so deleting the root leaves it alone.
    juce::File chosenFile (const juce::String& name, const juce::String& text = {}) const
    {
        auto file = folder.getFile().getChildFile ("chosen").getChildFile (name);
        file.getParentDirectory().createDirectory();
        // With no text the file is never written, so an empty `text` yields a path that does not
        // exist.
        if (text.isNotEmpty())
            file.replaceWithText (text);
        return file;
    }
};
} // namespace

// A fresh library has no current preset: index -1 with the name "Init". It holds no favourites and
// four playlists, uses a 440 tuner reference and has a blank status.
TEST_F (LibraryTest, StartsFromTheGivenPresetsAndTheDefaults)
{
    const auto contents = library.getContents();
    EXPECT_EQ (contents.presets.size(), 3);
    EXPECT_EQ (contents.current.index, -1);
    EXPECT_EQ (contents.current.name, "Init");
    EXPECT_TRUE (contents.favorites.isEmpty());
    EXPECT_EQ (contents.playlists.size(), 4);
    EXPECT_EQ (library.getTunerReference(), 440);
    EXPECT_EQ (library.getStatusMessage(), "");
    EXPECT_EQ (library.getPreset (1)["id"].toString(), "QS2-TS-02");
    // Indexes past either end of the three presets give a void var rather than failing.
    EXPECT_TRUE (library.getPreset (3).isVoid());
    EXPECT_TRUE (library.getPreset (-1).isVoid());
}

// Each operation swaps in new lists; a snapshot taken before it describes the library as it was.
TEST_F (LibraryTest, HeldSnapshotsStayAsTakenWhileOperationsSwap)
{
    const auto sound = suvel::defaultParameterValues();
    const auto importable = chosenFile ("import.json", juce::JSON::toString (makePresetRecord ("QS2-XX-01", "Imported")));

    // Each operation returns true on success, and the label names the case in failure output.
    struct Case
    {
        const char* what;
        std::function<bool()> operation;
    };
    // The cases run in order against one library, so each builds on the ones before. "favourite
    // again" removes the favourite the previous case added, yet it still differs from the snapshot
    // taken just before it.
    const Case cases[] = {
        { "add", [&] { return library.addUserPreset (makePresetRecord (juce::Uuid().toString(), "Added"), false, false); } },
        { "add and store", [&] { return library.addUserPreset (makePresetRecord ("x", "Stored"), true, true); } },
        { "import", [&] { return library.importPresetFile (importable, true); } },
        { "save", [&] { return library.savePresetFile (chosenFile ("Saved.json"), sound, 1); } },
        { "favourite", [&] { return library.toggleFavorite ("QS2-TS-02"); } },
        { "favourite again", [&] { return library.toggleFavorite ("QS2-TS-02"); } },
        { "playlist", [&] { return library.addPlaylist ("Gig"); } },
        { "playlist entry", [&] { return library.togglePlaylistEntry (0, "QS2-TS-01"); } },
        { "current preset", [&] { library.setCurrentPreset ({ 2, "Test Sound 3" }); return true; } },
    };

    for (const auto& c : cases)
    {
        // Taken before the operation and kept across it; this is the snapshot that must not move.
        const auto held = library.getContents();
        const auto before = libraryDescribe (held);

        // ASSERT stops the test on the first refusal and prints the status text that explains it.
        ASSERT_TRUE (c.operation()) << c.what << ": " << library.getStatusMessage();

        EXPECT_EQ (libraryDescribe (held), before) << c.what;
        // A fresh snapshot must differ, so every case has to change something that
        // `libraryDescribe` shows.
        EXPECT_NE (libraryDescribe (library.getContents()), before) << c.what;
    }
}

// A reader on another thread takes snapshots while the message thread saves, imports and toggles:
// every snapshot is whole (its current preset is in its own list) and never changes once taken.
TEST_F (LibraryTest, ReadersOnAnotherThreadSeeWholeSnapshots)
{
    const auto sound = suvel::defaultParameterValues();
    const auto importable = chosenFile ("import.json", juce::JSON::toString (makePresetRecord ("QS2-XX-01", "Imported")));
    // `done` stops the reader. The counters are atomics because the reader thread writes them and
    // this thread reads them after the join.
    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 }, changedWhileHeld { 0 }, shrank { 0 }, reads { 0 };

    std::thread reader ([&]
    {
        int lastSize = 0;

        while (! done.load())
        {
            const auto contents = library.getContents();
            const int size = contents.presets.size();

            // A current index at or past the list size would mean the current preset and the list
            // came from different swaps.
            if (contents.current.index >= size)
                ++torn;
            // In this test the writer only ever adds presets, so a smaller list than the one read
            // last means an older snapshot came after a newer one.
            if (size < lastSize)
                ++shrank;

            // Yielding gives the writer a chance to swap lists while `contents` is held, before
            // the size is checked again.
            std::this_thread::yield();

            if (contents.presets.size() != size)
                ++changedWhileHeld;

            lastSize = size;
            ++reads;
        }
    });

    // Each round adds two presets, one by import and one by save, and toggles one favourite. The
    // import's second argument alternates between true and false.
    for (int round = 0; round < 10; ++round)
    {
        EXPECT_TRUE (library.importPresetFile (importable, round % 2 == 0)) << library.getStatusMessage();
        EXPECT_TRUE (library.savePresetFile (chosenFile ("Saved " + juce::String (round) + ".json"), sound, 0))
            << library.getStatusMessage();
        EXPECT_TRUE (library.toggleFavorite ("QS2-TS-01"));
    }

    // Enough reads to have met the writer, however the threads were scheduled.
    while (reads.load() < 100)
        std::this_thread::yield();

    // The reader is stopped and joined before its counters are read, so no count is still
    // changing.
    done = true;
    reader.join();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (changedWhileHeld.load(), 0);
    EXPECT_EQ (shrank.load(), 0);
    // 3 starting presets + 10 imports + 10 saves = 23; importing the same file again adds a new
    // entry each time.
    EXPECT_EQ (library.getPresets().size(), 3 + 20);
}

// Every refusal leaves its reason in the status text and changes nothing; the next success clears it.
TEST_F (LibraryTest, OperationsReportFailuresWithTheirStatusText)
{
    const auto sound = suvel::defaultParameterValues();
    // The message expected whenever the library root path is occupied by a plain file.
    const auto folderIsAFile = "The Suvel library folder is a file: " + root.getFullPathName();

    struct Case
    {
        const char* what;
        // When true, a plain file is placed at the root path before the operation, so nothing can
        // be written inside it.
        bool rootIsAFile;
        std::function<bool()> operation;
        juce::String message;
    };
    // The first five cases fail because the folder is blocked; the rest fail on their input with a
    // usable folder. "missing file" uses a path that chosenFile never wrote, and "blank name" uses
    // a name of spaces only.
    const Case cases[] = {
        { "favourite, no folder", true, [&] { return library.toggleFavorite ("QS2-TS-01"); }, folderIsAFile },
        { "playlist, no folder", true, [&] { return library.addPlaylist ("Gig"); }, folderIsAFile },
        { "playlist entry, no folder", true, [&] { return library.togglePlaylistEntry (0, "QS2-TS-01"); }, folderIsAFile },
        { "tuner reference, no folder", true, [&] { return library.setTunerReference (432); }, folderIsAFile },
        { "stored preset, no folder", true,
          [&] { return library.addUserPreset (makePresetRecord ("x", "Mine"), true, true); }, folderIsAFile },
        { "import, missing file", false, [&] { return library.importPresetFile (chosenFile ("absent.json"), true); },
          "Invalid preset size" },
        { "import, not a record", false, [&] { return library.importPresetFile (chosenFile ("text.json", "\"text\""), true); },
          "Invalid or unsupported preset schema" },
        { "add, no id", false, [&] { return library.addUserPreset (makePresetRecord ("", "Nameless"), false, false); },
          "Invalid local preset UUID" },
        { "save, blank name", false, [&] { return library.savePresetFile (chosenFile ("  .json"), sound, 0); },
          "Preset name is empty" },
        { "save, no folder for the file", false,
          [&] { return library.savePresetFile (folder.getFile().getChildFile ("no/such/folder/x.json"), sound, 0); },
          "Cannot write preset" },
    };

    for (const auto& c : cases)
    {
        // Every case starts from no library folder, so a case cannot inherit anything from the one
        // before.
        root.deleteRecursively();
        if (c.rootIsAFile)
        {
            ASSERT_TRUE (root.replaceWithText ("in the way"));
        }

        // Cleared so the status compared below comes from this operation alone.
        library.setStatusMessage ({});
        const auto before = libraryDescribe (library.getContents());
        // The tuner reference is not part of `libraryDescribe`, so it is checked separately.
        const auto reference = library.getTunerReference();

        EXPECT_FALSE (c.operation()) << c.what;
        EXPECT_EQ (library.getStatusMessage(), c.message) << c.what;
        EXPECT_EQ (libraryDescribe (library.getContents()), before) << c.what;
        EXPECT_EQ (library.getTunerReference(), reference) << c.what;
    }

    root.deleteRecursively();
    // The last case left "Cannot write preset" in the status; a successful store with the folder
    // cleared must blank it.
    ASSERT_TRUE (library.addUserPreset (makePresetRecord ("x", "Mine"), true, true));
    EXPECT_EQ (library.getStatusMessage(), "");
}

TEST_F (LibraryTest, RestoringAPresetClearsTheStatusSettingOneKeepsIt)
{
    library.setStatusMessage ("earlier");
    // Setting the current preset leaves the earlier status text in place.
    library.setCurrentPreset ({ 1, "Test Sound 2" });
    EXPECT_EQ (library.getStatusMessage(), "earlier");
    EXPECT_EQ (library.getPresetName(), "Test Sound 2");

    // Restoring the current preset clears the status as well as changing the preset.
    library.restoreCurrentPreset ({ 2, "Test Sound 3" });
    EXPECT_EQ (library.getStatusMessage(), "");
    EXPECT_EQ (library.getCurrentPreset().index, 2);
    EXPECT_EQ (library.getPresetName(), "Test Sound 3");
}
