/*
 * Drives the processor's preset library through adding records, importing files, saving the
 * current sound and scanning a Presets folder at start-up. The fixture builds a processor over a
 * temporary library folder with a three-preset list. Files the user would pick go in a "chosen"
 * subfolder. The library's own copies land in "Presets" as <id>.json, so tests check that folder
 * to see whether anything was written. Most tests assert the status message, the list size and the
 * current preset, since a refused operation must leave all three as they were.
 */
#include "core/library/LibraryFiles.h"
#include "PresetRecords.h"
#include "SpecialFiles.h"
#include "TestSupport.h"

#include <functional>

namespace
{
using suvel::test::makeObject;
using suvel::test::makePresetList;
using suvel::test::makePresetRecord;

// Callers pass only vars that hold objects. Because a var shares its DynamicObject, setting a
// property through this reference changes the record that the caller and the library both see.
juce::DynamicObject& userPresetObjectOf (const juce::var& v)
{
    return *v.getDynamicObject();
}


class UserPresetTest : public suvel::test::ProcessorFixture
{
protected:
    // Every test starts with the three listed presets, which is why refused operations expect a
    // list size of 3.
    void SetUp() override { processor = suvel::test::makeProcessor (library.getFile(), makePresetList (3)); }

    juce::File presetsFolder() const { return library.getFile().getChildFile ("Presets"); }
    int listSize() const { return processor->getLibrary().getPresets().size(); }
    // This assumes the list is not empty.
    juce::var last() const { return processor->getLibrary().getPresets()[listSize() - 1]; }

    // No byte-order mark is written, and line endings are plain "\n".
    juce::File writeFile (const juce::String& name, const juce::String& text) const
    {
        auto file = library.getFile().getChildFile ("chosen").getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text, false, false, "\n");
        return file;
    }

    // The raw bytes reach the importer unchanged, so malformed UTF-8 is tested as it would be read
    // from disk.
    juce::File writeBytes (const juce::String& name, const std::string& bytes) const
    {
        auto file = chosenFile (name);
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    // This creates the folder but never the file, which is how the "missing" import case gets a
    // file that does not exist.
    juce::File chosenFile (const juce::String& name) const
    {
        auto folder = library.getFile().getChildFile ("chosen");
        folder.createDirectory();
        return folder.getChildFile (name);
    }
};
} // namespace

// The rules themselves are tested on their own; here, that the processor reports their verdict,
// clears an earlier message on success and adds only what they accept.
TEST_F (UserPresetTest, AddingReportsTheRulesVerdict)
{
    using Edit = std::function<void (juce::var&)>;
    // Each edit sets one top-level property of the record.
    auto set = [] (const char* key, juce::var value) -> Edit
    {
        return [key, value] (juce::var& r) { userPresetObjectOf (r).setProperty (key, value); };
    };

    struct Case { const char* what; Edit edit; juce::String message; };
    // An empty message means the record must be accepted. Any other message is the exact status
    // the rules must report.
    const Case cases[] = {
        { "factory record", [] (juce::var&) {}, "" },
        { "schema 2", set ("schemaVersion", 2), "Invalid or unsupported preset schema" },
        { "custom cabinet", [] (juce::var& r) { userPresetObjectOf (r["parameters"]).setProperty ("cab.model", 3); }, "" },
        { "responses not a list", set ("cabinetIRs", "Cab.wav"), "Invalid cabinet IR reference" },
        { "tags not an array", set ("tags", "clean"), "Missing preset metadata" },
        { "listed id", set ("id", "QS2-TS-02"), "" }, // an import gets an id of its own
    };

    for (const auto& c : cases)
    {
        // A fresh record for each case keeps one case's edit out of the next.
        auto record = makePresetRecord ("QS2-XX-01", "Import Me");
        c.edit (record);
        const auto sizeBefore = listSize();
        // Setting "earlier" first lets an accepted case show that success clears the status to
        // empty.
        processor->getLibrary().setStatusMessage ("earlier");

        // The same call with a false last argument is the start-up road tested next.
        const bool accepted = processor->getLibrary().addUserPreset (record, false, true);

        EXPECT_EQ (accepted, c.message.isEmpty()) << c.what;
        EXPECT_EQ (processor->getLibrary().getStatusMessage(), c.message) << c.what;
        EXPECT_EQ (listSize(), sizeBefore + (accepted ? 1 : 0)) << c.what;
        if (accepted)
        {
            // Comparing object pointers shows that the list holds the very object passed in, so
            // any normalising happened on it in place.
            EXPECT_EQ (last().getDynamicObject(), record.getDynamicObject()) << c.what; // the normalised record itself
        }
    }

    // A string var has no object, and that is reported as a schema failure.
    EXPECT_FALSE (processor->getLibrary().addUserPreset (juce::var ("text"), false, true));
    EXPECT_EQ (processor->getLibrary().getStatusMessage(), "Invalid or unsupported preset schema");
}

