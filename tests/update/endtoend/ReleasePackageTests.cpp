// The update loop with the package this build makes: served by the test server under a manifest
// signed for a newer build, then checked, downloaded, verified and opened through the update panel
// and the program's own launcher, as a user's click would.
//
// Nothing here is one platform's but the package the build paths name (the .deb, or on Windows the
// Setup.exe) and the InstallerLaunchWatch.

#include "BuildPaths.h"
#include "InstallerLaunchWatch.h"
#include "PanelTestSupport.h"
#include "UpdateServiceFixture.h"

#include "editor/update/UpdatePanel.h"
#include "update/InstallerLauncher.h"
#include "update/UpdateManifest.h"
#include "update/UpdatePlatform.h"

using namespace suvel;
using namespace suvel::test;

namespace
{
    class ReleasePackageEndToEnd : public UpdateServiceEndToEnd
    {
    protected:
        void SetUp() override
        {
            UpdateServiceEndToEnd::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;

            ASSERT_TRUE (package.loadFileAsData (packageBytes)) << "no package at " << package.getFullPathName();
            ASSERT_TRUE (watch.getProblem().isEmpty()) << watch.getProblem();
            launcher = openWithDesktopHandler;
        }

        /** Publishes the package for a build one sequence above this one, its size and digest taken from the file. */
        void publishPackage (const juce::MemoryBlock& served)
        {
            publish (packageBytes,
                     [] (juce::DynamicObject& m)
                     {
                         m.setProperty ("sequence", buildSequence + 1);
                         m.setProperty ("version", buildPaths::releaseVersion);
                     },
                     "/" + package.getFileName());
            TestResponse response;
            response.body = served;
            server->setResponse ("/" + package.getFileName(), response);
        }

        /** Presses a panel button and waits for the job it starts. */
        static void press (UpdatePanel& panel, const juce::String& text, UpdateService& service)
        {
            auto* button = buttonWithText (panel, text);
            ASSERT_NE (button, nullptr) << text;
            panel.timerCallback();
            ASSERT_TRUE (button->isEnabled()) << text;
            button->onClick();
            ASSERT_TRUE (waitUntilIdle (service, 60000)) << text;
            panel.timerCallback();
        }

        static juce::String statusOf (UpdatePanel& panel) { return childrenOfType<juce::Label> (panel).front()->getText(); }

        const juce::File package { buildPaths::releasePackage };
        juce::MemoryBlock packageBytes;
        InstallerLaunchWatch watch;
    };
} // namespace

TEST_F (ReleasePackageEndToEnd, ThePanelDownloadsVerifiesAndOpensTheBuiltPackage)
{
    publishPackage (packageBytes);
    auto service = makeService();
    UpdatePanel panel (*service);

    press (panel, "Check updates", *service);
    EXPECT_EQ (statusOf (panel), "Suvel " + juce::String (buildPaths::releaseVersion) + " is available.");

    press (panel, "Download update", *service);
    EXPECT_EQ (statusOf (panel), "Ready. Save your session; close Suvel and your DAW when the installer asks.");
    const auto stored = updatesFolder().getChildFile ("Suvel-" + juce::String (buildPaths::releaseVersion) + "-Setup"
                                                      + updatePlatform.installerExtension);
    EXPECT_TRUE (stored.hasIdenticalContentTo (package));

    auto* install = buttonWithText (panel, "Install update");
    ASSERT_TRUE (install != nullptr && install->isEnabled());
    install->onClick();
    EXPECT_EQ (watch.getLaunchedFiles(), juce::StringArray (stored.getFullPathName()));
}

TEST_F (ReleasePackageEndToEnd, TheBuiltPackageWithOneByteChangedIsRefused)
{
    auto changed = packageBytes;
    static_cast<juce::uint8*> (changed.getData())[changed.getSize() / 2] ^= 0x01;
    publishPackage (changed);
    auto service = makeService();
    UpdatePanel panel (*service);

    press (panel, "Check updates", *service);
    press (panel, "Download update", *service);
    EXPECT_EQ (statusOf (panel), "Download failed verification. Nothing was installed.");
    EXPECT_TRUE (filesInUpdates().isEmpty()) << filesInUpdates().joinIntoString (", ");
    EXPECT_FALSE (buttonWithText (panel, "Install update")->isEnabled());

    EXPECT_FALSE (service->installUpdate());
    EXPECT_TRUE (watch.getLaunchedFiles().isEmpty());
}
