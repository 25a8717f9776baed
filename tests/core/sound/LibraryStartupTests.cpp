#include "core/presets/FactoryPresets.h"
#include "SpecialFiles.h"
#include "TestSupport.h"
#include "BuildPaths.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Far above a start-up's own time, even under a sanitizer; a start-up that blocks or reads
// without end is stopped here (a link to /dev/zero grows by about 2 GB a second).
constexpr int watchdogMs = 10000;

struct StartUp
{
    bool finished = false;
    juce::var summary;
};

/** Starts a processor on the library in a child process and waits for it at most watchdogMs. */
StartUp startInChildProcess (const juce::File& library)
{
    juce::ChildProcess child;

    if (! child.start (juce::StringArray { suvel::buildPaths::startupProbe, library.getFullPathName() }, juce::ChildProcess::wantStdOut))
        return {};

    if (! child.waitForProcessToFinish (watchdogMs))
    {
        child.kill();
        return {};
    }

    return { child.getExitCode() == 0, juce::JSON::parse (child.readAllProcessOutput()) };
}

juce::StringArray stringsOf (const juce::var& array)
{
    juce::StringArray strings;

    if (auto* items = array.getArray())
        for (const auto& item : *items)
            strings.add (item.toString());

    return strings;
}

/** Not ASCII: the library folder is passed to the child by its name, which must arrive whole. */
const juce::String libraryName = juce::CharPointer_UTF8 ("library \xc4\x8d\xe2\x99\xab");

/** The files a start-up reads, one of them a user preset. */
std::vector<juce::File> libraryFiles (const juce::File& library)
{
    return { library.getChildFile ("Favorites.json"), library.getChildFile ("Playlists.json"),
             library.getChildFile ("Preferences.json"), library.getChildFile ("MidiMappings.json"),
             library.getChildFile ("Presets").getChildFile (juce::Uuid().toString() + ".json") };
}

/** How long a start-up on a new, empty library takes in the same child process, on this machine under
    its present load (a sanitizer or busy cores slow both alike). */
double ordinaryStartUpMs()
{
    suvel::test::TemporaryFolder folder;
    const auto startUp = startInChildProcess (folder.getFile().getChildFile (libraryName));
    return startUp.finished ? (double) startUp.summary["milliseconds"] : (double) watchdogMs;
}

/** At once: a special file adds no wait of its own to a start-up. A fixed bound alone would fail on a
    busy machine or under a sanitizer, where every start-up is slower; and a burst of load elsewhere can
    slow one start-up alone, so a slow one is timed again beside a fresh ordinary one. A wait of the
    file's own comes back every time. */
StartUp timedStartUp (const juce::File& library, const juce::String& what)
{
    double ordinary = 0.0;
    const auto slow = [&ordinary] (const StartUp& startUp)
    {
        ordinary = ordinaryStartUpMs();
        return startUp.finished && (double) startUp.summary["milliseconds"] >= std::max (1000.0, 4.0 * ordinary);
    };

    // Three tries: on a machine loaded several times over (other builds beside the tests) two
    // start-ups in a row were seen slowed alone; a wait of the file's own slows all three.
    constexpr int tries = 3;
    auto startUp = startInChildProcess (library);

    for (int attempt = 1; slow (startUp); ++attempt)
    {
        if (attempt == tries)
        {
            ADD_FAILURE() << what << ": a start-up took " << (double) startUp.summary["milliseconds"]
                          << " ms, a start-up on a new library " << ordinary << " ms, " << tries << " times";
            break;
        }

        startUp = startInChildProcess (library);
    }

    return startUp;
}

void expectDefaults (const StartUp& startUp, const juce::File& library, const juce::String& what)
{
    ASSERT_TRUE (startUp.finished) << what << ": the start-up did not finish within " << watchdogMs << " ms";

    const auto factoryPresets = suvel::loadFactoryPresets()["presets"].size();
    const auto& summary = startUp.summary;
    EXPECT_EQ (summary["library"].toString(), library.getFullPathName()) << what;
    EXPECT_EQ ((int) summary["presets"], factoryPresets) << what;
    EXPECT_EQ (stringsOf (summary["favorites"]), juce::StringArray()) << what;
    EXPECT_EQ (stringsOf (summary["playlists"]),
               (juce::StringArray { "Live Set", "Recording", "Ambient Ideas", "Underground Tones" })) << what;
    EXPECT_EQ ((int) summary["tunerA4"], 440) << what;
    EXPECT_EQ (summary["status"].toString(), "") << what;
}
} // namespace

TEST (LibraryStartUp, SpecialFilesInPlaceOfLibraryFilesLoadTheDefaultsAtOnce)
{
    for (const auto& special : suvel::test::specialFiles)
    {
        suvel::test::TemporaryFolder folder;
        const auto library = folder.getFile().getChildFile (libraryName);
        std::vector<std::unique_ptr<suvel::test::PlacedSpecialFile>> placed;
        juce::String why;

        for (const auto& file : libraryFiles (library))
        {
            if (why.isNotEmpty())
                break;

            placed.push_back (std::make_unique<suvel::test::PlacedSpecialFile> (special.kind, file));
            why = placed.back()->problem;
        }

        if (! suvel::test::specialFileMade (special, why))
            continue;

        expectDefaults (timedStartUp (library, special.name), library, special.name);
    }
}

#if JUCE_WINDOWS
// Windows keeps named pipes in a folder of their own: a library there has a pipe for each of its
// files, which a start-up must neither read nor connect to.
TEST (LibraryStartUp, NamedPipesAsLibraryFilesLoadTheDefaultsAtOnce)
{
    const auto folder = suvel::test::NamedPipeServer::folder();
    const auto library = folder.getChildFile ("suvel-test-" + juce::Uuid().toString());
    std::vector<std::unique_ptr<suvel::test::NamedPipeServer>> pipes;

    for (const auto& file : libraryFiles (library))
    {
        pipes.push_back (std::make_unique<suvel::test::NamedPipeServer> (file.getRelativePathFrom (folder)));
        ASSERT_TRUE (pipes.back()->made()) << file.getFullPathName() << ": " << suvel::test::lastErrorText();
        ASSERT_EQ (pipes.back()->file(), file);
    }

    expectDefaults (timedStartUp (library, "named pipes"), library, "named pipes");

    for (const auto& pipe : pipes)
        EXPECT_FALSE (pipe->clientCame()) << pipe->file().getFullPathName();
}
#endif
