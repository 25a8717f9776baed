/*
 * Runs library writes on a small disk that has been filled until only a few kilobytes remain. Each
 * write must fail with its own message and leave files and in-memory library state as they were.
 * The NearlyFullDisk fixture owns a scratch folder and a 2 MB SmallDisk built on it. It skips the
 * test when the disk cannot be made, unless every test must run. The one test walks a table of
 * cases. Each case prepares a library in its own row folder, records files and library state,
 * fills the disk, runs one operation, compares everything afterwards, and then empties the disk
 * for the next row.
 */
#include "core/library/LibraryFiles.h"
#include "PresetRecords.h"
#include "SmallDisk.h"
#include "TestSupport.h"

#include <functional>
#include <map>

namespace
{
using suvel::test::makePresetRecord;

/** A small disk of this test's own. */
class NearlyFullDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto& attempt = smallDisk.attempt;

        // A refused disk leads to a skip only when mustRunEveryTest is false; otherwise the
        // assertion below fails with the attempt's problem text.
        if (attempt.refused && ! suvel::test::mustRunEveryTest())
            GTEST_SKIP() << attempt.problem;

        ASSERT_TRUE (attempt.worked()) << attempt.problem;
    }

    const juce::File& disk() const { return smallDisk.folder(); }

    /** Every file under the folder with its bytes. */
    static std::map<juce::String, juce::MemoryBlock> contentsOf (const juce::File& folder)
    {
        // Keys are full paths, so two maps compare equal only when the same files exist with the
        // same bytes; operator[] creates the entry that loadFileAsData then fills.
        std::map<juce::String, juce::MemoryBlock> contents;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
            entry.getFile().loadFileAsData (contents[entry.getFile().getFullPathName()]);

        return contents;
    }

    static juce::StringArray temporaryFilesIn (const juce::File& folder)
    {
        juce::StringArray names;

        // Searches recursively for names containing ".tmp-", so any leftover temporary under the
        // folder shows up in the comparison.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*.tmp-*", juce::File::findFiles))
            names.add (entry.getFile().getFullPathName());

        return names;
    }

    suvel::test::TemporaryFolder scratch;
    // Declared after scratch, so it is built inside a scratch folder that already exists and is
    // destroyed before that folder is.
    suvel::test::SmallDisk smallDisk { scratch.getFile(), 2 * 1024 * 1024 };
};

/** A preset record whose file takes several pages, with the key that a save carries along. */
juce::var largePresetRecord()
{
    auto record = makePresetRecord ("QS2-XX-01", "Large");
    // 12000 characters of "o" make the record's file span several pages, well past the 4096 bytes
    // left free.
    record.getDynamicObject()->setProperty ("authoredOverrides", juce::String::repeatedString ("o", 12000));
    return record;
}

juce::StringArray manyIds (int count)
{
    juce::StringArray ids;
    // Fresh Uuids keep every id distinct, so a few hundred of them make the favourites and
    // playlists files large.
    for (int i = 0; i < count; ++i)
        ids.add (juce::Uuid().toString());
    return ids;
}
} // namespace

