/*
 * Tests the library's file layer. It covers where the library root lies, how presets, favourites,
 * playlists and the tuner reference are loaded from JSON files, and how they are saved. Loading
 * must skip or replace anything outside its limits on size, count, shape or strict UTF-8, fall
 * back to empty results or defaults, and create nothing. It must still read UTF-16 files that
 * carry a byte-order mark. Saving must create missing folders, write UTF-8 with newlines only,
 * leave no temporary, keep the old file on failure and report a library-specific error text. The
 * fixture gives each test a fresh root inside a uniquely named, non-ASCII temporary folder and
 * deletes it afterwards.
 */
#include "core/library/LibraryFiles.h"
#include "PresetRecords.h"
#include "SpecialFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
class LibraryFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Not ASCII: the library's files must work under any name the user's folders have.
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile (juce::String (juce::CharPointer_UTF8 ("suvel-library-\xc4\x8d\xe2\x99\xab-")) + juce::Uuid().toString())
                   .getChildFile ("QUOR")
                   .getChildFile ("Suvel");
    }

    // Goes two levels up, to the unique folder, so everything the test made under QUOR goes with
    // it.
    void TearDown() override { root.getParentDirectory().getParentDirectory().deleteRecursively(); }

    juce::File presets() const { return root.getChildFile ("Presets"); }

    void write (const juce::File& file, const juce::String& text) const
    {
        // An ASSERT in a void helper returns only from the helper, but its failure still marks the
        // test.
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        // Writes no UTF-16 and no byte-order mark, with "\n" line endings, so the file holds
        // exactly the given text.
        ASSERT_TRUE (file.replaceWithText (text, false, false, "\n"));
    }

    void writeBytes (const juce::File& file, const std::string& bytes) const
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        // Raw bytes, for content that must reach the disk even though it is not valid text.
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    juce::String read (const juce::String& name) const { return root.getChildFile (name).loadFileAsString(); }

    juce::File root;
};

juce::StringArray playlistNames (const juce::var& playlists)
{
    juce::StringArray names;

    for (const auto& list : *playlists.getArray())
        names.add (list["name"].toString());

    return names;
}

// The playlist names that loadPlaylists gives when the file is missing or breaks the rule.
const juce::StringArray defaultNames { "Live Set", "Recording", "Ambient Ideas", "Underground Tones" };

/** The text as a Windows editor saves it as "Unicode": UTF-16 after its byte-order mark. */
std::string utf16WithMark (const juce::String& text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";

    auto put = [&bytes, bigEndian] (juce::juce_wchar unit)
    {
        // Splits a 16-bit unit into two bytes, high byte first for big-endian; for example 0x1234
        // gives 12 34 big-endian and 34 12 little-endian.
        const auto high = (char) (unit >> 8), low = (char) (unit & 0xff);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    };

    for (auto c : text)
    {
        if (c < 0x10000)
        {
            put (c);
        }
        else
        {
            // A code point above 0xFFFF becomes a surrogate pair: after subtracting 0x10000, the
            // top 10 bits are added to 0xD800 and the low 10 bits to 0xDC00, so 0x10000 gives D800
            // DC00.
            put (0xd800 + ((c - 0x10000) >> 10));
            put (0xdc00 + ((c - 0x10000) & 0x3ff));
        }
    }

    return bytes;
}
} // namespace

TEST (LibraryRoot, EmptyFolderMeansQuorSuvelInApplicationData)
{
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("QUOR/Suvel");
    // An empty File selects the default root, QUOR/Suvel under the user's application-data folder.
    EXPECT_EQ (suvel::getLibraryRoot (juce::File()), expected);
#if JUCE_WINDOWS
    // The roaming application-data folder, the one that follows the user from machine to machine.
    EXPECT_EQ (expected.getParentDirectory().getParentDirectory(),
               juce::File (juce::SystemStats::getEnvironmentVariable ("APPDATA", {})));
#endif

    const auto chosen = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("elsewhere");
    // A non-empty folder is used as it is, with nothing appended.
    EXPECT_EQ (suvel::getLibraryRoot (chosen), chosen);
}

