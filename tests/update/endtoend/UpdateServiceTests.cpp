/*
 * Drives a real update service through its whole protocol against the local HTTPS server: finding,
 * downloading, verifying and launching a signed release, and refusing any answer or download that
 * fails one of those steps. Tests set what the server answers, run a check or download that waits
 * for the background job, then compare the service's exact status texts and flags. A change of
 * wording in the service therefore has to be made here too. The last two tests build services
 * without the fixture and look at settings alone.
 */
#include "PanelTestSupport.h"
#include "UpdateServiceFixture.h"

#include "editor/update/UpdatePanel.h"

#include <chrono>

using namespace suvel;
using namespace suvel::test;

TEST_F (UpdateServiceEndToEnd, FindsDownloadsVerifiesAndLaunchesARelease)
{
    auto service = makeService();
    EXPECT_EQ (service->getUpdateStatus(), "Check for the latest Suvel version.");

    const auto installer = installerBytes (100000);
    publish (installer);

    check (*service);
    EXPECT_EQ (service->getUpdateStatus(), "Suvel 0.3.0 is available.");
    EXPECT_TRUE (service->isUpdateAvailable());
    EXPECT_FALSE (service->isInstallerReady());

    // The check made exactly one request: a GET of the release path over HTTP/1.1 with a JSON
    // content type.
    const auto requests = server->getRequests();
    ASSERT_EQ (requests.size(), 1);
    EXPECT_TRUE (requests[0].startsWith ("GET " + releasePath + " HTTP/1.1")) << requests[0];
    EXPECT_TRUE (requests[0].containsIgnoreCase ("Content-Type: application/json")) << requests[0];

    download (*service);
    EXPECT_EQ (service->getUpdateStatus(), "Ready. Save your session; close Suvel and your DAW when the installer asks.");
    EXPECT_TRUE (service->isInstallerReady());
    // Only the finished installer, under its platform name, is left in Updates.
    EXPECT_EQ (filesInUpdates(), juce::StringArray (installerName));

    juce::MemoryBlock stored;
    updatesFolder().getChildFile (installerName).loadFileAsData (stored);
    EXPECT_EQ (stored, installer);

    // The fixture's launcher records the path instead of opening it, and reports success.
    EXPECT_TRUE (service->installUpdate());
    EXPECT_EQ (launched, juce::StringArray (updatesFolder().getChildFile (installerName).getFullPathName()));
}

TEST_F (UpdateServiceEndToEnd, ReleaseAnswersThatOfferNothing)
{
    struct Case
    {
        juce::String body;
        int status;
        const char* expected;
    };
    // Only a missing, empty or null token reads as nothing published. Malformed JSON, a
    // non-object, an unsigned token, a status other than 200 and a manifest the service rejects
    // all give this failure text.
    const char* const failed = "No newer verified update available (or service unreachable).";
    // The last case is signed with the right key but carries sequence 19, and is still refused.
    const Case cases[] = {
        { "{}", 200, "No update published." },
        { "{\"token\": \"\"}", 200, "No update published." },
        { "{\"token\": null}", 200, "No update published." },
        { "[]", 200, failed },
        { "not json", 200, failed },
        { "{\"token\": " + juce::String::repeatedString ("[", 16000), 200, failed }, // deeper than a thread's stack takes
        { "{\"token\": \"abc.def\"}", 200, failed },
        { "{}", 302, failed },
        { "{}", 500, failed },
        { "{\"token\": \"" + key.makeToken (manifestJson ([] (juce::DynamicObject& m) { m.setProperty ("sequence", 19); }))
              + "\"}",
          200, failed },
    };

    for (const auto& c : cases)
    {
        // A new service per case, so no case sees an update found by an earlier one.
        auto service = makeService();
        answerRelease (c.body, c.status);
        check (*service);
        EXPECT_EQ (service->getUpdateStatus(), c.expected) << c.body << " " << c.status;
        EXPECT_FALSE (service->isUpdateAvailable());
    }
}

TEST_F (UpdateServiceEndToEnd, ReleaseAnswersThatAreNotUtf8AreNoAnswer)
{
    // An overlong quotation mark would close the token early and read as "nothing published";
    // a sequence cut off at the end would send the parser past the body.
    const std::string bodies[] = { "{\"token\": \"\xc0\xa2}", "{\"token\": \"\xf0" };

    for (const auto& body : bodies)
    {
        auto service = makeService();
        TestResponse response;
        // The bytes go in as raw std::string data rather than through bytesOf, so the invalid
        // sequences reach the wire unchanged.
        response.body = juce::MemoryBlock (body.data(), body.size());
        server->setResponse (releasePath, response);
        check (*service);
        EXPECT_EQ (service->getUpdateStatus(), "No newer verified update available (or service unreachable).");
        EXPECT_FALSE (service->isUpdateAvailable());
    }
}