TEST_F (UserPresetTest, StartUpRecordsKeepTheirIdsButNeedAUsableUniqueOne)
{
    struct Case { const char* id; const char* message; };
    // The cases run in order on one processor. The first id clashes with a listed preset, and the
    // last three cannot be used as ids.
    const Case cases[] = {
        { "QS2-TS-01", "Duplicate preset UUID" },
        { "QS2-TS-01-copy", "" }, // its hexadecimal digits make a Uuid that is not null
        { "--- ---", "Invalid local preset UUID" },
        { "0000-0000", "Invalid local preset UUID" },
        { "", "Invalid local preset UUID" },
    };

    for (const auto& c : cases)
    {
        const bool accepted = processor->getLibrary().addUserPreset (makePresetRecord (c.id, "Stored"), false, false);
        EXPECT_EQ (processor->getLibrary().getStatusMessage(), c.message) << c.id;
        EXPECT_EQ (accepted, juce::String (c.message).isEmpty()) << c.id;
    }

    // The copy is the only case accepted, so it ends the list.
    EXPECT_EQ (last()["id"].toString(), "QS2-TS-01-copy");
    EXPECT_FALSE (presetsFolder().exists()); // nothing is written on this road
}

TEST_F (UserPresetTest, ImportingAFactoryRecordStoresANewUserPreset)
{
    auto record = makePresetRecord ("QS2-TS-01", "Suvel Bloom Clean");
    // 12.34 is stored here, and the import is expected to bring it down to 10.0.
    userPresetObjectOf (record["parameters"]).setProperty ("amp.gain", 12.34);
    const auto file = writeFile ("bloom.json", juce::JSON::toString (record));
    const auto sizeBefore = listSize();
    // Index 1 is set beforehand so the test can check that importing leaves it alone.
    processor->getLibrary().setCurrentPreset ({ 1 });

    // The second argument shows up in the result: the import with true is marked artistCollection,
    // and the one with false is not.
    ASSERT_TRUE (processor->getLibrary().importPresetFile (file, true)) << processor->getLibrary().getStatusMessage();
    ASSERT_TRUE (processor->getLibrary().importPresetFile (file, false));

    ASSERT_EQ (listSize(), sizeBefore + 2);
    const auto first = processor->getLibrary().getPresets()[sizeBefore];
    const auto id = first["id"].toString();

    // A 32-digit lowercase hex id is newly made, not the factory id "QS2-TS-01".
    EXPECT_EQ (id.length(), 32);
    EXPECT_TRUE (id.containsOnly ("0123456789abcdef"));
    EXPECT_NE (last()["id"].toString(), id);
    EXPECT_EQ (first["source"].toString(), "User");
    EXPECT_TRUE ((bool) first["artistCollection"]);
    EXPECT_FALSE ((bool) last()["artistCollection"]);
    // The import fills in 80 parameters, while a save writes 79 because it leaves out
    // global.bypass.
    EXPECT_EQ (userPresetObjectOf (first["parameters"]).getProperties().size(), 80);
    EXPECT_EQ ((double) first["parameters"]["amp.gain"], 10.0);
    EXPECT_EQ (processor->getLibrary().getCurrentPreset().index, 1); // import leaves the current preset alone
    EXPECT_EQ (processor->getLibrary().getStatusMessage(), "");

    const auto stored = presetsFolder().getChildFile (id + ".json");
    ASSERT_TRUE (stored.existsAsFile());
    EXPECT_EQ (juce::JSON::parse (stored)["name"].toString(), "Suvel Bloom Clean");
}