TEST_F (NearlyFullDisk, AWriteCutShortFailsWithItsTextAndLosesNothing)
{
    const auto noSpace = suvel::test::SmallDisk::noSpaceText();
    // Lies outside the small disk, so the import source and the save target there are unaffected
    // by the fill.
    const auto outside = scratch.getFile().getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory().wasOk());

    struct Case
    {
        const char* what;
        std::function<void (const juce::File& library, std::unique_ptr<suvel::SuvelProcessor>&)> prepare;
        std::function<bool (const juce::File& library, suvel::SuvelProcessor&)> operation;
        juce::String message;
    };

    const auto importable = outside.getChildFile ("import.json");
    ASSERT_TRUE (importable.replaceWithText (juce::JSON::toString (largePresetRecord())));

    // Imports the large preset and makes it current, so the saves that follow write a record
    // spanning several pages.
    auto makeLargePresetCurrent = [importable] (const juce::File&, std::unique_ptr<suvel::SuvelProcessor>& p)
    {
        auto& presets = p->getLibrary();
        ASSERT_TRUE (presets.importPresetFile (importable, false)) << presets.getStatusMessage();
        // The imported preset is appended last, so size - 1 selects it.
        presets.setCurrentPreset ({ presets.getPresets().size() - 1 });
    };

    const Case cases[] = {
        { "favourites",
          [] (const juce::File& library, std::unique_ptr<suvel::SuvelProcessor>& p)
          {
              juce::String error;
              // Written before the processor is made, so the library starts with 300 favourites
              // and a toggle must rewrite the whole large file.
              ASSERT_TRUE (suvel::saveFavorites (library, manyIds (300), error));
              p = suvel::test::makeProcessor (library);
          },
          [] (const juce::File&, suvel::SuvelProcessor& p) { return p.getLibrary().toggleFavorite ("QS2-CF-01"); }, noSpace },
        { "playlists",
          [] (const juce::File& library, std::unique_ptr<suvel::SuvelProcessor>& p)
          {
              juce::Array<juce::var> lists;
              for (auto* name : { "Gig", "Studio", "Home" })
              {
                  juce::Array<juce::var> ids;
                  for (const auto& id : manyIds (100))
                      ids.add (id);
                  lists.add (suvel::test::makeObject ({ { "name", name }, { "ids", ids } }));
              }
              juce::String error;
              // Three lists of 100 ids each give a large playlists file that adding one more list
              // must rewrite.
              ASSERT_TRUE (suvel::savePlaylists (library, lists, error));
              p = suvel::test::makeProcessor (library);
          },
          [] (const juce::File&, suvel::SuvelProcessor& p) { return p.getLibrary().addPlaylist ("Rehearsal"); }, noSpace },
        { "import",
          [importable] (const juce::File&, std::unique_ptr<suvel::SuvelProcessor>& p)
          { ASSERT_TRUE (p->getLibrary().importPresetFile (importable, false)); },
          [importable] (const juce::File&, suvel::SuvelProcessor& p) { return p.getLibrary().importPresetFile (importable, true); }, noSpace },
        { "save, chosen file", makeLargePresetCurrent,
          [] (const juce::File& library, suvel::SuvelProcessor& p) { return p.getSound().savePresetFile (library.getSiblingFile ("Chosen.suvel.json")); },
          "Preset write failed" },
        { "save, library copy", makeLargePresetCurrent,
          [outside] (const juce::File&, suvel::SuvelProcessor& p) { return p.getSound().savePresetFile (outside.getChildFile ("Mine.json")); },
          "Preset file saved, but local library failed: " + noSpace },
    };

    int row = 0;

    for (const auto& c : cases)
    {
        // Each case gets its own folder on the disk, so earlier rows' files stay out of later
        // rows' snapshots.
        const auto folder = disk().getChildFile ("row-" + juce::String (row++));
        const auto library = folder.getChildFile ("library");
        auto processor = suvel::test::makeProcessor (library);
        c.prepare (library, processor);
        // An ASSERT inside a prepare lambda returns only from the lambda, so the fatal-failure
        // flag is checked here to stop the test.
        ASSERT_FALSE (HasFatalFailure()) << c.what;

        // The chosen file of a save on the disk is in place before the disk fills.
        library.getSiblingFile ("Chosen.suvel.json").replaceWithText ("an earlier save");

        const auto before = contentsOf (folder);
        const auto presets = processor->getLibrary().getPresets().size();
        const auto favourites = processor->getLibrary().getFavorites();
        const auto playlists = juce::JSON::toString (processor->getLibrary().getPlaylists());
        // Leaves 4096 bytes free, less than any record prepared above needs.
        smallDisk.fillLeaving (4096);
        ASSERT_FALSE (HasFatalFailure()) << c.what;

        EXPECT_FALSE (c.operation (library, *processor)) << c.what;
        EXPECT_EQ (processor->getLibrary().getStatusMessage(), c.message) << c.what;

        // The whole row folder must match byte for byte, so a failed write may neither cut short
        // nor replace an old file.
        EXPECT_TRUE (contentsOf (folder) == before) << c.what << ": the old files changed";
        EXPECT_EQ (temporaryFilesIn (disk()), juce::StringArray()) << c.what;
        EXPECT_EQ (temporaryFilesIn (outside), juce::StringArray()) << c.what;
        EXPECT_EQ (processor->getLibrary().getPresets().size(), presets) << c.what;
        EXPECT_EQ (processor->getLibrary().getFavorites(), favourites) << c.what;
        EXPECT_EQ (juce::JSON::toString (processor->getLibrary().getPlaylists()), playlists) << c.what;

        // Must report true before the next row fills the disk again.
        ASSERT_TRUE (smallDisk.empty());
    }

    // A later start finds what was there before.
    EXPECT_EQ (suvel::loadFavorites (disk().getChildFile ("row-0/library")).size(), 300);
    EXPECT_EQ (suvel::loadPlaylists (disk().getChildFile ("row-1/library")).size(), 3);
}