TEST_F (UpdateServiceEndToEnd, RedirectsAreNeverFollowed)
{
    TestResponse redirect;
    redirect.status = 302;
    redirect.extraHeaders = "Location: " + server->address ("/elsewhere") + "\r\n";
    server->setResponse (releasePath, redirect);
    answerRelease ("{}");
    server->setResponse (releasePath, redirect);
    server->setResponse ("/elsewhere", TestResponse { 200, bytesOf ("{}") });

    auto service = makeService();
    check (*service);
    EXPECT_EQ (service->getUpdateStatus(), "No newer verified update available (or service unreachable).");
    // One request in all: the redirect is not followed to /elsewhere, and its Location is not read
    // as an answer.
    EXPECT_EQ (server->getRequests().size(), 1);
}

TEST_F (UpdateServiceEndToEnd, ReleaseBodyIsCappedAt16384Bytes)
{
    const auto installer = installerBytes (1000);
    publish (installer);
    // The same manifest that publish signed, rebuilt here so the test knows the token's length.
    const auto token = key.makeToken (manifestJson ([&] (juce::DynamicObject& m)
                                                    {
                                                        m.setProperty ("size", 1000);
                                                        m.setProperty ("url", server->address ("/installer.deb"));
                                                        m.setProperty ("sha256", juce::SHA256 (installer).toHexString());
                                                    }));
    const auto document = "{\"token\": \"" + token + "\"}";

    for (const auto& [size, found] : { std::pair<int, bool> { 16384, true }, { 16385, false } })
    {
        // Pads with spaces to exactly the target length. For example, a 700-character document
        // gets 15684 spaces for 16384, and the extra byte in the second round makes the whole
        // answer be refused.
        answerRelease (document + juce::String::repeatedString (" ", size - document.length()));
        auto service = makeService();
        check (*service);
        EXPECT_EQ (service->isUpdateAvailable(), found) << size;
    }
}

TEST_F (UpdateServiceEndToEnd, UntrustedCertificateIsRefused)
{
    // Its certificate comes from the second authority, which the process does not trust, so the
    // handshake fails and reads as the generic failure.
    TlsTestServer rogue (environment.file ("rogue-server.pem"), environment.file ("rogue-server.key"));
    rogue.setResponse (releasePath, TestResponse { 200, bytesOf ("{}") });

    auto service = makeService (rogue.address ("/"));
    check (*service);
    EXPECT_EQ (service->getUpdateStatus(), "No newer verified update available (or service unreachable).");
}

TEST_F (UpdateServiceEndToEnd, BadDownloadsLeaveNoFile)
{
    const auto installer = installerBytes (50000);
    const char* const failedText = "Download failed verification. Nothing was installed.";

    struct Case
    {
        const char* why;
        std::function<void (TestResponse&)> serve;
        std::function<void (juce::DynamicObject&)> edit;
    };
    // Each case breaks one thing: the digest in the manifest, the body's length in either
    // direction, or the status. The check still finds the update, so only the download's
    // verification can refuse it.
    const Case cases[] = {
        { "wrong digest", {}, [] (juce::DynamicObject& m) { m.setProperty ("sha256", juce::String::repeatedString ("0", 64)); } },
        { "short body", [] (TestResponse& r) { r.body.setSize (r.body.getSize() - 10); }, {} },
        { "long body", [] (TestResponse& r) { r.body.append ("extra", 5); }, {} },
        { "redirect", [&] (TestResponse& r) { r.status = 302; r.extraHeaders = "Location: /x\r\n"; }, {} },
        { "not found", [] (TestResponse& r) { r.status = 404; }, {} },
    };

    for (const auto& c : cases)
    {
        auto service = makeService();
        // publish serves the good installer; the case's response then replaces it on the same
        // path.
        publish (installer, c.edit);
        TestResponse response;
        response.body = installer;
        if (c.serve)
            c.serve (response);
        server->setResponse ("/installer.deb", response);

        check (*service);
        ASSERT_TRUE (service->isUpdateAvailable()) << c.why;
        download (*service);
        EXPECT_EQ (service->getUpdateStatus(), failedText) << c.why;
        EXPECT_FALSE (service->isInstallerReady()) << c.why;
        EXPECT_TRUE (filesInUpdates().isEmpty()) << c.why << ": " << filesInUpdates().joinIntoString (", ");
        EXPECT_FALSE (service->installUpdate()) << c.why;
    }

    // No failed case ever reached the launcher.
    EXPECT_TRUE (launched.isEmpty());
}

