#pragma once

#include <juce_core/juce_core.h>

namespace suvel::test
{

/** Sees what the program's own installer launcher (openWithDesktopHandler) opens, and lets nothing it
    opens install: a test cannot answer an installer's or a package manager's dialogs. One per platform:
    on Linux a stand-in xdg-open first on PATH records the file it is given, for as long as the watch
    lives; on Windows the real installer starts, as this program's child, and the watch sees its
    process and ends it (at the latest when the watch goes) before it passes its first page. */
class InstallerLaunchWatch
{
public:
    InstallerLaunchWatch();
    ~InstallerLaunchWatch();

    /** Empty when the watch is in place, else why not. */
    juce::String getProblem() const { return problem; }

    /** The file each launch was given, in order. */
    juce::StringArray getLaunchedFiles() const;

private:
    juce::File folder;
    juce::String problem;
   #if JUCE_WINDOWS
    juce::StringArray previousTemporaryFolders; // TEMP, TMP
    juce::Array<juce::uint32> childrenBefore;
   #else
    juce::String previousSearchPath;
   #endif

    JUCE_DECLARE_NON_COPYABLE (InstallerLaunchWatch)
};

} // namespace suvel::test
