// The machine's MIDI set-up in the library folder, and a project's own in the host state block.

#include "PresetRecords.h"
#include "SmallDisk.h"
#include "TestSupport.h"

#include "core/midi/MidiMappingFile.h"
#include "core/parameters/ParameterRegistry.h"

#include <gtest/gtest.h>

namespace
{
using namespace suvel;

// Builds a set that uses both parameter and action targets, channels 1, 16 and 3, a listen channel
// and a program list. Comparing a loaded set with a fresh call therefore checks every field the
// file stores.
MidiMappingSet sampleSet()
{
    MidiMappingSet set;
    set.map (20, 1, MidiTarget::parameter (indexOfParameter ("amp.gain")));
    set.map (21, 16, MidiTarget::parameter (indexOfParameter ("reverb.type")));
    set.map (64, 3, MidiTarget::action (MidiAction::tapTempo));
    set.map (65, 3, MidiTarget::action (MidiAction::nextPreset));
    set.listenChannel = 3;
    set.programList = "Live Set";
    return set;
}

/** Learns a controller for a target through the audio thread, as a foot controller would. */
void learnThroughAudio (SuvelProcessor& processor, const MidiTarget& target, int controller, int channel)
{
    // Prepared for one 64-sample block at 48 kHz, the size of the buffer built below.
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // One controller message at sample 0, with value 10, on the given controller and channel.
    midi.addEvent (juce::MidiMessage::controllerEvent (channel, controller, 10), 0);
    // Learning must be armed before the block runs, so the audio thread takes the controller
    // message in it as the one to learn.
    processor.getMidiControl().beginLearning (target);
    processor.processBlock (buffer, midi);
    // The learned mapping reaches the set, and the disk, once pending events are handled here off
    // the audio thread. Callers read the file straight after this returns.
    processor.getMidiControl().handlePendingEvents();
    processor.releaseResources();
}

// Reads the saved file as raw text, so a test can compare its bytes before and after a write that
// must fail.
juce::String fileText (const juce::File& library)
{
    return midiMappingsFile (library).loadFileAsString();
}

//==============================================================================
TEST (MidiMappingFile, RoundTripKeepsEveryMappingAndSetting)
{
    test::TemporaryFolder library;
    juce::String error;
    // The streamed error text is printed only when the save fails.
    ASSERT_TRUE (saveMidiMappings (library.getFile(), sampleSet(), error)) << error;

    const auto loaded = loadMidiMappings (library.getFile());
    EXPECT_TRUE (loaded.usable);
    EXPECT_EQ (loaded.skipped, 0);
    // Equality covers the mappings as well as the listen channel and program list.
    EXPECT_TRUE (loaded.set == sampleSet());

    // A processor started on the folder uses the set.
    auto processor = test::makeProcessor (library.getFile());
    // The processor loads the file when it is built, so its mappings come from disk.
    EXPECT_TRUE (processor->getMidiControl().getMappings() == sampleSet());
}

TEST (MidiMappingFile, BadEntriesAreSkippedAndCountedTheRestLoad)
{
    test::TemporaryFolder library;
    // Fourteen entries, of which only the first and the last are valid. Among the others, the
    // second amp.gain line repeats a target and the amp.bass line reuses cc 20 on channel 1. The
    // rest name an unknown control or engine.quality, give the controller as text, a fraction, 0,
    // 32 or 128, use channel 17, give a number as the control, or are not objects.
    const auto text = R"({ "schemaVersion": 1, "listenChannel": 2, "programList": "", "mappings": [
        { "control": "amp.gain", "cc": 20, "channel": 1 },
        { "control": "amp.gain", "cc": 22, "channel": 1 },
        { "control": "amp.bass", "cc": 20, "channel": 1 },
        { "control": "no.such.control", "cc": 23, "channel": 1 },
        { "control": "engine.quality", "cc": 24, "channel": 1 },
        { "control": "amp.treble", "cc": "25", "channel": 1 },
        { "control": "amp.treble", "cc": 25.5, "channel": 1 },
        { "control": "amp.treble", "cc": 0, "channel": 1 },
        { "control": "amp.treble", "cc": 32, "channel": 1 },
        { "control": "amp.treble", "cc": 128, "channel": 1 },
        { "control": "amp.treble", "cc": 26, "channel": 17 },
        { "control": 5, "cc": 26, "channel": 1 },
        "amp.mid",
        { "control": "action.tuner", "cc": 30, "channel": 2 }
    ] })";
    ASSERT_TRUE (midiMappingsFile (library.getFile()).replaceWithText (text));

    const auto loaded = loadMidiMappings (library.getFile());
    // Fourteen entries minus the two kept gives 12.
    EXPECT_EQ (loaded.skipped, 12);
    ASSERT_EQ (loaded.set.mappings.size(), 2u);
    // Bad entries do not stop the file's own settings from loading.
    EXPECT_EQ (loaded.set.listenChannel, 2);
    EXPECT_NE (loaded.set.find (MidiTarget::parameter (indexOfParameter ("amp.gain"))), nullptr);
    EXPECT_NE (loaded.set.find (MidiTarget::action (MidiAction::tuner)), nullptr);

    auto processor = test::makeProcessor (library.getFile());
    // The skipped count reaches the processor's status text; the streamed text shows it if the
    // check fails.
    EXPECT_TRUE (processor->getMidiControl().getStatusText().contains ("12 entries were skipped"))
        << processor->getMidiControl().getStatusText();
    EXPECT_EQ (processor->getMidiControl().getMappings().mappings.size(), 2u);
}