TEST_F (UpdateServiceEndToEnd, TamperedInstallerIsRefusedAtInstall)
{
    const auto installer = installerBytes (20000);
    publish (installer);
    auto service = makeService();
    check (*service);
    download (*service);
    ASSERT_TRUE (service->isInstallerReady());

    const auto file = updatesFolder().getChildFile (installerName);
    auto tampered = installer;
    // Flips one byte of the stored file after a good download, so installUpdate must check the
    // file itself again rather than trust the earlier verification.
    static_cast<char*> (tampered.getData())[100] ^= 0x5a;
    ASSERT_TRUE (file.replaceWithData (tampered.getData(), tampered.getSize()));

    EXPECT_FALSE (service->installUpdate());
    EXPECT_TRUE (launched.isEmpty());

    file.deleteFile();
    // A missing installer is refused as well.
    EXPECT_FALSE (service->installUpdate());
}

TEST_F (UpdateServiceEndToEnd, DestroyingTheServiceMidDownloadJoinsAndCleansUp)
{
    const auto installer = installerBytes (400000);
    publish (installer);
    TestResponse slow;
    slow.body = installer;
    slow.pieceSize = 1000;
    slow.pauseMs = 50; // about 20 s in all: a join that waited for the whole download would show
    server->setResponse ("/installer.deb", slow);

    auto service = makeService();
    check (*service);
    service->downloadUpdate();

    const auto started = juce::Time::getMillisecondCounter();
    // Waits up to 10 s for the partial file to appear, so the service is destroyed while the job
    // is writing.
    while (filesInUpdates().isEmpty() && juce::Time::getMillisecondCounter() - started < 10000)
        juce::Thread::sleep (10);
    ASSERT_FALSE (filesInUpdates().isEmpty()) << "the download never began writing";
    EXPECT_EQ (service->getUpdateStatus(), "Downloading verified update...");

    const auto before = std::chrono::steady_clock::now();
    // Destruction has to stop and join the job in under 10 s, half of the slow download's length,
    // and remove the partial file.
    service.reset();
    const auto took = std::chrono::steady_clock::now() - before;

    EXPECT_LT (std::chrono::duration_cast<std::chrono::milliseconds> (took).count(), 10000);
    EXPECT_TRUE (filesInUpdates().isEmpty()) << filesInUpdates().joinIntoString (", ");
}

TEST_F (UpdateServiceEndToEnd, ScheduledChecksRunOnTheirTicks)
{
    answerRelease ("{}");
    auto service = makeService();
    int expected = 0;

    // Only ticks 10, 86400 and 172800 start a job. The loop runs 10 ticks past the last one to
    // show that no further check follows.
    for (int tick = 1; tick <= 172810; ++tick)
    {
        service->timerCallback();
        const bool due = tick == 10 || tick == 86400 || tick == 172800;
        expected += due ? 1 : 0;
        ASSERT_EQ (service->getJobsStarted(), expected) << "tick " << tick;
        if (due)
            ASSERT_TRUE (waitUntilIdle (*service));
    }
}

TEST_F (UpdateServiceEndToEnd, RequestsDuringAJobAreIgnored)
{
    TestResponse slow;
    slow.body = bytesOf ("{}");
    slow.pieceSize = 1;
    // With one byte every 200 ms, the two-byte answer keeps the first check running while the
    // second check and the download are asked for.
    slow.pauseMs = 200;
    server->setResponse (releasePath, slow);

    auto service = makeService();
    service->checkForUpdate();
    service->checkForUpdate();
    service->downloadUpdate();
    EXPECT_EQ (service->getJobsStarted(), 1);
    ASSERT_TRUE (waitUntilIdle (*service));
    // The later requests were dropped, not queued: one job ran, and the status is that check's.
    EXPECT_EQ (service->getUpdateStatus(), "No update published.");
}