TEST_F (LibraryFilesTest, LoadsAtMost1024PresetFilesInCaseInsensitiveOrder)
{
    for (int i = 0; i < 1030; ++i)
    {
        // Alternates the prefix case, so a case-sensitive sort would put every "A" name before
        // every "a" one; i = 1 gives "A0001" and i = 2 gives "a0002".
        const auto stem = juce::String (i % 2 == 0 ? "a" : "A") + juce::String (i).paddedLeft ('0', 4);
        write (presets().getChildFile (stem + ".json"), "{\"name\": \"" + stem + "\"}");
    }

    const auto loaded = suvel::loadUserPresets (root);

    // Of 1030 files only the first 1024 in case-insensitive order are kept, so numbers 0 to 1023
    // come back in order and 1024 to 1029 are dropped.
    ASSERT_EQ (loaded.size(), 1024u);
    for (int i = 0; i < 1024; ++i)
        EXPECT_EQ (loaded[(size_t) i]["name"].toString().substring (1).getIntValue(), i);
}

TEST_F (LibraryFilesTest, SkipsFilesThatCannotHoldAPreset)
{
    write (presets().getChildFile ("0-empty.json"), "");
    // About 3 MB of name puts this file over the size that loading accepts.
    write (presets().getChildFile ("1-huge.json"), "{\"name\": \"" + juce::String::repeatedString ("x", 3 * 1024 * 1024) + "\"}");
    write (presets().getChildFile ("2-array.json"), "[1, 2]");
    write (presets().getChildFile ("3-text.json"), "not json at all");
    // Deeply nested and never closed; loading must skip it without failing.
    write (presets().getChildFile ("4-deep.json"), juce::String::repeatedString ("{\"a\": ", 100000));
    write (presets().getChildFile ("5-other.txt"), "{\"name\": \"other\"}");
    write (presets().getChildFile ("6-kept.json"), "{\"name\": \"kept\"}");
    // A leftover temporary does not end in .json, so it is not loaded.
    write (presets().getChildFile ("7-leftover.json.tmp-1a2b3c4d"), "{\"name\": \"leftover\"}");
    ASSERT_TRUE (presets().getChildFile ("8-folder.json").createDirectory().wasOk());
    // Holds a byte sequence that strict UTF-8 rejects.
    writeBytes (presets().getChildFile ("9-overlong.json"), "{\"name\": \"\xc0\xaf\"}");

    std::vector<std::unique_ptr<suvel::test::PlacedSpecialFile>> placed;
    // Each special file kind is placed as a .json in the presets folder and must be skipped as
    // well.
    for (const auto& special : suvel::test::specialFiles)
    {
        const auto name = "9-" + juce::String (special.name).replaceCharacter (' ', '-') + ".json";
        placed.push_back (std::make_unique<suvel::test::PlacedSpecialFile> (special.kind, presets().getChildFile (name)));
        suvel::test::specialFileMade (special, placed.back()->problem);
    }

    const auto loaded = suvel::loadUserPresets (root);

    // Only "kept" survives; on failure the message shows the first 200 characters of the first
    // record found.
    ASSERT_EQ (loaded.size(), 1u) << juce::JSON::toString (loaded.front()).substring (0, 200);
    EXPECT_EQ (loaded[0]["name"].toString(), "kept");
}

TEST_F (LibraryFilesTest, MissingFolderLoadsDefaults)
{
    EXPECT_TRUE (suvel::loadUserPresets (root).empty());
    EXPECT_TRUE (suvel::loadFavorites (root).isEmpty());
    EXPECT_EQ (playlistNames (suvel::loadPlaylists (root)), defaultNames);
    // 440 is the default tuner reference.
    EXPECT_EQ (suvel::loadTunerReference (root), 440);
    EXPECT_FALSE (root.exists()); // loading never creates anything
}