TEST (MidiMappingFile, AnUnusableFileIsKeptBesideTheNewOne)
{
    test::TemporaryFolder library;
    const auto file = midiMappingsFile (library.getFile());
    // Text that cannot parse as JSON, so loading finds the file unusable.
    ASSERT_TRUE (file.replaceWithText ("{ not json"));

    auto processor = test::makeProcessor (library.getFile());
    // An unusable file leaves the processor with an empty set and a status that says so.
    EXPECT_TRUE (processor->getMidiControl().getMappings().mappings.empty());
    EXPECT_TRUE (processor->getMidiControl().getStatusText().contains ("could not be read"));

    // Learning saves the set, replacing the unusable file with a valid one that holds the single
    // new mapping.
    learnThroughAudio (*processor, MidiTarget::action (MidiAction::bypass), 40, 1);
    EXPECT_EQ (loadMidiMappings (library.getFile()).set.mappings.size(), 1u);

    // The old contents survive under the file's name with an unreadable- suffix; the star matches
    // whatever follows it.
    const auto kept = library.getFile().findChildFiles (juce::File::findFiles, false, "MidiMappings.json.unreadable-*");
    ASSERT_EQ (kept.size(), 1);
    // The kept copy holds the bad text byte for byte.
    EXPECT_EQ (kept[0].loadFileAsString(), "{ not json");

    // Once usable, the file is written over without another copy.
    processor->getMidiControl().forgetAll();
    // The count stays at one.
    EXPECT_EQ (library.getFile().findChildFiles (juce::File::findFiles, false, "MidiMappings.json.unreadable-*").size(), 1);
}

TEST (MidiMappingFile, AFolderInTheFilesPlaceIsNotReadAndNotReplaced)
{
    test::TemporaryFolder library;
    // A directory now stands at the file's path, so the file can be neither read nor written.
    ASSERT_TRUE (midiMappingsFile (library.getFile()).createDirectory().wasOk());

    auto processor = test::makeProcessor (library.getFile());
    // The learn tries to save and fails.
    learnThroughAudio (*processor, MidiTarget::action (MidiAction::bypass), 40, 1);

    // Nothing was stored, so nothing is in use: memory never holds what failed to reach the disk.
    EXPECT_TRUE (midiMappingsFile (library.getFile()).isDirectory());
    EXPECT_TRUE (processor->getMidiControl().getMappings().mappings.empty());
    // The failed save is reported at the start of the status text.
    EXPECT_TRUE (processor->getMidiControl().getStatusText().startsWith ("MIDI mappings not saved"));
}

TEST (MidiMappingFile, ALibraryFolderThatIsAFileLeavesTheMappingsAsTheyWere)
{
    test::TemporaryFolder scratch;
    const auto library = scratch.getFile().getChildFile ("library");
    juce::String error;
    // The library folder does not exist yet; the save creates it.
    ASSERT_TRUE (saveMidiMappings (library, sampleSet(), error)) << error;
    const auto before = fileText (library);

    // The processor loads the set while the library is still a folder.
    auto processor = test::makeProcessor (library);

    // The folder the file must go into is now a file.
    ASSERT_TRUE (library.deleteRecursively());
    ASSERT_TRUE (library.replaceWithText ("in the way"));
    // Forgetting tries to save an empty set; that save fails, so the set in use stays as loaded.
    processor->getMidiControl().forgetAll();
    EXPECT_TRUE (processor->getMidiControl().getMappings() == sampleSet());
    EXPECT_TRUE (processor->getMidiControl().getStatusText().startsWith ("MIDI mappings not saved"));

    ASSERT_TRUE (library.deleteFile());
    // With the blocking file gone, saving the same set recreates both the folder and the file.
    ASSERT_TRUE (saveMidiMappings (library, sampleSet(), error)) << error;
    // Equal text shows that saving one set gives the same bytes each time, which the byte
    // comparisons in these tests rely on.
    EXPECT_EQ (fileText (library), before);
}

