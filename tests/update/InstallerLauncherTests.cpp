/*
 * Checks that openWithDesktopHandler hands the installer's path to the system's opener as one
 * whole argument and reports failure. On non-Windows, a shell script named xdg-open is put first
 * on PATH. It writes its argument count and arguments to a file and exits with a chosen code. On
 * Windows, a copied program is opened through the shell. It writes a text file beside itself,
 * which the test polls for because the shell does not wait.
 */
#include "TestSupport.h"
#include "BuildPaths.h"

#include "update/InstallerLauncher.h"

#include <cstdlib>

#if ! JUCE_WINDOWS

namespace
{
    /** Puts a stand-in desktop handler first on PATH for the life of the object. */
    class FakeDesktopHandler
    {
    public:
        // The script prints "$#" and then each argument on its own line into the record file. An
        // argument holding a newline would therefore add lines, so the tests count lines.
        explicit FakeDesktopHandler (int exitCode)
        {
            const auto script = folder.getFile().getChildFile ("xdg-open");
            written = script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + record().getFullPathName()
                                    + "\"\nexit " + juce::String (exitCode) + "\n",
                                              false, false, "\n");
            // written is true only when both the text write and the permission change succeed.
            written = written && script.setExecutePermission (true);
            // PATH is saved here and put back by the destructor, so later tests see the usual
            // opener.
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

// The file name holds ";" and "$(id)". If a shell parsed the command line, it would run touch and
// create a file named injected in the folder, which the last check looks for.
TEST (InstallerLauncher, PassesThePathAsOneArgumentWithoutAShell)
{
    FakeDesktopHandler handler (0);
    ASSERT_TRUE (handler.written);
    const auto installer = handler.place ("Suvel 0.3.0; touch injected $(id).deb");
    ASSERT_TRUE (installer.replaceWithText ("package"));

    EXPECT_TRUE (suvel::openWithDesktopHandler (installer));

    juce::StringArray lines;
    lines.addLines (handler.record().loadFileAsString().trimEnd());
    // Exactly two lines, the count "1" and the full path, show the path arrived as one argument.
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[0], "1");
    EXPECT_EQ (lines[1], installer.getFullPathName());
    EXPECT_FALSE (handler.place ("injected").exists());
}

TEST (InstallerLauncher, ReportsFailure)
{
    // The script exits with code 3, which must come back as false. A file that does not exist must
    // also give false.
    FakeDesktopHandler handler (3);
    const auto installer = handler.place ("Suvel-0.3.0-Setup.deb");
    installer.replaceWithText ("package");

    EXPECT_FALSE (suvel::openWithDesktopHandler (installer)) << "the handler's failure is reported";
    EXPECT_FALSE (suvel::openWithDesktopHandler (handler.place ("missing.deb"))) << "nothing to open";
}

#else

namespace
{
    /** A copy of the stand-in installer program under the given name in a fresh folder. */
    struct StandInInstaller
    {
        // copied records whether the copy worked, so each test can stop early with an assertion
        // instead of waiting for a record that never comes.
        explicit StandInInstaller (const juce::String& name)
            : file (folder.getFile().getChildFile (name))
        {
            copied = juce::File (suvel::buildPaths::installerStandIn).copyFileTo (file);
        }

        /** What the program wrote about its start, once it has run (the shell does not wait for it). */
        juce::StringArray waitForRecord() const
        {
            // The record is named after the installer's full file name plus ".txt", in the same
            // folder.
            const auto record = file.getSiblingFile (file.getFileName() + ".txt");
            // Polls at most 300 times at 50 ms, about 15 seconds, before reading whatever is
            // there.
            for (int i = 0; i < 300 && ! record.existsAsFile(); ++i)
                juce::Thread::sleep (50);

            juce::StringArray lines;
            lines.addLines (record.loadFileAsString().trimEnd());
            return lines;
        }

        suvel::test::TemporaryFolder folder;
        juce::File file;
        bool copied = false;
    };
} // namespace

TEST (InstallerLauncher, OpensTheInstallerThroughTheShellWithoutACommandLine)
{
    // Spaces and an ampersand would split or chain a command line; the shell takes the path whole.
    const StandInInstaller installer ("Suvel 0.3.0 & del injected & Setup.exe");
    ASSERT_TRUE (installer.copied);

    EXPECT_TRUE (suvel::openWithDesktopHandler (installer.file));

    const auto lines = installer.waitForRecord();
    // Three lines are expected: the argument count first and the program's path third; the joined
    // lines appear in the failure message.
    ASSERT_EQ (lines.size(), 3) << lines.joinIntoString ("|");
    EXPECT_EQ (lines[0], "1") << "no arguments besides the program itself";
    EXPECT_TRUE (juce::File (lines[2]) == installer.file) << lines[2];
}

TEST (InstallerLauncher, ReportsFailure)
{
    const suvel::test::TemporaryFolder folder;
    // An extension no handler is registered for, so the shell's open must fail.
    const auto unknown = folder.getFile().getChildFile ("Suvel-0.3.0-Setup.suvel-unknown");
    ASSERT_TRUE (unknown.replaceWithText ("package"));

    EXPECT_FALSE (suvel::openWithDesktopHandler (unknown)) << "the shell has no handler for the file";
    EXPECT_FALSE (suvel::openWithDesktopHandler (folder.getFile().getChildFile ("missing.exe"))) << "nothing to open";
}

#endif
