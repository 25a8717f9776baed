/*
 * Checks how the update panel is wired to an update service that points at a closed loopback port,
 * with a launcher that only counts its calls. The panel reads the service's state each time
 * timerCallback runs, and the tests call it directly. jobRunning decides which buttons are
 * enabled, and the outcome of the last job becomes the status label. Check and download start
 * background jobs on the service, and the fixture waits for jobRunning to clear before it polls
 * the panel.
 */
#include "PanelTestSupport.h"
#include "TestSupport.h"

#include "editor/update/UpdatePanel.h"
#include "update/UpdateService.h"

using namespace suvel;
using namespace suvel::test;

namespace
{
    /** An update panel over a service whose address is a closed port on loopback: every check fails
        quickly and nothing leaves the machine. */
    struct UpdatePanelFixture : public ::testing::Test
    {
        TemporaryFolder serviceFolder;
        int launches = 0;
        std::unique_ptr<UpdateService> service;
        std::unique_ptr<UpdatePanel> panel;
        juce::Label* statusLabel = nullptr;
        juce::Button* checkButton = nullptr;
        juce::Button* downloadButton = nullptr;
        juce::Button* installButton = nullptr;
        juce::Button* closeButton = nullptr;

        void SetUp() override
        {
            auto settings = UpdateSettings::fromBuild (false);
            settings.baseAddress = "https://127.0.0.1:9";
            settings.serviceFolder = serviceFolder.getFile();
            // Counts install launches instead of starting anything, so a test can prove that
            // install launched nothing.
            settings.launcher = [this] (const juce::File&) { ++launches; return true; };
            service = std::make_unique<UpdateService> (settings);

            panel = std::make_unique<UpdatePanel> (*service);
            const auto labels = childrenOfType<juce::Label> (*panel);
            // The panel must hold exactly one label, and that label is taken as the status line.
            ASSERT_EQ (labels.size(), 1u);
            statusLabel = labels[0];
            checkButton = buttonWithText (*panel, "Check updates");
            downloadButton = buttonWithText (*panel, "Download update");
            installButton = buttonWithText (*panel, "Install update");
            closeButton = buttonWithText (*panel, "Close");
            ASSERT_TRUE (checkButton && downloadButton && installButton && closeButton);
        }

        void TearDown() override
        {
            // The panel is destroyed before the service because it was built over a reference to
            // that service.
            panel.reset();
            service.reset();
        }

        bool waitUntilIdle()
        {
            // Waits up to 4000 polls of 5 ms, about 20 seconds, for the job flag to clear. It
            // returns false if the flag is still set, so the caller can fail.
            for (int i = 0; i < 4000 && service->jobRunning.load(); ++i)
                juce::Thread::sleep (5);
            return ! service->jobRunning.load();
        }

        std::vector<bool> enablement() const
        {
            // The order is check, download, install, close, matching the two expected patterns
            // below.
            return { checkButton->isEnabled(), downloadButton->isEnabled(), installButton->isEnabled(),
                     closeButton->isEnabled() };
        }
    };

    const std::vector<bool> onlyCheckAndClose { true, false, false, true };
    const std::vector<bool> onlyClose { false, false, false, true };
} // namespace

TEST_F (UpdatePanelFixture, FirstFrameShowsTheStatusAndTheButtonStates)
{
    EXPECT_EQ (statusLabel->getText(), "Check for the latest Suvel version.");
    EXPECT_EQ (statusLabel->getJustificationType(), juce::Justification::topLeft);
    EXPECT_EQ (enablement(), onlyCheckAndClose);
    EXPECT_EQ (checkButton->getBounds(), juce::Rectangle<int> (28, 470, 182, 38));
    EXPECT_EQ (closeButton->getBounds(), juce::Rectangle<int> (468, 535, 144, 38));
}

TEST_F (UpdatePanelFixture, ARunningJobDisablesEveryActionButCloseUntilItEnds)
{
    // Setting the flag by hand and then calling timerCallback stands in for a real job. It shows
    // that enablement is worked out from the flag on each poll.
    service->jobRunning = true;
    panel->timerCallback();
    EXPECT_EQ (enablement(), onlyClose);

    service->jobRunning = false;
    panel->timerCallback();
    EXPECT_EQ (enablement(), onlyCheckAndClose);
}

TEST_F (UpdatePanelFixture, CheckStartsTheServicesJobAndShowsItsOutcome)
{
    // A single click starts exactly one job. With the port closed the check fails, and the panel
    // reports that no newer update is available.
    checkButton->onClick();
    EXPECT_EQ (service->getJobsStarted(), 1);
    ASSERT_TRUE (waitUntilIdle());

    panel->timerCallback();
    EXPECT_EQ (statusLabel->getText(), "No newer verified update available (or service unreachable).");
    EXPECT_EQ (enablement(), onlyCheckAndClose);
    EXPECT_FALSE (service->isUpdateAvailable());
}

TEST_F (UpdatePanelFixture, DownloadAndInstallAskTheServiceAndChangeNothingElse)
{
    // Driven directly even though disabled: without a manifest the download job fails verification
    // and install launches nothing.
    downloadButton->onClick();
    ASSERT_TRUE (waitUntilIdle());
    panel->timerCallback();
    EXPECT_EQ (statusLabel->getText(), "Download failed verification. Nothing was installed.");

    installButton->onClick();
    panel->timerCallback();
    EXPECT_EQ (launches, 0);
    EXPECT_EQ (statusLabel->getText(), "Download failed verification. Nothing was installed.");
    EXPECT_EQ (enablement(), onlyCheckAndClose);
}

TEST_F (UpdatePanelFixture, CloseHidesTheSamePanelWhichKeepsPolling)
{
    panel->setVisible (true);
    closeButton->onClick();
    EXPECT_FALSE (panel->isVisible());

    // The check is started on the service, not through the panel, to show that a hidden panel
    // still picks up outcomes it did not start.
    service->checkForUpdate();
    ASSERT_TRUE (waitUntilIdle());
    panel->timerCallback(); // the timer runs while hidden

    panel->setVisible (true);
    EXPECT_EQ (statusLabel->getText(), "No newer verified update available (or service unreachable).");
}

TEST_F (UpdatePanelFixture, RendersItsFace)
{
    panel->setVisible (true);
    PaperLook look;
    panel->setLookAndFeel (&look);
    // Renders with the paper look, then restores the default look so the panel keeps no pointer to
    // the local look once it goes out of scope.
    const auto image = renderPanel (*panel, "update-panel.png");
    panel->setLookAndFeel (nullptr);
    ASSERT_EQ (image.getWidth(), 640);
    ASSERT_EQ (image.getHeight(), 600);
    EXPECT_EQ (image.getPixelAt (320, 200).getARGB(), 0xfffbf6eeu);
    EXPECT_EQ (image.getPixelAt (300, 363).getARGB(), 0xff5d554cu);
}
