#include "InstallerLaunchWatch.h"

#if ! JUCE_WINDOWS

#include "TestFolders.h"

#include <cstdlib>

namespace suvel::test
{

InstallerLaunchWatch::InstallerLaunchWatch()
    : folder (makeUniqueFolder ("suvel-launch-watch-")),
      previousSearchPath (juce::SystemStats::getEnvironmentVariable ("PATH", {}))
{
    // xdg-open takes exactly one file or address; anything else fails as the real one does.
    const auto record = folder.getChildFile ("launched.txt").getFullPathName();
    const auto opener = folder.getChildFile ("xdg-open");
    const auto script = "#!/bin/sh\n[ \"$#\" -eq 1 ] || exit 1\nprintf '%s\\n' \"$1\" >> '" + record + "'\n";

    if (record.containsAnyOf ("'\n") || ! opener.replaceWithText (script, false, false, "\n") || ! opener.setExecutePermission (true))
    {
        problem = "could not write a stand-in xdg-open in " + folder.getFullPathName();
        return;
    }

    // The launcher finds its handler through PATH, as on a user's desktop.
    if (setenv ("PATH", (folder.getFullPathName() + ":" + previousSearchPath).toRawUTF8(), 1) != 0)
        problem = "could not put the stand-in xdg-open on PATH";
}

InstallerLaunchWatch::~InstallerLaunchWatch()
{
    setenv ("PATH", previousSearchPath.toRawUTF8(), 1);
    folder.deleteRecursively();
}

juce::StringArray InstallerLaunchWatch::getLaunchedFiles() const
{
    juce::StringArray files;
    files.addLines (folder.getChildFile ("launched.txt").loadFileAsString());
    files.removeEmptyStrings (false);
    return files;
}

} // namespace suvel::test

#endif