TEST_F (LibraryFilesTest, FavoritesKeepShortUniqueStrings)
{
    write (root.getChildFile ("Favorites.json"),
           "{\"schemaVersion\": 1, \"ids\": [\"QS2-CF-01\", \"QS2-CF-01\", 5, \"\", \""
               + juce::String::repeatedString ("x", 65) + "\", \"qs2-cf-01\"]}");

    // A repeat, a number and the 65-character id are dropped, while the empty string and the
    // lower-case id stay, so duplicates are found case-sensitively and order is kept.
    EXPECT_EQ (suvel::loadFavorites (root), (juce::StringArray { "QS2-CF-01", "", "qs2-cf-01" }));
}

TEST_F (LibraryFilesTest, TextThatIsNotStrictUtf8CountsAsNotJson)
{
    writeBytes (root.getChildFile ("Favorites.json"), "{\"ids\": [\"a\", \"\xc0\xaf\"]}");
    writeBytes (root.getChildFile ("Playlists.json"), "[{\"name\": \"Gig \xed\xa0\x80\", \"ids\": []}]");
    writeBytes (root.getChildFile ("Preferences.json"), "{\"tunerA4\": 432, \"x\": \"\xf4\x90\x80\x80\"}");

    // One bad sequence makes the whole file count as not JSON, so each loader falls back: no
    // favourites, the default playlists and 440 in place of 432.
    EXPECT_TRUE (suvel::loadFavorites (root).isEmpty());
    EXPECT_EQ (playlistNames (suvel::loadPlaylists (root)), defaultNames);
    EXPECT_EQ (suvel::loadTunerReference (root), 440);
}

TEST_F (LibraryFilesTest, FilesInUtf16AfterTheirMarkAreReadInEitherByteOrder)
{
    // A letter beyond ASCII and one that UTF-16 writes as a surrogate pair.
    const juce::String text = juce::CharPointer_UTF8 ("\xc4\x8d\xf0\x9f\x8e\xb8");
    auto processor = suvel::test::makeProcessor (root);
    const auto chosen = root.getParentDirectory().getChildFile ("chosen.json");

    struct Row { const char* what; juce::File file; juce::String json; std::function<bool()> isRead; };
    const Row rows[] = {
        { "favourites", root.getChildFile ("Favorites.json"), "{\"ids\": [\"QS2-CF-01\", \"" + text + "\"]}",
          [&] { return suvel::loadFavorites (root) == juce::StringArray { "QS2-CF-01", text }; } },
        { "playlists", root.getChildFile ("Playlists.json"), "[{\"name\": \"Gig " + text + "\", \"ids\": []}]",
          [&] { return playlistNames (suvel::loadPlaylists (root)) == juce::StringArray { "Gig " + text }; } },
        { "preferences", root.getChildFile ("Preferences.json"), "{\"tunerA4\": 432, \"note\": \"" + text + "\"}",
          [&] { return suvel::loadTunerReference (root) == 432; } },
        // The framework writes JSON in ASCII; the file holds the letters themselves.
        { "import", chosen, juce::JSON::toString (suvel::test::makePresetRecord ("QS2-TS-01", "Bloom @")).replace ("Bloom @", "Bloom " + text),
          [&]
          {
              auto& presets = processor->getLibrary();
              // An imported preset is appended, so its name is read from the last entry.
              return presets.importPresetFile (chosen, false)
                     && presets.getPreset (presets.getPresets().size() - 1)["name"].toString() == "Bloom " + text;
          } },
    };

    for (const auto& row : rows)
    {
        for (const bool bigEndian : { false, true })
        {
            // The same file is rewritten for each byte order; in the import row each pass adds a
            // preset, and the last one is checked.
            writeBytes (row.file, utf16WithMark (row.json, bigEndian));
            EXPECT_TRUE (row.isRead()) << row.what << (bigEndian ? ", big-endian" : ", little-endian");
        }
    }
}