TEST (MidiMappingFile, AFullDiskLeavesTheOldFileIntact)
{
    test::TemporaryFolder scratch;
    // A 2 MiB volume under the scratch folder, whose free space can be used up on demand.
    test::SmallDisk smallDisk { scratch.getFile(), 2 * 1024 * 1024 };

    // On machines that refuse to make such a volume, the test is skipped unless every test must
    // run.
    if (smallDisk.attempt.refused && ! test::mustRunEveryTest())
        GTEST_SKIP() << smallDisk.attempt.problem;

    ASSERT_TRUE (smallDisk.attempt.worked()) << smallDisk.attempt.problem;

    const auto library = smallDisk.folder().getChildFile ("library");
    juce::String error;
    // The first save fits easily and gives the file that the failing save must leave untouched.
    ASSERT_TRUE (saveMidiMappings (library, sampleSet(), error)) << error;
    const auto before = fileText (library);

    // Every control on a controller of its own: a file of several disk pages.
    MidiMappingSet larger;
    int next = 0;
    // Codes run over every parameter and then every action; parameters for which isMidiParameter
    // is false are left out.
    for (int code = 0; code < numParameters + numMidiActions; ++code)
        if (const auto target = MidiTarget::fromCode (code); ! target.isParameter() || isMidiParameter (target.index))
        {
            // Fills controllers 33 to 112 on channel 1, then the same controllers on channel 2,
            // and so on. For example, next 0 gives cc 33 on channel 1, next 79 gives cc 112, and
            // next 80 gives cc 33 on channel 2, so no two targets share a pair.
            larger.map (33 + next % 80, 1 + next / 80, target);
            ++next;
        }
    // One mapping per map call shows that no call replaced an earlier one.
    ASSERT_EQ ((int) larger.mappings.size(), next);

    // With only 4096 bytes left, the larger file cannot be written in full.
    smallDisk.fillLeaving (4096);
    EXPECT_FALSE (saveMidiMappings (library, larger, error));
    // The error is the no-space text that the disk helper reports.
    EXPECT_EQ (error, test::SmallDisk::noSpaceText());
    smallDisk.empty();

    // The failed save leaves the old file's bytes as they were.
    EXPECT_EQ (fileText (library), before);
    // No file matching the temporary-name pattern is left beside it.
    EXPECT_EQ (library.findChildFiles (juce::File::findFiles, false, "*.tmp-*").size(), 0);
}

//==============================================================================
TEST (MidiProjectMappings, AProjectsOwnSetWinsWhileItIsOpenAndLeavesTheMachinesAlone)
{
    test::TemporaryFolder library;
    juce::String error;
    ASSERT_TRUE (saveMidiMappings (library.getFile(), sampleSet(), error)) << error;
    // Kept so the test can show that the machine's file never changes.
    const auto machineText = fileText (library.getFile());

    juce::MemoryBlock withProjectSet, withoutProjectSet;
    {
        auto processor = test::makeProcessor (library.getFile());
        auto& midi = processor->getMidiControl();
        // Captured before the project keeps its own set, so this block carries none.
        processor->getStateInformation (withoutProjectSet);

        // From here on, changes go to the project's set only; forgetAll and the learn below leave
        // the machine's file alone.
        midi.setSavedWithProject (true);
        midi.forgetAll();
        learnThroughAudio (*processor, MidiTarget::action (MidiAction::metronome), 90, 3); // the set listens to channel 3
        ASSERT_EQ (midi.getMappings().mappings.size(), 1u);
        // This block carries the project's single mapping.
        processor->getStateInformation (withProjectSet);

        // The machine's file never took the project's changes.
        EXPECT_EQ (fileText (library.getFile()), machineText);
    }

    // A fresh processor starts from the machine's file.
    auto processor = test::makeProcessor (library.getFile());
    auto& midi = processor->getMidiControl();
    EXPECT_TRUE (midi.getMappings() == sampleSet());

    // Restoring the block turns project mode back on and puts the project's set in use.
    processor->setStateInformation (withProjectSet.getData(), (int) withProjectSet.getSize());
    EXPECT_TRUE (midi.isSavedWithProject());
    ASSERT_EQ (midi.getMappings().mappings.size(), 1u);
    EXPECT_EQ (midi.getMappings().mappings[0].controller, 90);
    EXPECT_EQ (midi.getMappings().mappings[0].channel, 3);

    // A project that keeps none goes back to the machine's set.
    processor->setStateInformation (withoutProjectSet.getData(), (int) withoutProjectSet.getSize());
    EXPECT_FALSE (midi.isSavedWithProject());
    EXPECT_TRUE (midi.getMappings() == sampleSet());
    // Switching back does not write to the machine's file.
    EXPECT_EQ (fileText (library.getFile()), machineText);
}

} // namespace