TEST_F (UpdateServiceEndToEnd, AFailedCheckKeepsAnEarlierUpdate)
{
    publish (installerBytes (1000));
    auto service = makeService();
    check (*service);
    ASSERT_TRUE (service->isUpdateAvailable());

    answerRelease ("oops", 500);
    check (*service);
    // The failed check leaves the earlier update on offer but still reports the failure text.
    EXPECT_TRUE (service->isUpdateAvailable());
    EXPECT_EQ (service->getUpdateStatus(), "No newer verified update available (or service unreachable).");
}

TEST_F (UpdateServiceEndToEnd, DownloadWithoutAnUpdateEndsWithAFailure)
{
    auto service = makeService();
    // With no update found, the download ends at once with the failure text and sends no request.
    download (*service);
    EXPECT_EQ (service->getUpdateStatus(), "Download failed verification. Nothing was installed.");
    EXPECT_FALSE (service->jobRunning.load());
    EXPECT_TRUE (server->getRequests().isEmpty());
}

TEST_F (UpdateServiceEndToEnd, ThePanelOffersEachStepOnlyWhenItCanRun)
{
    publish (installerBytes (1000));
    auto service = makeService();
    UpdatePanel panel (*service);
    auto* check = buttonWithText (panel, "Check updates");
    auto* download = buttonWithText (panel, "Download update");
    auto* install = buttonWithText (panel, "Install update");
    auto* status = childrenOfType<juce::Label> (panel).front();
    ASSERT_TRUE (check && download && install);

    // Calls the panel's timer callback first, so the buttons are refreshed from the service before
    // they are read.
    const auto enabled = [&]
    {
        panel.timerCallback();
        return std::vector<bool> { check->isEnabled(), download->isEnabled(), install->isEnabled() };
    };
    using States = std::vector<bool>;
    EXPECT_EQ (enabled(), (States { true, false, false }));

    check->onClick();
    ASSERT_TRUE (waitUntilIdle (*service));
    EXPECT_EQ (enabled(), (States { true, true, false }));
    EXPECT_EQ (status->getText(), "Suvel 0.3.0 is available.");

    // A later failed check keeps the stored update on offer, under the failure text.
    answerRelease ("oops", 500);
    check->onClick();
    ASSERT_TRUE (waitUntilIdle (*service));
    EXPECT_EQ (enabled(), (States { true, true, false }));
    EXPECT_EQ (status->getText(), "No newer verified update available (or service unreachable).");

    download->onClick();
    ASSERT_TRUE (waitUntilIdle (*service));
    EXPECT_EQ (enabled(), (States { true, true, true }));
    EXPECT_EQ (status->getText(), "Ready. Save your session; close Suvel and your DAW when the installer asks.");

    install->onClick();
    EXPECT_EQ (launched.size(), 1);
    // Installing leaves every step enabled.
    EXPECT_EQ (enabled(), (States { true, true, true }));
}

TEST (UpdateServiceConfiguration, AnUnconfiguredServiceNeverGoesOnline)
{
    // A plain http address and an empty one both leave the service unconfigured. Neither a direct
    // check nor 20 timer ticks start a job.
    for (const auto* address : { "http://127.0.0.1:1/", "" })
    {
        UpdateSettings settings;
        settings.baseAddress = address;
        settings.verificationKey = "AAAA";
        settings.automaticChecks = false;
        UpdateService service (settings);

        EXPECT_FALSE (service.isConfigured());
        EXPECT_EQ (service.getUpdateStatus(), "Online services are not connected yet.");
        service.checkForUpdate();
        for (int i = 0; i < 20; ++i)
            service.timerCallback();
        EXPECT_EQ (service.getJobsStarted(), 0);
    }

    UpdateSettings noKey;
    // An https address without a verification key is unconfigured too.
    noKey.baseAddress = "https://127.0.0.1:1/";
    noKey.automaticChecks = false;
    EXPECT_FALSE (UpdateService (noKey).isConfigured());
}

TEST (UpdateServiceConfiguration, TheBuildsOwnSettingsNeverResolve)
{
    const auto settings = UpdateSettings::fromBuild (false);
    EXPECT_TRUE (settings.baseAddress.startsWith ("https://"));
    // The reserved .invalid domain never resolves, so the build's defaults cannot reach any
    // server.
    EXPECT_TRUE (settings.baseAddress.contains (".invalid"));
    EXPECT_EQ (settings.verificationKey.length(), 392);
    EXPECT_EQ (settings.serviceFolder,
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("QUOR/Suvel/Commerce"));
}