TEST_F (LibraryFilesTest, FavoritesFileOverOneMegabyteIsIgnored)
{
    // A 1048576-character pad puts the file just over one megabyte, so even the valid "a" id is
    // not loaded.
    write (root.getChildFile ("Favorites.json"),
           "{\"ids\": [\"a\"], \"pad\": \"" + juce::String::repeatedString ("x", 1048576) + "\"}");

    EXPECT_TRUE (suvel::loadFavorites (root).isEmpty());
}

TEST_F (LibraryFilesTest, PlaylistFilesThatBreakTheRuleGiveTheDefaults)
{
    struct Case { const char* what; juce::String text; juce::StringArray names; };
    // Nine well-formed lists, one more than the eight allowed.
    juce::String nine = "[";
    for (int i = 0; i < 9; ++i)
        nine << (i > 0 ? ", " : "") << "{\"name\": \"L" << i << "\", \"ids\": []}";
    nine << "]";

    const Case cases[] = {
        { "empty array", "[]", {} },
        { "blanks kept", "[{\"name\": \" Gig \", \"ids\": [\"QS2-CF-01\"]}]", { " Gig " } },
        { "nine lists", nine, defaultNames },
        { "names differ in case", "[{\"name\": \"Gig\", \"ids\": []}, {\"name\": \"GIG\", \"ids\": []}]", defaultNames },
        { "41 characters", "[{\"name\": \"" + juce::String::repeatedString ("n", 41) + "\", \"ids\": []}]", defaultNames },
        { "empty id", "[{\"name\": \"Gig\", \"ids\": [\"\"]}]", defaultNames },
        { "not an object", "[\"Gig\"]", defaultNames },
        { "wrapped in an object", "{\"playlists\": []}", defaultNames },
        { "not json", "[{", defaultNames },
    };

    for (const auto& c : cases)
    {
        write (root.getChildFile ("Playlists.json"), c.text);
        EXPECT_EQ (playlistNames (suvel::loadPlaylists (root)), c.names) << c.what;
    }
}

TEST (PlaylistRule, IdsMustBeShortNonEmptyStringsAndAtMost1100)
{
    auto playlist = [] (juce::Array<juce::var> ids)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("name", "Gig");
        object->setProperty ("ids", ids);
        return juce::var (juce::Array<juce::var> { juce::var (object) });
    };

    juce::Array<juce::var> many;
    for (int i = 0; i < 1100; ++i)
        many.add ("id" + juce::String (i));

    // 1100 ids is the most a playlist may hold; the 1101st makes the rule fail.
    EXPECT_TRUE (suvel::validatePlaylists (playlist (many)));
    many.add ("one more");
    EXPECT_FALSE (suvel::validatePlaylists (playlist (many)));
    // 64 characters is the longest id accepted; 65 characters, or a number, is refused.
    EXPECT_TRUE (suvel::validatePlaylists (playlist ({ juce::String::repeatedString ("x", 64) })));
    EXPECT_FALSE (suvel::validatePlaylists (playlist ({ juce::String::repeatedString ("x", 65) })));
    EXPECT_FALSE (suvel::validatePlaylists (playlist ({ 5 })));
    // A void var is not a playlist array, so it fails the rule.
    EXPECT_FALSE (suvel::validatePlaylists (juce::var()));
}

TEST_F (LibraryFilesTest, TunerReferenceIsClampedAndReadAsANumber)
{
    struct Case { const char* text; int expected; };
    // Values are clamped to 430..450, a numeric string is read as its number, a fraction is cut
    // down (441.9 gives 441), and a missing key, a non-object or unparsable text gives 440.
    const Case cases[] = {
        { "{\"tunerA4\": 500}", 450 },
        { "{\"tunerA4\": 420}", 430 },
        { "{\"tunerA4\": \"432\"}", 432 },
        { "{\"tunerA4\": 441.9}", 441 },
        { "{\"other\": true}", 440 },
        { "[440]", 440 },
        { "garbage", 440 },
    };

    for (const auto& c : cases)
    {
        write (root.getChildFile ("Preferences.json"), c.text);
        EXPECT_EQ (suvel::loadTunerReference (root), c.expected) << c.text;
    }
}

