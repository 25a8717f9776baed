// The built suvel-render command, run as a user runs it, on small files these tests make.

#include "core/library/LibraryFiles.h"
#include "core/offline/AudioFileReading.h"
#include "core/offline/AudioFileWriting.h"
#include "core/offline/OfflineRender.h"
#include "core/sound/StateBlock.h"
#include "SmallDisk.h"
#include "SpecialFiles.h"
#include "TestSupport.h"
#include "ChildRun.h"
#include "ImpulseFiles.h"
#include "BuildPaths.h"

#include <cmath>
#include <map>

#if ! JUCE_WINDOWS
 #include <pty.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace
{
using suvel::AudioFileType;

using CommandResult = suvel::test::ChildRun;

/** Runs the built command to its end. */
CommandResult renderCommandRunRender (const juce::StringArray& arguments)
{
    // Puts the built command's path in front of the arguments.
    juce::StringArray command { suvel::buildPaths::renderCommand };
    command.addArray (arguments);
    return suvel::test::runToEnd (command);
}

/** A plucked-string-like signal: a few decaying partials, different per seed. */
juce::AudioBuffer<float> renderCommandPluck (int channels, double rate, double seconds, int seed)
{
    // Length is rate times seconds, truncated; 48000 * 0.4 gives 19200 samples.
    juce::AudioBuffer<float> audio (channels, (int) (rate * seconds));
    // The fundamental depends on seed % 5. Seed 1 gives 164.8 Hz, and seed 5 gives 82.4 Hz since 5
    // % 5 is 0.
    const double base = 82.4 * (1 + seed % 5);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const double t = i / rate;
            double x = 0.0;
            // Six partials with amplitude 1/h and decay rate 2 + h per second, so upper partials
            // fade first. Adding the channel index to the phase makes channels differ.
            for (int h = 1; h <= 6; ++h)
                x += std::sin (2.0 * juce::MathConstants<double>::pi * base * h * t + c) * std::exp (-t * (2.0 + h)) / h;
            // The amplitudes 1/h sum to about 2.45, so scaling by 0.4 keeps the peak under 0.98.
            audio.setSample (c, i, (float) (0.4 * x));
        }

    return audio;
}

// ASSERT_TRUE inside a void helper returns only from this helper. Callers therefore carry on after
// a failed write, with the failure recorded.
void writeInput (const juce::File& file, int channels, double rate, AudioFileType type, int bits, int seed, double seconds = 0.4)
{
    juce::String error;
    ASSERT_TRUE (suvel::writeAudioFile (file, renderCommandPluck (channels, rate, seconds, seed), rate, { type, bits }, error)) << error;
}

/** Every file under the folder, by its path relative to the folder, with its bytes. */
std::map<juce::String, juce::MemoryBlock> contentsOf (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> contents;

    // Searches recursively, files only. Each relative path keys one entry, so two maps are equal
    // only for the same names with the same bytes.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        entry.getFile().loadFileAsData (contents[entry.getFile().getRelativePathFrom (folder)]);

    return contents;
}

// Names come out in the map's sorted order, so comparisons do not depend on the order directory
// listing returns them.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& [name, bytes] : contentsOf (folder))
        names.add (name);
    return names;
}

/** A scratch folder with an empty library and one good input. */
class RenderCommand : public ::testing::Test
{
protected:
    // The out folder is not made here, so tests can check that a refused run leaves it absent.
    void SetUp() override
    {
        ASSERT_TRUE (library.createDirectory().wasOk());
        writeInput (good, 1, 48000.0, AudioFileType::wav, 24, 1);
    }

    /** The arguments of a quick render on the scratch library, without progress. */
    juce::StringArray quick (juce::StringArray more) const
    {
        // The scratch library, a fixed 0.2 s tail and -q come first; the caller's inputs and
        // options follow.
        juce::StringArray arguments { "--library", library.getFullPathName(), "--tail", "0.2", "-q" };
        arguments.addArray (more);
        return arguments;
    }

    // Declared first, so it is built before the File members below that derive from it, and
    // destroyed after them.
    suvel::test::TemporaryFolder scratch;
    const juce::File library = scratch.getFile().getChildFile ("library");
    const juce::File good = scratch.getFile().getChildFile ("good.wav");
    const juce::File out = scratch.getFile().getChildFile ("out");
};
} // namespace