TEST_F (UserPresetTest, ImportRefusesFilesOfTheWrongSizeOrForm)
{
    // 10485761 bytes is 10 × 1048576 + 1, one byte past the 10 MiB limit.
    juce::File oversize = chosenFile ("huge.json");
    {
        juce::FileOutputStream out (oversize);
        out.writeRepeatedByte (' ', 10485761);
    }

    struct Case { const char* what; juce::File file; const char* message; };
    // Size is judged before content: missing, empty and oversized files fail on size, and every
    // other bad case fails as schema.
    const Case cases[] = {
        { "missing", chosenFile ("missing.json"), "Invalid preset size" },
        { "empty", writeFile ("empty.json", ""), "Invalid preset size" },
        { "over 10 MiB", oversize, "Invalid preset size" },
        { "not JSON", writeFile ("text.json", "hello"), "Invalid or unsupported preset schema" },
        { "an array", writeFile ("array.json", "[{}]"), "Invalid or unsupported preset schema" },
        { "deeply nested", writeFile ("deep.json", juce::String::repeatedString ("[", 1000000)),
          "Invalid or unsupported preset schema" },
        { "overlong UTF-8", writeBytes ("overlong.json", "{\"name\": \"\xc0\xaf\"}"), "Invalid or unsupported preset schema" },
        { "encoded surrogate", writeBytes ("surrogate.json", "{\"name\": \"\xed\xa0\x80\"}"),
          "Invalid or unsupported preset schema" },
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (processor->getLibrary().importPresetFile (c.file, true)) << c.what;
        EXPECT_EQ (processor->getLibrary().getStatusMessage(), c.message) << c.what;
        EXPECT_EQ (listSize(), 3) << c.what;
    }

    // A FIFO, a device, a folder or a link to one has no size of its own to judge.
    for (const auto& special : suvel::test::specialFiles)
    {
        // Spaces in the kind's name become hyphens, giving names like "a-b.json".
        const auto file = chosenFile (juce::String (special.name).replaceCharacter (' ', '-') + ".json");
        const suvel::test::PlacedSpecialFile placed (special.kind, file);
        // Kinds that cannot be made on this platform are skipped rather than failed.
        if (! suvel::test::specialFileMade (special, placed.problem))
            continue;

        EXPECT_FALSE (processor->getLibrary().importPresetFile (file, true)) << special.name;
        EXPECT_EQ (processor->getLibrary().getStatusMessage(), "Invalid preset size") << special.name;
        EXPECT_EQ (listSize(), 3) << special.name;
    }

    // No refused import may create the Presets folder.
    EXPECT_FALSE (presetsFolder().exists());
}

TEST_F (UserPresetTest, ImportThatCannotReachTheLibraryChangesNothing)
{
    const auto file = writeFile ("bloom.json", juce::JSON::toString (makePresetRecord ("QS2-XX-01", "Bloom")));
    // A plain file at the Presets path makes the library copy impossible. The test expects that
    // file to stay as it is.
    presetsFolder().replaceWithText ("a file where the folder must be");

    EXPECT_FALSE (processor->getLibrary().importPresetFile (file, true));
    EXPECT_EQ (processor->getLibrary().getStatusMessage(), "The Suvel presets folder is a file: " + presetsFolder().getFullPathName());
    EXPECT_EQ (listSize(), 3);
    EXPECT_TRUE (presetsFolder().existsAsFile());
}

