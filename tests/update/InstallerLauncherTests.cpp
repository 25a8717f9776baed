#include "TestSupport.h"

#include "update/InstallerLauncher.h"

#include <cstdlib>

namespace
{
    /** Puts a stand-in desktop handler first on PATH for the life of the object. */
    class FakeDesktopHandler
    {
    public:
        explicit FakeDesktopHandler (int exitCode)
        {
            const auto script = folder.getFile().getChildFile ("xdg-open");
            written = script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + record().getFullPathName()
                                    + "\"\nexit " + juce::String (exitCode) + "\n",
                                              false, false, "\n");
            written = written && script.setExecutePermission (true);
            previousPath = std::getenv ("PATH");
            setenv ("PATH", (folder.getFile().getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
        }

        ~FakeDesktopHandler() { setenv ("PATH", previousPath.toRawUTF8(), 1); }

        bool written = false;

        juce::File record() const { return folder.getFile().getChildFile ("arguments.txt"); }
        juce::File place (const juce::String& name) const { return folder.getFile().getChildFile (name); }

    private:
        suvel::test::TemporaryFolder folder;
        juce::String previousPath;
    };
} // namespace

TEST (InstallerLauncher, PassesThePathAsOneArgumentWithoutAShell)
{
    FakeDesktopHandler handler (0);
    ASSERT_TRUE (handler.written);
    const auto installer = handler.place ("Suvel 0.3.0; touch injected $(id).deb");
    ASSERT_TRUE (installer.replaceWithText ("package"));

    EXPECT_TRUE (suvel::openWithDesktopHandler (installer));

    juce::StringArray lines;
    lines.addLines (handler.record().loadFileAsString().trimEnd());
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[0], "1");
    EXPECT_EQ (lines[1], installer.getFullPathName());
    EXPECT_FALSE (handler.place ("injected").exists());
}

TEST (InstallerLauncher, ReportsFailure)
{
    FakeDesktopHandler handler (3);
    const auto installer = handler.place ("Suvel-0.3.0-Setup.deb");
    installer.replaceWithText ("package");

    EXPECT_FALSE (suvel::openWithDesktopHandler (installer)) << "the handler's failure is reported";
    EXPECT_FALSE (suvel::openWithDesktopHandler (handler.place ("missing.deb"))) << "nothing to open";
}