TEST_F (RenderCommand, HelpAndVersion)
{
    const auto help = renderCommandRunRender ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    // Each option must appear somewhere in the help text.
    for (const auto* option : { "--preset", "--state", "--set", "--output", "--oversampling", "--tail", "--rate", "--block",
                                "--format", "--bits", "--list-presets", "--library", "--quiet", "--force", "--ir", "--ir2" })
        EXPECT_TRUE (help.output.contains (option)) << option;

    const auto version = renderCommandRunRender ({ "--version" });
    EXPECT_EQ (version.exitCode, 0);
    // Version output must be exactly the program name and the build's project version.
    EXPECT_EQ (version.output.trim(), juce::String ("suvel-render ") + suvel::buildPaths::projectVersion);
}

TEST_F (RenderCommand, WritesAStereoRenderOfTheInputsLengthPlusTheTailInTheInputsFormat)
{
    // Each case gives the input's shape and extra options, then the type, depth, float flag and
    // rate the output must have. 16-bit input comes out at 24 bits, float input stays float, and
    // --bits, --rate and --format override.
    struct Case { const char* name; int channels; double rate; AudioFileType type; int bits; juce::StringArray extra;
                  AudioFileType outType; int outBits; bool outFloat; double outRate; };
    const Case cases[] = {
        { "mono.wav", 1, 44100.0, AudioFileType::wav, 16, {}, AudioFileType::wav, 24, false, 44100.0 },
        { "float.wav", 2, 48000.0, AudioFileType::wav, 32, {}, AudioFileType::wav, 32, true, 48000.0 },
        { "take.aiff", 1, 48000.0, AudioFileType::aiff, 24, {}, AudioFileType::aiff, 24, false, 48000.0 },
        { "bits.wav", 1, 48000.0, AudioFileType::wav, 24, { "--bits", "16" }, AudioFileType::wav, 16, false, 48000.0 },
        { "resampled.wav", 1, 44100.0, AudioFileType::wav, 24, { "--rate", "96000" }, AudioFileType::wav, 24, false, 96000.0 },
        { "as-aiff.wav", 1, 48000.0, AudioFileType::wav, 24, { "--format", "aiff" }, AudioFileType::aiff, 24, false, 48000.0 },
       #if JUCE_USE_FLAC
        { "as-flac.wav", 1, 48000.0, AudioFileType::wav, 24, { "--format", "flac" }, AudioFileType::flac, 24, false, 48000.0 },
        { "take.flac", 2, 44100.0, AudioFileType::flac, 16, {}, AudioFileType::flac, 24, false, 44100.0 },
       #endif
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto input = scratch.getFile().getChildFile (c.name);
        writeInput (input, c.channels, c.rate, c.type, c.bits, 2);

        // The trailing slash makes -o a folder. The output then takes the input's base name with
        // the output type's extension.
        auto arguments = quick ({ input.getFullPathName(), "-o", out.getFullPathName() + "/" });
        arguments.addArray (c.extra);
        const auto result = renderCommandRunRender (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        // With -q, a successful run prints nothing.
        EXPECT_EQ (result.output, "");

        const auto written = out.getChildFile (input.getFileNameWithoutExtension() + suvel::extensionOfType (c.outType));
        suvel::InputAudio rendered;
        juce::String error;
        ASSERT_TRUE (suvel::readAudioFile (written, rendered, error)) << error;
        EXPECT_EQ (rendered.type, c.outType);
        EXPECT_EQ (rendered.bitsPerSample, c.outBits);
        EXPECT_EQ (rendered.floatingPoint, c.outFloat);
        EXPECT_EQ (rendered.sampleRate, c.outRate);
        // Input length plus the 0.2 s tail, each rounded up at the output rate. At 96000 Hz that
        // is 38400 + 19200 samples.
        EXPECT_EQ (rendered.audio.getNumSamples(), (int) std::ceil (c.outRate * 0.4) + (int) std::ceil (c.outRate * 0.2));
        // Both channels must carry signal, so mono input comes out stereo.
        EXPECT_GT (rendered.audio.getMagnitude (0, 0, rendered.audio.getNumSamples()), 0.01f);
        EXPECT_GT (rendered.audio.getMagnitude (1, 0, rendered.audio.getNumSamples()), 0.01f);
        // Removed after each case, so the next one starts without an out folder.
        out.deleteRecursively();
    }
}

// Five inputs differing in channels, rate, type and depth, one of them a second long. They are
// rendered together into one folder and singly into another, and the two folders must match byte
// for byte.
TEST_F (RenderCommand, SeveralInputsInParallelEqualTheSameRenderedOneByOne)
{
    const juce::File inputs[] = { scratch.getFile().getChildFile ("a.wav"), scratch.getFile().getChildFile ("b.wav"),
                                  scratch.getFile().getChildFile ("c.aiff"), scratch.getFile().getChildFile ("d.wav"),
                                  scratch.getFile().getChildFile ("e.wav") };
    writeInput (inputs[0], 1, 48000.0, AudioFileType::wav, 24, 1);
    writeInput (inputs[1], 2, 44100.0, AudioFileType::wav, 16, 2);
    writeInput (inputs[2], 1, 48000.0, AudioFileType::aiff, 24, 3);
    writeInput (inputs[3], 2, 96000.0, AudioFileType::wav, 32, 4);
    writeInput (inputs[4], 1, 48000.0, AudioFileType::wav, 24, 5, 1.0);

    // A sound with echoes and a reverb, its tail found by its level.
    const juce::StringArray sound { "--library", library.getFullPathName(), "-q", "-p", "suvel red desert solo",
                                    "--set", "delay.enabled=1", "--set", "delay.feedback=40", "--set", "amp.gain=6.5" };
    const auto together = scratch.getFile().getChildFile ("together");
    const auto alone = scratch.getFile().getChildFile ("alone");

    auto all = sound;
    // No trailing slash here. With several inputs, the folders below must still compare equal, so
    // this -o is used as a folder.
    all.addArray ({ "-o", together.getFullPathName() });
    for (const auto& input : inputs)
        all.add (input.getFullPathName());

    const auto result = renderCommandRunRender (all);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    for (const auto& input : inputs)
    {
        auto one = sound;
        one.addArray ({ "-o", alone.getFullPathName() + "/", input.getFullPathName() });
        const auto single = renderCommandRunRender (one);
        ASSERT_EQ (single.exitCode, 0) << single.output;
    }

    const auto expected = contentsOf (alone);
    // One file per input, so no two inputs collided on an output name.
    EXPECT_EQ (expected.size(), std::size (inputs));
    EXPECT_EQ (contentsOf (together), expected);
}

// The processor's saved state is passed with -s. The render is compared sample for sample with
// renderOffline on a processor restored from the same bytes. --bits 32f lets the comparison be
// exact.
TEST_F (RenderCommand, AStateBlockRendersAsTheProcessorRestoredFromItPlays)
{
    // A state as the plug-in gives it to a host, and as the standalone program saves it to a file.
    juce::MemoryBlock state;
    {
        auto processor = suvel::test::makeProcessor (library);
        ASSERT_TRUE (processor->getSound().applyPreset (40));
        processor->getSound().setParameterValue (suvel::ParameterIndex::ampGain, 6.0f);
        processor->getSound().setParameterValue (suvel::ParameterIndex::cabModel, 1.0f);
        processor->getStateInformation (state);
    }

    const auto stateFile = scratch.getFile().getChildFile ("sound.state");
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));
    const auto target = out.getChildFile ("state.wav");
    const auto result = renderCommandRunRender (quick ({ "-s", stateFile.getFullPathName(), "--bits", "32f", "-o", target.getFullPathName(),
                                            good.getFullPathName() }));
    ASSERT_EQ (result.exitCode, 0) << result.output;

    suvel::InputAudio input, rendered;
    juce::String error;
    ASSERT_TRUE (suvel::readAudioFile (good, input, error)) << error;
    ASSERT_TRUE (suvel::readAudioFile (target, rendered, error)) << error;

    auto processor = suvel::test::makeProcessor (library);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    suvel::OfflineRenderSettings settings;
    // Matches the --tail 0.2 that quick passes to the command.
    settings.fixedTailSeconds = 0.2;
    const auto expected = suvel::renderOffline (*processor, input.audio, input.sampleRate, settings);

    ASSERT_EQ (rendered.audio.getNumSamples(), expected.getNumSamples());
    int differing = 0;
    // Counts every sample that differs at all over both channels; none may differ.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            differing += rendered.audio.getSample (c, i) != expected.getSample (c, i) ? 1 : 0;

    EXPECT_EQ (differing, 0);
    // Guards against both renders being silent, which would make them trivially equal.
    EXPECT_GT (expected.getMagnitude (0, expected.getNumSamples()), 0.01f);
}