TEST_F (LibraryFilesTest, SavingTheTunerReferenceKeepsOtherKeysInOrder)
{
    write (root.getChildFile ("Preferences.json"), "{\"theme\": \"dark\"}");
    juce::String error;

    ASSERT_TRUE (suvel::saveTunerReference (root, 445, error));
    // The existing key stays first, then schemaVersion and tunerA4 follow, with a two-space indent
    // and a final newline.
    EXPECT_EQ (read ("Preferences.json"), "{\n  \"theme\": \"dark\",\n  \"schemaVersion\": 1,\n  \"tunerA4\": 445\n}\n");
    EXPECT_EQ (suvel::loadTunerReference (root), 445);

    ASSERT_TRUE (suvel::saveTunerReference (root, 470, error));
    // Saving 470 succeeds without an error text, yet loading gives 450 because of the clamp.
    EXPECT_EQ (suvel::loadTunerReference (root), 450);
    EXPECT_TRUE (error.isEmpty());
}

TEST_F (LibraryFilesTest, SavingCreatesTheMissingFoldersAndWritesNewlinesOnly)
{
    juce::String error;
    auto* record = new juce::DynamicObject();
    record->setProperty ("id", "0123456789abcdef0123456789abcdef");
    record->setProperty ("name", juce::String (juce::CharPointer_UTF8 ("Zvu\xc4\x8dno")));
    record->setProperty ("tags", juce::Array<juce::var> { "a", "b" });

    // root does not exist yet, so the save must create both it and Presets.
    ASSERT_TRUE (suvel::saveUserPreset (root, juce::var (record), error));

    // The file is named by the record's id plus .json.
    const auto file = presets().getChildFile ("0123456789abcdef0123456789abcdef.json");
    ASSERT_TRUE (file.existsAsFile());

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto text = bytes.toString();
    EXPECT_FALSE (text.containsChar ('\r'));
    EXPECT_TRUE (text.endsWith ("}\n"));
    EXPECT_EQ (bytes.getSize(), (size_t) text.getNumBytesAsUTF8()); // raw UTF-8, no byte-order mark
    EXPECT_TRUE (text.contains (juce::CharPointer_UTF8 ("Zvu\xc4\x8dno")));
    EXPECT_EQ (presets().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1); // no temporary left
}

TEST_F (LibraryFilesTest, RecordsOverTwoMegabytesAreRefusedAndTheOldFileStays)
{
    juce::String error;
    const auto target = root.getChildFile ("Favorites.json");
    write (target, "old");

    // A JSON string of n characters is written as n + 2 quotes + 1 newline bytes.
    const auto record = [] (int bytes) { return juce::var (juce::String::repeatedString ("x", bytes - 3)); };

    // 2097153 bytes is one over 2 MB (2 * 1048576), so the write is refused and "old" stays.
    EXPECT_FALSE (suvel::writeLibraryRecord (target, record (2097153), error));
    EXPECT_EQ (error, "Library record exceeds 2 MB");
    EXPECT_EQ (target.loadFileAsString(), "old");

    error.clear();
    EXPECT_TRUE (suvel::writeLibraryRecord (target, record (2097152), error));
    // Exactly 2097152 bytes is accepted, and it is the file's final size.
    EXPECT_EQ (target.getSize(), 2097152);
    EXPECT_TRUE (error.isEmpty());
}