TEST_F (UserPresetTest, SaveWritesOneLineAndMakesTheNewPresetCurrent)
{
    // amp.gain is set to the float 3.2 and the visual variant to 2. Both show up later in the
    // saved JSON.
    processor->getSound().setParameterValue (suvel::ParameterIndex::ampGain, 3.2f);
    processor->getSound().setParameterValue (suvel::ParameterIndex::visualAmpVariant, 2.0f);
    // The preset name is the file name without its last extension: "Init.suvel.json" gives
    // "Init.suvel".
    const auto file = chosenFile ("Init.suvel.json");

    ASSERT_TRUE (processor->getSound().savePresetFile (file)) << processor->getLibrary().getStatusMessage();

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.endsWith ("}\n"));
    // The only newline is the last character, so the whole record is one line.
    EXPECT_EQ (text.indexOfChar ('\n'), text.length() - 1);

    const auto saved = juce::JSON::parse (text);
    EXPECT_EQ (saved["name"].toString(), "Init.suvel");
    EXPECT_EQ (processor->getLibrary().getPresetName(), "Init.suvel");
    // The new preset is appended and becomes the current one.
    EXPECT_EQ (processor->getLibrary().getCurrentPreset().index, listSize() - 1);
    EXPECT_EQ (last()["id"].toString(), saved["id"].toString());
    EXPECT_TRUE (presetsFolder().getChildFile (saved["id"].toString() + ".json").existsAsFile());

    // no current preset: the first one is the base
    EXPECT_EQ (saved["category"].toString(), "Clean");
    EXPECT_EQ (saved["focus"].toString(), "clean/fingerstyle");
    EXPECT_EQ (saved["pickup"].toString(), "single-coil neck");

    // The keys are joined in the order the saved object holds them, so any reordering of the
    // written fields fails this check.
    juce::StringArray keys;
    for (const auto& property : userPresetObjectOf (saved).getProperties())
        keys.add (property.name.toString());
    EXPECT_EQ (keys.joinIntoString (","),
               "schemaVersion,dspModelVersion,id,presetRevision,name,bank,bankCode,category,focus,designer,source,"
               "description,tags,pickup,character,searchProfile,profileSource,featureFlags,searchAvailable,"
               "availabilityNote,visualVariant,thumbnailRef,parameters,authoredOverrides,resourceRefs,createdAt,version");

    EXPECT_EQ (userPresetObjectOf (saved["parameters"]).getProperties().size(), 79);
    EXPECT_FALSE (userPresetObjectOf (saved["parameters"]).hasProperty ("global.bypass"));
    // The saved value is the float 3.2 widened to double, not the decimal 3.2, hence the 1e-14
    // tolerance.
    EXPECT_NEAR ((double) saved["parameters"]["amp.gain"], (double) 3.2f, 1e-14);
    EXPECT_EQ (saved["designer"].toString(), "User");
    EXPECT_EQ (saved["bank"].toString(), "My Presets");
    EXPECT_EQ (saved["bankCode"].toString(), "");
    EXPECT_EQ (saved["profileSource"].toString(), "estimated-development");
    EXPECT_EQ (saved["tags"].size(), 0);
    EXPECT_EQ ((int) saved["visualVariant"], 2);
}

TEST_F (UserPresetTest, SaveRefusesBlankNames)
{
    // The file name "  .json" gives a name of two spaces, which counts as blank.
    const auto file = chosenFile ("  .json");
    EXPECT_FALSE (processor->getSound().savePresetFile (file));
    EXPECT_EQ (processor->getLibrary().getStatusMessage(), "Preset name is empty");
    // A refused save writes neither the chosen file nor a library copy.
    EXPECT_FALSE (file.exists());
    EXPECT_FALSE (presetsFolder().exists());
    EXPECT_EQ (listSize(), 3);
}