// The expected lines take the exact reasons from the processor itself, for the refused preset file
// and the state block, rather than copying their wording. Each case then checks exit code, full
// output and which files were written.
TEST_F (RenderCommand, EachRefusalIsOneLineWithItsExitStatusAndLeavesNoFile)
{
    // The processor's own reasons, for the preset file and the state block it refuses.
    const auto refusedPreset = scratch.getFile().getChildFile ("refused.suvel.json");
    ASSERT_TRUE (refusedPreset.replaceWithText (R"({"name": "Broken", "parameters": {"amp.gain": "loud"}, "visualVariant": 7})"));
    suvel::test::TemporaryFolder otherLibrary;
    // A processor on a separate, empty library gives the reason for refusing the preset file.
    auto judge = suvel::test::makeProcessor (otherLibrary.getFile());
    ASSERT_FALSE (judge->getLibrary().importPresetFile (refusedPreset, false));
    const auto presetReason = judge->getLibrary().getStatusMessage();

    const auto refusedState = scratch.getFile().getChildFile ("refused.state");
    ASSERT_TRUE (refusedState.replaceWithText ("not a state block"));
    suvel::RestoredState restored;
    juce::String stateReason;
    // 17 is the byte length of the text written to refusedState, so the same bytes are judged.
    ASSERT_FALSE (suvel::readStateBlock ("not a state block", 17, judge->getLibrary().getPresets(), restored, stateReason));

    const auto notAudio = scratch.getFile().getChildFile ("notes.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("just words"));

    // A test data file; the case below expects it refused as unreadable audio.
    const auto stallingAiff = juce::File (suvel::buildPaths::testsSource).getChildFile ("engine/impulse/data/aiff-sample-size-minus-one.aiff");

    const auto outFile = out.getChildFile ("good.wav");
    const auto g = good.getFullPathName(), o = out.getFullPathName();

    // In these cases, exit 2 marks refused options or settings, with nothing written. Exit 1 marks
    // failed inputs; good inputs are still written, as the last column shows.
    struct Case { const char* name; juce::StringArray arguments; int exitCode; juce::String line; juce::StringArray written; };
    const Case cases[] = {
        { "unknown preset", { "-p", "Suvel Sunset Driev", g, "-o", o }, 2,
          "suvel-render: unknown preset \"Suvel Sunset Driev\"; closest: \"Suvel Sunset Drive\"", {} },
        { "refused preset file", { "-p", refusedPreset.getFullPathName(), g, "-o", o }, 2,
          "suvel-render: preset file " + refusedPreset.getFullPathName() + " refused: " + presetReason, {} },
        { "refused state", { "-s", refusedState.getFullPathName(), g, "-o", o }, 2,
          "suvel-render: state file " + refusedState.getFullPathName() + " refused: " + stateReason, {} },
        { "missing state file", { "-s", scratch.getFile().getChildFile ("gone.state").getFullPathName(), g, "-o", o }, 2,
          "suvel-render: state file " + scratch.getFile().getChildFile ("gone.state").getFullPathName() + " does not exist", {} },
        { "state file that is a folder", { "-s", scratch.getFile().getFullPathName(), g, "-o", o }, 2,
          "suvel-render: state file " + scratch.getFile().getFullPathName() + " is a folder", {} },
        { "unknown parameter id", { "--set", "amp.gian=3", g, "-o", o }, 2,
          "suvel-render: unknown parameter id \"amp.gian\"; closest: \"amp.gain\"", {} },
        { "value out of range", { "--set", "amp.gain=11", g, "-o", o }, 2,
          "suvel-render: amp.gain=11 is out of range: 0 to 10", {} },
        { "choice out of range", { "--set", "cab.model=4", g, "-o", o }, 2,
          "suvel-render: cab.model=4 is out of range: 0 to 3 (0 Bloom 2x12, 1 Suvel 1x12, 2 Obsidian 4x12, 3 Custom IR)", {} },
        { "unknown choice name", { "--set", "cab.model=Obsidian", g, "-o", o }, 2,
          "suvel-render: cab.model=Obsidian: not a value of cab.model (0 to 3 (0 Bloom 2x12, 1 Suvel 1x12, 2 Obsidian 4x12, 3 Custom IR))", {} },
        { "a unit that is not the entry's", { "--set", "amp.gain=5 dB", g, "-o", o }, 2,
          "suvel-render: amp.gain=5 dB: not a value of amp.gain (0 to 10)", {} },
        { "out of range once in the entry's unit", { "--set", "delay.time=2.5 s", g, "-o", o }, 2,
          "suvel-render: delay.time=2.5 s is out of range: 20 to 2000 ms", {} },
        { "unknown option", { "--loud", g }, 2, "suvel-render: unknown option --loud (see --help)", {} },
        { "no audio in one of two inputs", { notAudio.getFullPathName(), g, "-o", o }, 1,
          "suvel-render: " + notAudio.getFullPathName() + ": not an audio file of a type this program reads ("
              + suvel::readableTypeNames() + ")\nsuvel-render: 1 of 2 inputs failed", { "good.wav" } },
        { "failures in the inputs' order", { scratch.getFile().getChildFile ("gone-1.wav").getFullPathName(), g,
                                               notAudio.getFullPathName(), scratch.getFile().getChildFile ("gone-2.wav").getFullPathName(), "-o", o }, 1,
          "suvel-render: " + scratch.getFile().getChildFile ("gone-1.wav").getFullPathName() + ": no such file\n"
              "suvel-render: " + notAudio.getFullPathName() + ": not an audio file of a type this program reads ("
              + suvel::readableTypeNames() + ")\n"
              "suvel-render: " + scratch.getFile().getChildFile ("gone-2.wav").getFullPathName() + ": no such file\n"
              "suvel-render: 3 of 4 inputs failed", { "good.wav" } },
        { "input whose frames the framework's reader cannot step through", { stallingAiff.getFullPathName(), "-o", o }, 1,
          "suvel-render: " + stallingAiff.getFullPathName() + ": not an audio file of a type this program reads ("
              + suvel::readableTypeNames() + ")", {} },
        { "missing input", { scratch.getFile().getChildFile ("gone.wav").getFullPathName(), "-o", outFile.getFullPathName() }, 1,
          "suvel-render: " + scratch.getFile().getChildFile ("gone.wav").getFullPathName() + ": no such file", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // quick adds the library, the tail and -q, so each case lists only its own arguments.
        const auto result = renderCommandRunRender (quick (c.arguments));
        EXPECT_EQ (result.exitCode, c.exitCode);
        // trimEnd drops the final newline. Several failures appear one per line, in the inputs'
        // order, followed by a count line when there is more than one input.
        EXPECT_EQ (result.output.trimEnd(), c.line);
        EXPECT_EQ (namesIn (out), c.written);
        out.deleteRecursively();
    }
}

// Units, choice names and switch words read as the editor reads them: the same sound as the plain numbers.
TEST_F (RenderCommand, TypedSettingsPlayAsTheirPlainNumbers)
{
    // Pairs with plain in order: yes for 1, 0.25 s for 250 ms, and a choice name in another case
    // for its index 2. The last pair is a comma decimal in kHz for 8500.
    const juce::StringArray typed { "--set", "delay.enabled=yes", "--set", "delay.time=0.25 s",
                                    "--set", "cab.model=obsidian 4x12", "--set", "cab.highcut=8,5 kHz" };
    const juce::StringArray plain { "--set", "delay.enabled=1", "--set", "delay.time=250",
                                    "--set", "cab.model=2", "--set", "cab.highcut=8500" };
    std::map<juce::String, juce::MemoryBlock> rendered;

    // The run with no settings shows the settings change the sound at all.
    for (const auto& [name, settings] : { std::pair { "typed", typed }, std::pair { "plain", plain }, std::pair { "none", juce::StringArray() } })
    {
        auto arguments = quick ({ good.getFullPathName(), "-o", out.getChildFile (juce::String (name) + ".wav").getFullPathName() });
        arguments.addArray (settings);
        const auto result = renderCommandRunRender (arguments);
        ASSERT_EQ (result.exitCode, 0) << name << ": " << result.output;
        rendered[name] = contentsOf (out)[juce::String (name) + ".wav"];
    }

    // Over 1000 bytes guards against two empty or missing files comparing equal.
    EXPECT_GT (rendered["typed"].getSize(), 1000u);
    EXPECT_EQ (rendered["typed"], rendered["plain"]);
    EXPECT_NE (rendered["typed"], rendered["none"]);
}

// An existing output must stop the render with exit 1, a line naming both paths and the file's
// text left unchanged. With --force it is replaced by a real render, and nothing else appears
// beside it.
TEST_F (RenderCommand, AnOutputThatExistsIsKeptUnlessForced)
{
    ASSERT_TRUE (out.createDirectory().wasOk());
    const auto existing = out.getChildFile ("good.wav");
    ASSERT_TRUE (existing.replaceWithText ("mine"));

    const auto refused = renderCommandRunRender (quick ({ good.getFullPathName(), "-o", existing.getFullPathName() }));
    EXPECT_EQ (refused.exitCode, 1);
    EXPECT_EQ (refused.output.trimEnd(), "suvel-render: " + good.getFullPathName() + ": the output "
                                             + existing.getFullPathName() + " exists (--force replaces it)");
    EXPECT_EQ (existing.loadFileAsString(), "mine");

    const auto forced = renderCommandRunRender (quick ({ good.getFullPathName(), "-o", existing.getFullPathName(), "--force" }));
    EXPECT_EQ (forced.exitCode, 0) << forced.output;
    EXPECT_GT (existing.getSize(), 1000);
    EXPECT_EQ (namesIn (out), juce::StringArray { "good.wav" });
}

TEST_F (RenderCommand, ASpecialFileAsInputIsRefusedWithoutBeingRead)
{
    int number = 0;

    // Each kind is placed at input.wav in its own numbered folder, so kinds do not collide.
    for (const auto& special : suvel::test::specialFiles)
    {
        ++number;

        // A folder is a folder of inputs; the others must be refused as they are.
        if (special.whenRead != suvel::FileRead::notRegular || special.kind == suvel::test::SpecialFile::folder
            || special.kind == suvel::test::SpecialFile::linkToFolder)
            continue;

        SCOPED_TRACE (special.name);
        const auto at = scratch.getFile().getChildFile ("special-" + juce::String (number)).getChildFile ("input.wav");
        const suvel::test::PlacedSpecialFile placed (special.kind, at);

        // Kinds that cannot be made here are skipped.
        if (! suvel::test::specialFileMade (special, placed.problem))
            continue;

        const auto result = renderCommandRunRender (quick ({ at.getFullPathName(), "-o", out.getChildFile ("x.wav").getFullPathName() }));
        // Refused with exit 1 and a line starting with the path, and no out folder is created.
        EXPECT_EQ (result.exitCode, 1);
        EXPECT_TRUE (result.output.startsWith ("suvel-render: " + at.getFullPathName() + ": ")) << result.output;
        EXPECT_FALSE (out.exists());
#if ! JUCE_WINDOWS
        ::unlink (at.getFullPathName().toRawUTF8()); // a socket, which the framework would take for a folder
#endif
    }
}

TEST_F (RenderCommand, AFullDiskLeavesNoPartialFile)
{
    // A 2 MB disk under scratch, filled below to leave 64 KB free.
    suvel::test::SmallDisk smallDisk { scratch.getFile(), 2 * 1024 * 1024 };

    // Skipped when making the disk was refused, unless every test must run. In that case the
    // assertion below fails with the reason.
    if (smallDisk.attempt.refused && ! suvel::test::mustRunEveryTest())
        GTEST_SKIP() << smallDisk.attempt.problem;

    ASSERT_TRUE (smallDisk.attempt.worked()) << smallDisk.attempt.problem;
    smallDisk.fillLeaving (64 * 1024);

    // Two seconds of 32-bit float stereo take far more than the 64 KB left.
    const auto target = smallDisk.folder().getChildFile ("render.wav");
    const auto result = renderCommandRunRender (quick ({ good.getFullPathName(), "--tail", "2", "--bits", "32f", "-o", target.getFullPathName() }));

    EXPECT_EQ (result.exitCode, 1);
    EXPECT_TRUE (result.output.startsWith ("suvel-render: " + good.getFullPathName() + ": cannot write " + target.getFullPathName() + ": "))
        << result.output;
    EXPECT_TRUE (result.output.contains (suvel::test::SmallDisk::noSpaceText())) << result.output;
    // No newline inside the trimmed output, so the refusal is exactly one line.
    EXPECT_EQ (result.output.trimEnd().indexOfChar ('\n'), -1);
    // Only the filler remains, so no partial render.wav was left behind.
    EXPECT_EQ (namesIn (smallDisk.folder()), juce::StringArray { "filler" });
}

TEST_F (RenderCommand, ProgressShowsOnATerminalOnly)
{
    // On a pipe: nothing but the result.
    const auto piped = renderCommandRunRender ({ "--library", library.getFullPathName(), "--tail", "0.2", good.getFullPathName(),
                                    "-o", out.getChildFile ("piped.wav").getFullPathName() });
    // Without -q but on a pipe, the output must still be empty.
    EXPECT_EQ (piped.exitCode, 0);
    EXPECT_EQ (piped.output, "");

#if JUCE_WINDOWS
    GTEST_SKIP() << "no pseudo-terminals on Windows";
#else
    // On a pseudo-terminal: a bar per file and one for all of them.
    const auto second = scratch.getFile().getChildFile ("second.wav");
    writeInput (second, 2, 44100.0, AudioFileType::wav, 16, 3);
    int terminal = -1;
    // The child gets a new pseudo-terminal as its standard streams, and the parent gets the other
    // end in terminal.
    const pid_t child = forkpty (&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        // Paths are converted before execl so their buffers outlive the call. _exit with 127 runs
        // only if execl fails, and skips the parent's exit handlers.
        const auto o = out.getFullPathName().toStdString(), l = library.getFullPathName().toStdString();
        const auto a = good.getFullPathName().toStdString(), b = second.getFullPathName().toStdString();
        ::execl (suvel::buildPaths::renderCommand, suvel::buildPaths::renderCommand, "--library", l.c_str(), "-o", o.c_str(), a.c_str(), b.c_str(), (char*) nullptr);
        ::_exit (127);
    }

    std::string shown;
    char buffer[4096];
    // Collects everything the child shows until read returns zero or an error, which ends the
    // loop.
    for (ssize_t n; (n = ::read (terminal, buffer, sizeof (buffer))) > 0;)
        shown.append (buffer, (size_t) n);

    int status = 0;
    ::waitpid (child, &status, 0);
    ::close (terminal);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << shown;

    const juce::String text (shown);
    // Each file's bar, the bar for all 2 files, 100%, elapsed and remaining time, and a speed
    // relative to real time must all appear somewhere in what was shown.
    EXPECT_TRUE (text.contains ("good.wav")) << text;
    EXPECT_TRUE (text.contains ("second.wav")) << text;
    EXPECT_TRUE (text.contains ("all 2 files")) << text;
    EXPECT_TRUE (text.contains ("100%")) << text;
    EXPECT_TRUE (text.contains (" elapsed ")) << text;
    EXPECT_TRUE (text.contains (" left ")) << text;
    EXPECT_TRUE (text.contains ("x real time")) << text;
#endif
}

#if ! JUCE_WINDOWS
// An empty File selects the default library root. After one user preset is saved there, listing
// and two renders without --library must leave the library's bytes unchanged.
TEST_F (RenderCommand, ReadsTheUsersLibraryWithoutWritingToIt)
{
    // The user's library (in this test program's private configuration folder), with a preset of
    // the user's saved through the processor, and its preset file beside.
    const auto userLibrary = suvel::getLibraryRoot ({});
    const auto presetFile = scratch.getFile().getChildFile ("Glass Cliff.json");
    {
        auto processor = suvel::test::makeProcessor ({});
        ASSERT_TRUE (processor->getSound().applyPreset (3));
        processor->getSound().setParameterValue (suvel::ParameterIndex::ampGain, 4.5f);
        ASSERT_TRUE (processor->getSound().savePresetFile (presetFile)) << processor->getLibrary().getStatusMessage();
    }

    const auto before = contentsOf (userLibrary);
    // Snapshot of the library's single file, compared again after the renders.
    ASSERT_EQ (before.size(), 1u);

    const auto listing = renderCommandRunRender ({ "--list-presets" });
    EXPECT_EQ (listing.exitCode, 0);
    EXPECT_TRUE (listing.output.contains ("Living Clean\tFactory\tSuvel Bloom Clean\n"));
    EXPECT_TRUE (listing.output.contains ("My Presets\tUser\tGlass Cliff\n")) << listing.output;

    // The preset is found by its name in other letter case, and again by its file path.
    for (const auto& preset : { juce::String ("glass cliff"), presetFile.getFullPathName() })
    {
        SCOPED_TRACE (preset);
        const auto result = renderCommandRunRender ({ "-q", "--tail", "0.1", "-p", preset, good.getFullPathName(), "-o",
                                         out.getChildFile ("x.wav").getFullPathName(), "--force" });
        EXPECT_EQ (result.exitCode, 0) << result.output;
    }

    EXPECT_EQ (contentsOf (userLibrary), before);
    // Removes the library's parent so later runs do not see this user preset.
    userLibrary.getParentDirectory().deleteRecursively();
}
#endif

TEST_F (RenderCommand, ImpulseResponsesPlayAsTheProcessorWithThemInItsSlots)
{
    // Two impulse files with different channel counts, rates, lengths and seeds.
    const auto first = suvel::test::writeImpulseFile (scratch.getFile(), "Mic One.wav", 2, 44100.0, 0.2, 4u);
    const auto second = suvel::test::writeImpulseFile (scratch.getFile(), "Mic Two.wav", 1, 48000.0, 0.1, 5u);
    const auto target = out.getChildFile ("ir.wav");
    const auto result = renderCommandRunRender (quick ({ "--ir", first.getFullPathName(), "--ir2", second.getFullPathName(),
                                            "--set", "cab.micBalance=25", "--bits", "32f", "-o", target.getFullPathName(),
                                            good.getFullPathName() }));
    ASSERT_EQ (result.exitCode, 0) << result.output;

    suvel::InputAudio input, rendered;
    juce::String error;
    ASSERT_TRUE (suvel::readAudioFile (good, input, error)) << error;
    ASSERT_TRUE (suvel::readAudioFile (target, rendered, error)) << error;

    // Cab model 3 is set in both renders. The command gets no cab.model, yet its render must equal
    // the one with both files loaded into slots 0 and 1.
    const auto renderWith = [&] (bool responses)
    {
        auto processor = suvel::test::makeProcessor (library);
        if (responses)
        {
            EXPECT_TRUE (processor->getSound().loadImpulseResponse (0, first));
            EXPECT_TRUE (processor->getSound().loadImpulseResponse (1, second));
        }
        processor->getSound().setParameterValue (suvel::ParameterIndex::cabModel, 3.0f);
        processor->getSound().setParameterValue (suvel::ParameterIndex::cabMicBalance, 25.0f);
        suvel::OfflineRenderSettings settings;
        settings.fixedTailSeconds = 0.2;
        return suvel::renderOffline (*processor, input.audio, input.sampleRate, settings);
    };

    const auto expected = renderWith (true);
    ASSERT_EQ (rendered.audio.getNumSamples(), expected.getNumSamples());
    int differing = 0, differingFromModel = 0;
    const auto model = renderWith (false);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < expected.getNumSamples(); ++i)
        {
            differing += rendered.audio.getSample (c, i) != expected.getSample (c, i) ? 1 : 0;
            differingFromModel += rendered.audio.getSample (c, i) != model.getSample (c, i) ? 1 : 0;
        }

    EXPECT_EQ (differing, 0);
    // More differing samples than one channel's length shows the loaded files changed the sound.
    EXPECT_GT (differingFromModel, expected.getNumSamples());

    // A refused file stops the command with the reader's reason, and nothing is written.
    const auto notAudio = scratch.getFile().getChildFile ("notes.wav");
    notAudio.replaceWithText ("hello");
    // A refused --ir2 must stop the command with exit 2 and the reader's reason, writing nothing.
    const auto refused = renderCommandRunRender (quick ({ "--ir2", notAudio.getFullPathName(), "-o", out.getChildFile ("no.wav").getFullPathName(),
                                             good.getFullPathName() }));
    EXPECT_EQ (refused.exitCode, 2);
    EXPECT_TRUE (refused.output.contains ("IR not loaded: notes is not an audio file")) << refused.output;
    EXPECT_FALSE (out.getChildFile ("no.wav").exists());
}

TEST_F (RenderCommand, ALongEchoAfterALongQuietGapIsRenderedComplete)
{
    // Repeats 10 s apart: the tail is silent for most of each gap, yet the second repeat is kept.
    const auto target = out.getChildFile ("echo.wav");
    // At 24 bpm a beat is 2.5 s, so the whole-note division gives 10 s repeats. Reverb and
    // modulation are off, so only the delay makes the tail.
    const auto result = renderCommandRunRender ({ "--library", library.getFullPathName(), "-q", "--bits", "32f",
                                                  "--set", "delay.enabled=1", "--set", "delay.sync=1", "--set", "delay.division=1/1",
                                                  "--set", "tempo.bpm=24",
                                                  "--set", "delay.feedback=50", "--set", "delay.mix=50", "--set", "reverb.enabled=0",
                                                  "--set", "mod.enabled=0", "-o", target.getFullPathName(), good.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    suvel::InputAudio input, rendered;
    juce::String error;
    ASSERT_TRUE (suvel::readAudioFile (good, input, error)) << error;
    ASSERT_TRUE (suvel::readAudioFile (target, rendered, error)) << error;

    const auto rate = rendered.sampleRate;
    const int inputLength = input.audio.getNumSamples();
    // The render must run at least 19.5 s past the input's end, so the tail did not stop in the
    // quiet gap before the second repeat.
    ASSERT_GT (rendered.audio.getNumSamples(), inputLength + (int) (19.5 * rate));

    // Peak magnitude over all channels from the given time to the end.
    const auto loudestFrom = [&] (double seconds) {
        const int start = (int) (seconds * rate);
        return rendered.audio.getMagnitude (start, rendered.audio.getNumSamples() - start);
    };
    // -60 dB is a gain of 0.001. Anything louder after 19.5 s shows the second repeat was kept.
    EXPECT_GT (loudestFrom (19.5), juce::Decibels::decibelsToGain (-60.0f));
}