TEST_F (LibraryFilesTest, AFileWhereAFolderMustBeIsNamedInTheLibrarysWords)
{
    const auto quor = root.getParentDirectory();
    const auto presetRecord = juce::var (new juce::DynamicObject());
    presetRecord.getDynamicObject()->setProperty ("id", "0123456789abcdef0123456789abcdef");

    struct Case { const char* what; juce::File blocker; std::function<bool (juce::String&)> save; juce::String message; };
    const Case cases[] = {
        { "library folder", root, [this] (juce::String& e) { return suvel::saveFavorites (root, { "a" }, e); },
          "The Suvel library folder is a file: " + root.getFullPathName() },
        { "presets folder", presets(), [&] (juce::String& e) { return suvel::saveUserPreset (root, presetRecord, e); },
          "The Suvel presets folder is a file: " + presets().getFullPathName() },
        { "folder above the library", quor, [this] (juce::String& e) { return suvel::saveTunerReference (root, 432, e); },
          "The Suvel library folder cannot be made inside a file: " + quor.getFullPathName() },
    };

    for (const auto& c : cases)
    {
        // Each case starts with no QUOR folder and puts a file where the save needs a folder.
        quor.deleteRecursively();
        write (c.blocker, "x");

        juce::String error;
        EXPECT_FALSE (c.save (error)) << c.what;
        EXPECT_EQ (error, c.message) << c.what;
        // The file that blocks the folder must be left untouched.
        EXPECT_EQ (c.blocker.loadFileAsString(), "x") << c.what;
    }
}

TEST_F (LibraryFilesTest, AnUnusableFileIsKeptOnceEvenWhenTheWritesFail)
{
    write (root.getChildFile ("Favorites.json"), "not json");
    juce::StringArray tooMany;
    // 60000 Uuids make the favourites record larger than 2 MB, so every save attempt fails.
    for (int i = 0; i < 60000; ++i)
        tooMany.add (juce::Uuid().toString());

    // Two failed saves must still leave only one .unreadable- copy of the unusable file.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        juce::String error;
        EXPECT_FALSE (suvel::saveFavorites (root, tooMany, error));
        EXPECT_EQ (error, "Library record exceeds 2 MB");
    }

    const auto kept = root.findChildFiles (juce::File::findFiles, false, "Favorites.json.unreadable-*");
    ASSERT_EQ (kept.size(), 1);
    EXPECT_EQ (kept[0].loadFileAsString(), "not json");
    // The unusable file itself also stays, since no write took its place.
    EXPECT_EQ (read ("Favorites.json"), "not json");

    // A usable file, or none at all, needs no copy.
    juce::String error;
    // The first save finds no file and the second finds a usable one; neither makes a copy.
    ASSERT_TRUE (suvel::savePlaylists (root, juce::Array<juce::var>(), error));
    ASSERT_TRUE (suvel::savePlaylists (root, juce::Array<juce::var>(), error));
    EXPECT_EQ (root.findChildFiles (juce::File::findFiles, false, "Playlists.json.unreadable-*").size(), 0);
}

TEST_F (LibraryFilesTest, AFolderWhereTheFileMustBeCannotBeReplaced)
{
    // Favorites.json is a folder with something inside it, so the written temporary cannot take
    // its place.
    write (root.getChildFile ("Favorites.json").getChildFile ("inside"), "x");

    juce::String error;
    const auto saved = suvel::saveFavorites (root, { "a" }, error);

    EXPECT_FALSE (saved);
    EXPECT_EQ (error, "Cannot replace local library record");
    EXPECT_EQ (root.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1); // the temporary is gone
}

TEST_F (LibraryFilesTest, PlaylistSaveChecksTheRuleFirst)
{
    juce::String error;
    auto* list = new juce::DynamicObject();
    list->setProperty ("name", "");
    list->setProperty ("ids", juce::Array<juce::var>());

    // An empty name breaks the rule, so the save fails before anything is written and root is
    // never created.
    EXPECT_FALSE (suvel::savePlaylists (root, juce::Array<juce::var> { juce::var (list) }, error));
    EXPECT_EQ (error, juce::String (juce::CharPointer_UTF8 ("Use up to 8 playlists with unique names (1\xe2\x80\x93" "40 characters).")));
    EXPECT_FALSE (root.exists());
}