TEST_F (UserPresetTest, SavingTwiceToOneFileAddsTwoPresets)
{
    // Each save makes a new preset with a new id, even to the same file.
    const auto file = chosenFile ("Twice.json");
    ASSERT_TRUE (processor->getSound().savePresetFile (file));
    const auto firstId = last()["id"].toString();
    ASSERT_TRUE (processor->getSound().savePresetFile (file));

    // 3 listed + 2 saved = 5. The file keeps only the second save, while Presets keeps both
    // copies.
    EXPECT_EQ (listSize(), 5);
    EXPECT_NE (last()["id"].toString(), firstId);
    EXPECT_EQ (juce::JSON::parse (file)["id"].toString(), last()["id"].toString());
    EXPECT_EQ (presetsFolder().getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST_F (UserPresetTest, SaveFromAnImportedPresetKeepsTheArtistMark)
{
    // An import with true carries the artistCollection mark, and making that preset current lets
    // the save inherit it.
    ASSERT_TRUE (processor->getLibrary().importPresetFile (writeFile ("a.json", juce::JSON::toString (makePresetRecord ("x", "Artist"))), true));
    processor->getLibrary().setCurrentPreset ({ listSize() - 1 });

    ASSERT_TRUE (processor->getSound().savePresetFile (chosenFile ("Mine.json")));
    EXPECT_TRUE ((bool) last()["artistCollection"]);
}

TEST_F (UserPresetTest, SaveWhoseLibraryCopyFailsKeepsTheFileAndTheList)
{
    // The chosen file is written first. When the library copy then fails, the file stays, the
    // status says so, and the list and current index are unchanged.
    presetsFolder().replaceWithText ("a file where the folder must be");
    const auto file = chosenFile ("Kept.json");

    EXPECT_FALSE (processor->getSound().savePresetFile (file));
    EXPECT_EQ (processor->getLibrary().getStatusMessage(), "Preset file saved, but local library failed: The Suvel presets folder is a file: "
                                                  + presetsFolder().getFullPathName());
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (listSize(), 3);
    // -1 is the "no current preset" state this fixture starts in.
    EXPECT_EQ (processor->getLibrary().getCurrentPreset().index, -1);
}

TEST_F (UserPresetTest, SaveIntoAMissingFolderCannotWrite)
{
    // Missing parent folders are not created, so the write fails.
    EXPECT_FALSE (processor->getSound().savePresetFile (library.getFile().getChildFile ("no/such/folder/x.json")));
    EXPECT_EQ (processor->getLibrary().getStatusMessage(), "Cannot write preset");
}

// This uses a start-up scan of a Presets folder, with no fixture and no preset list.
TEST (UserPresetStartUp, RejectedFilesAreCountedAndLeftoversIgnored)
{
    suvel::test::TemporaryFolder library;
    const auto presets = library.getFile().getChildFile ("Presets");
    presets.createDirectory();

    auto write = [&presets] (const juce::String& name, const juce::var& record)
    {
        presets.getChildFile (name).replaceWithText (juce::JSON::toString (record));
    };

    // A fresh Uuid string serves as both the file name and the id, so the good record is expected
    // to load.
    const auto goodId = juce::Uuid().toString();
    write (goodId + ".json", makePresetRecord (goodId, "Good"));
    write ("bad-schema.json", makeObject ({ { "schemaVersion", 2 } }));
    write ("no-uuid.json", makePresetRecord ("-", "No Uuid"));
    auto custom = makePresetRecord (juce::Uuid().toString(), "Custom");
    userPresetObjectOf (custom).setProperty ("cabinetIRs", "Cab.wav");
    write ("custom.json", custom);
    // This is a leftover temporary file whose name ends after ".json", so the test expects it not
    // to be read as a preset.
    write (goodId + ".json.tmp-12345678", makePresetRecord (juce::Uuid().toString(), "Leftover"));
    write ("array.json", juce::Array<juce::var> { 1 });

    auto processor = suvel::test::makeProcessor (library.getFile());

    // The expected message counts three skipped files.
    EXPECT_EQ (processor->getLibrary().getStatusMessage(), "3 invalid local presets skipped");
    const auto size = processor->getLibrary().getPresets().size();
    // The size is asserted first so that size - 1 is a valid index.
    ASSERT_GE (size, 1);
    EXPECT_EQ (processor->getLibrary().getPresets()[size - 1]["name"].toString(), "Good");
}
