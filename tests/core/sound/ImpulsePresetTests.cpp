// User presets with "Custom IR": the responses they name, the library's copies of them, and a
// preset whose copy is gone.

#include "ImpulseFiles.h"
#include "PresetRecords.h"
#include "TestSupport.h"

#include <vector>

namespace
{

namespace P = suvel::ParameterIndex;

// Fixture holding two temporary folders. `library` is the processor's library root, and its `IRs`
// child holds the copied responses. `files` is where the test writes the responses it loads and
// the preset files it saves.
class ImpulsePresetTest : public ::testing::Test
{
protected:
    // Every call builds a new processor on the same library folder, so a second call acts as a
    // restart: the new processor sees only what earlier processors wrote to disk.
    std::unique_ptr<suvel::SuvelProcessor> start() { return suvel::test::makeProcessor (library.getFile(), suvel::test::makePresetList (3)); }

    juce::File copies() const { return library.getFile().getChildFile ("IRs"); }
    juce::File chosen (const juce::String& name) const { return files.getFile().getChildFile (name); }

    // The tests take the preset saved most recently to sit at this index of the library's list.
    static int lastIndex (suvel::SuvelProcessor& p) { return p.getLibrary().getPresets().size() - 1; }

    // Prepares at 48 kHz with 256-sample blocks and feeds 150 blocks of a sine (amplitude 0.3,
    // phase step 0.05 per sample). The phase runs on across blocks through `block * 256 + i`. Left
    // then right of each block are appended, giving 150 × 256 × 2 = 76800 samples. Comparing two
    // results with `==` demands bit-identical output.
    static std::vector<float> render (suvel::SuvelProcessor& p)
    {
        p.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        std::vector<float> out;

        for (int block = 0; block < 150; ++block)
        {
            // The comma expression copies channel 0 into channel 1 in the same loop step, so both
            // channels get the same input.
            for (int i = 0; i < 256; ++i)
                buffer.setSample (0, i, 0.3f * (float) std::sin (0.05 * (block * 256 + i))), buffer.setSample (1, i, buffer.getSample (0, i));

            p.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
            out.insert (out.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + 256);
        }

        return out;
    }

    /** A processor with two responses, their files then deleted, saved as a preset. */
    std::unique_ptr<suvel::SuvelProcessor> saveWithResponses (const juce::String& presetName)
    {
        auto processor = start();
        // The two responses differ in channel count, sample rate, length and seed, so slots 0 and
        // 1 cannot be confused.
        EXPECT_TRUE (processor->getSound().loadImpulseResponse (0, suvel::test::writeImpulseFile (files.getFile(), "Green 57.wav", 2, 44100.0, 0.2, 1u)));
        EXPECT_TRUE (processor->getSound().loadImpulseResponse (1, suvel::test::writeImpulseFile (files.getFile(), "Ribbon.wav", 1, 48000.0, 0.1, 2u)));
        processor->getSound().setParameterValue (P::cabMicBalance, 35.0f);
        processor->getSound().setParameterValue (P::ampGain, 6.5f);
        EXPECT_TRUE (processor->getSound().savePresetFile (chosen (presetName + ".json"))) << processor->getLibrary().getStatusMessage();
        // Deleting the originals after the save leaves the copies under `IRs` as the only source
        // for any later load.
        chosen ("Green 57.wav").deleteFile();
        chosen ("Ribbon.wav").deleteFile();
        return processor;
    }

