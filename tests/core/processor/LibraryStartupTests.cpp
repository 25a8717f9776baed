/*
 * Checks that a processor started on a library whose four files are each replaced by one kind from
 * specialFiles loads the defaults within a second. startInChildProcess runs the probe program on
 * the library path in a child process, waits at most watchdogMs, and parses the child's standard
 * output as a JSON summary. The test reads milliseconds, preset count, favorites, playlists,
 * tunerA4 and status from that summary. stringsOf turns its JSON lists into string arrays for
 * comparison.
 */
#include "core/presets/FactoryPresets.h"
#include "SpecialFiles.h"
#include "TestSupport.h"

namespace
{
// Far above a start-up's own time, even under a sanitizer; a start-up that blocks or reads
// without end is stopped here (a link to /dev/zero grows by about 2 GB a second).
constexpr int watchdogMs = 10000;

// A default StartUp (finished false, summary void) is what a failed launch or a timeout returns.
struct StartUp
{
    bool finished = false;
    juce::var summary;
};

/** Starts a processor on the library in a child process and waits for it at most watchdogMs. */
StartUp startInChildProcess (const juce::File& library)
{
    juce::ChildProcess child;

    if (! child.start (juce::StringArray { SUVEL_STARTUP_PROBE, library.getFullPathName() }, juce::ChildProcess::wantStdOut))
        return {};

    if (! child.waitForProcessToFinish (watchdogMs))
    {
        // Killing the child on timeout keeps a stuck start-up from outliving the test.
        child.kill();
        return {};
    }

    // finished holds only when the child exited with code 0; the summary is parsed from everything
    // it wrote.
    return { child.getExitCode() == 0, juce::JSON::parse (child.readAllProcessOutput()) };
}

juce::StringArray stringsOf (const juce::var& array)
{
    juce::StringArray strings;

    // A value that is not an array gives an empty list.
    if (auto* items = array.getArray())
        for (const auto& item : *items)
            strings.add (item.toString());

    return strings;
}
} // namespace

TEST (LibraryStartUp, SpecialFilesInPlaceOfLibraryFilesLoadTheDefaultsAtOnce)
{
    const auto factoryPresets = suvel::loadFactoryPresets()["presets"].size();

    for (const auto& special : suvel::test::specialFiles)
    {
        suvel::test::TemporaryFolder folder;
        const auto library = folder.getFile().getChildFile ("library");
        // One path per library file kind; the preset file gets a fresh Uuid name, so no two runs
        // share it.
        const juce::File files[] = { library.getChildFile ("Favorites.json"), library.getChildFile ("Playlists.json"),
                                     library.getChildFile ("Preferences.json"),
                                     library.getChildFile ("Presets").getChildFile (juce::Uuid().toString() + ".json") };
        juce::String why;

        // Files are made in order until makeSpecialFile returns a non-empty reason;
        // specialFileMade then decides whether this kind is skipped.
        for (const auto& file : files)
            if (why.isEmpty())
                why = suvel::test::makeSpecialFile (special.kind, file);

        if (! suvel::test::specialFileMade (special, why))
            continue;

        const auto startUp = startInChildProcess (library);
        ASSERT_TRUE (startUp.finished) << special.name << ": the start-up did not finish within " << watchdogMs << " ms";

        const auto& summary = startUp.summary;
        EXPECT_LT ((double) summary["milliseconds"], 1000.0) << special.name;
        EXPECT_EQ ((int) summary["presets"], factoryPresets) << special.name;
        EXPECT_EQ (stringsOf (summary["favorites"]), juce::StringArray()) << special.name;
        EXPECT_EQ (stringsOf (summary["playlists"]),
                   (juce::StringArray { "Live Set", "Recording", "Ambient Ideas", "Underground Tones" })) << special.name;
        EXPECT_EQ ((int) summary["tunerA4"], 440) << special.name;
        EXPECT_EQ (summary["status"].toString(), "") << special.name;
    }
}