    suvel::test::TemporaryFolder library, files;
};

TEST_F (ImpulsePresetTest, SavedPresetNamesItsResponsesAndLoadsBitIdenticallyAfterARestart)
{
    auto saving = saveWithResponses ("Two Mics");
    const auto record = saving->getLibrary().getPresets()[lastIndex (*saving)];
    const auto* responses = record["cabinetIRs"].getArray();
    ASSERT_NE (responses, nullptr);
    ASSERT_EQ (responses->size(), 2);
    EXPECT_EQ ((*responses)[0]["file"].toString(), "Green 57.wav");
    EXPECT_EQ ((*responses)[1]["file"].toString(), "Ribbon.wav");
    EXPECT_EQ ((*responses)[0]["sha256"].toString(), saving->getSound().getImpulseResponse (0)->hash);
    // Copies are named by the response's hash plus `.wav`, not by the user's file name.
    EXPECT_TRUE (copies().getChildFile (saving->getSound().getImpulseResponse (0)->hash + ".wav").existsAsFile());
    EXPECT_EQ (copies().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);

    auto restarted = start();
    ASSERT_TRUE (restarted->getSound().applyPreset (lastIndex (*restarted)));
    EXPECT_EQ (restarted->getSound().getImpulseResponseName (0), "Green 57");
    EXPECT_EQ (restarted->getSound().getImpulseResponseName (1), "Ribbon");
    EXPECT_EQ (restarted->getSound().getParameterValue (P::cabModel), 3.0f);
    // The saving processor still holds both responses in memory, so equal renders show the
    // restarted one rebuilt the same sound from the copies alone.
    EXPECT_TRUE (render (*saving) == render (*restarted));
}

TEST_F (ImpulsePresetTest, PresetsWithTheSameResponseShareOneCopy)
{
    // Both saves use the same names and seeds, so they produce the same bytes and the same
    // hash-named copies. The second save adds no file, and the count stays 2.
    saveWithResponses ("First");
    saveWithResponses ("Second");
    EXPECT_EQ (copies().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

TEST_F (ImpulsePresetTest, MissingCopyLoadsTheRestAndPlaysTheLastModel)
{
    saveWithResponses ("Lost");
    // With the whole copies folder gone, applying still succeeds: the message reports a missing
    // response, while other values such as `ampGain` are still applied.
    ASSERT_TRUE (copies().deleteRecursively());

    auto restarted = start();
    const auto applied = restarted->getSound().applyPreset (lastIndex (*restarted));
    ASSERT_TRUE (applied);
    EXPECT_EQ (applied.message, "IR not found: Green 57");
    EXPECT_FALSE (restarted->getSound().holdsImpulseResponse());
    EXPECT_EQ (restarted->getSound().getParameterValue (P::ampGain), 6.5f);
    EXPECT_EQ (restarted->getSound().getParameterValue (P::cabModel), 3.0f);

    // A second processor applies the same preset, also without responses, then sets `cabModel` to
    // 2. Equal renders require that a `cabModel` of 3 with no response held plays exactly as 2
    // does.
    auto obsidian = start();
    ASSERT_TRUE (obsidian->getSound().applyPreset (lastIndex (*obsidian)));
    obsidian->getSound().setParameterValue (P::cabModel, 2.0f);
    EXPECT_TRUE (render (*restarted) == render (*obsidian));
}

// A copy of the wrong bytes under a response's name is no copy of it.
TEST_F (ImpulsePresetTest, CopyThatIsNotTheSavedBytesCountsAsMissing)
{
    auto saving = saveWithResponses ("Changed");
    const auto copy = copies().getChildFile (saving->getSound().getImpulseResponse (1)->hash + ".wav");
    const auto other = suvel::test::impulseWav (suvel::test::cabinetLikeResponse (1, 48000.0, 0.1, 9u), 48000.0);
    // The file keeps the hash name but gets bytes from a different seed. The load must check the
    // bytes against the hash, so slot 1 is reported missing while slot 0 still loads.
    ASSERT_TRUE (copy.replaceWithData (other.getData(), other.getSize()));

    auto restarted = start();
    const auto applied = restarted->getSound().applyPreset (lastIndex (*restarted));
    ASSERT_TRUE (applied);
    EXPECT_EQ (applied.message, "IR not found: Ribbon");
    EXPECT_EQ (restarted->getSound().getImpulseResponseName (0), "Green 57");
    EXPECT_EQ (restarted->getSound().getImpulseResponse (1), nullptr);
}

// A file where the copies' folder must be: nothing is saved, nothing half-written.
TEST_F (ImpulsePresetTest, SaveWhoseCopyCannotBeWrittenSavesNothing)
{
    // The copies' path is taken by a text file before the processor starts. The save must then
    // fail with a message naming that path, write no preset file, create no `Presets` folder,
    // leave the preset count unchanged and leave the blocking file as it was.
    ASSERT_TRUE (copies().replaceWithText ("a file where the folder must be"));
    auto processor = start();
    ASSERT_TRUE (processor->getSound().loadImpulseResponse (0, suvel::test::writeImpulseFile (files.getFile(), "Cab.wav", 1, 48000.0, 0.1, 3u)));
    const auto before = processor->getLibrary().getPresets().size();
    const auto file = chosen ("Blocked.json");

    EXPECT_FALSE (processor->getSound().savePresetFile (file));
    EXPECT_EQ (processor->getLibrary().getStatusMessage(), "The Suvel IRs folder is a file: " + copies().getFullPathName());
    EXPECT_FALSE (file.exists());
    EXPECT_FALSE (library.getFile().getChildFile ("Presets").exists());
    EXPECT_EQ (processor->getLibrary().getPresets().size(), before);
    EXPECT_EQ (copies().loadFileAsString(), "a file where the folder must be");
}

} // namespace
