/*
 * Gives the end-to-end update tests a real update service that talks HTTPS to a local test server,
 * plus helpers that put signed release answers and installer downloads on that server. SetUp
 * refuses to run without a trusted test authority, then starts the server. makeService points a
 * service at that server, with the signing key's public half, a fresh private folder and a
 * launcher that only records. publish and answerRelease set what the server answers next. check
 * and download each start one background job and poll jobRunning until it ends, so tests read
 * status and flags only after the job has finished.
 */
#pragma once

// The end-to-end update tests' fixture: a service of the test's own against the HTTPS test server,
// with the signed release answers and downloads the tests publish on it.

#include "PrivateMounts.h"
#include "TestFolders.h"
#include "TlsTestServer.h"
#include "UpdateSigning.h"
#include "UpdateTestEnvironment.h"

#include "update/UpdateService.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace suvel::test
{

// The release query and the stored installer's name of this platform, as the protocol gives them.
#if JUCE_WINDOWS
inline const juce::String releasePath = "/releases/latest?product=suvel&platform=windows";
inline const juce::String installerName = "Suvel-0.3.0-Setup.exe";
#else
inline const juce::String releasePath = "/releases/latest?product=suvel&platform=linux";
inline const juce::String installerName = "Suvel-0.3.0-Setup.deb";
#endif

inline juce::MemoryBlock bytesOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

// The fixed seed gives identical bytes for a given size on every call, so a test can rebuild the
// installer it published and compare it with the stored file.
inline juce::MemoryBlock installerBytes (size_t size)
{
    juce::MemoryBlock data (size);
    juce::Random random (42);
    for (size_t i = 0; i < size; ++i)
        static_cast<juce::uint8*> (data.getData())[i] = (juce::uint8) random.nextInt (256);
    return data;
}

// Polls jobRunning every 5 ms and gives up once the millisecond counter passes the deadline (20 s
// by default), so a hung job fails an assertion instead of blocking the run.
inline bool waitUntilIdle (UpdateService& service, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (service.jobRunning.load())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}

class UpdateServiceEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A refusal only skips the test unless every test is required to run; any other trust
        // failure fails the test outright.
        if (environment.trust.refused && ! mustRunEveryTest())
            GTEST_SKIP() << "The test certificate authority is trusted only where nothing outside this test run "
                            "sees it, which this system refuses (" << environment.trust.problem << ").";

        if (! environment.trust.worked())
            GTEST_FAIL() << "test environment: " << environment.trust.problem;

        // The server is made after the trust checks, so a skipped or failed test starts none.
        server = std::make_unique<TlsTestServer> (environment.file ("trusted-server.pem"),
                                                  environment.file ("trusted-server.key"));
    }

    // An empty address means this fixture's server.
    std::unique_ptr<UpdateService> makeService (const juce::String& baseAddress = {})
    {
        UpdateSettings settings;
        settings.baseAddress = baseAddress.isNotEmpty() ? baseAddress : server->address ("/");
        settings.verificationKey = key.publicKeyBase64();
        settings.serviceFolder = serviceFolder.getFile();
        settings.launcher = launcher;
        settings.automaticChecks = false;
        return std::make_unique<UpdateService> (settings);
    }

    /** Publishes a signed release whose installer lies at the path (/installer.deb) on the test server. */
    void publish (const juce::MemoryBlock& installer, const std::function<void (juce::DynamicObject&)>& edit = {},
                  const juce::String& path = "/installer.deb")
    {
        // The manifest describes the installer exactly. edit runs last, so a case can overwrite
        // size, url or sha256, as the wrong-digest case does with 64 zeros.
        const auto json = manifestJson ([&] (juce::DynamicObject& m)
                                        {
                                            m.setProperty ("size", (juce::int64) installer.getSize());
                                            m.setProperty ("url", server->address (path));
                                            m.setProperty ("sha256", juce::SHA256 (installer).toHexString());
                                            if (edit)
                                                edit (m);
                                        });
        // The release answer wraps the manifest as a token signed by key. The download path then
        // serves the unchanged installer with the default status.
        answerRelease ("{\"token\": \"" + key.makeToken (json) + "\"}");
        TestResponse download;
        download.body = installer;
        server->setResponse (path, download);
    }

    // Replaces whatever the release path served before, so the next check sees only this answer.
    void answerRelease (const juce::String& body, int status = 200)
    {
        TestResponse response;
        response.status = status;
        response.body = bytesOf (body);
        server->setResponse (releasePath, response);
    }

    juce::File updatesFolder() const { return serviceFolder.getFile().getChildFile ("Updates"); }

    // Lists only files directly in the folder, so a partly written download counts as well.
    juce::StringArray filesInUpdates() const
    {
        juce::StringArray names;
        for (const auto& f : updatesFolder().findChildFiles (juce::File::findFiles, false, "*"))
            names.add (f.getFileName());
        return names;
    }

    // ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on after
    // a timeout, with the failure recorded.
    void check (UpdateService& service)
    {
        service.checkForUpdate();
        ASSERT_TRUE (waitUntilIdle (service));
    }

    void download (UpdateService& service)
    {
        service.downloadUpdate();
        ASSERT_TRUE (waitUntilIdle (service));
    }

    const UpdateTestEnvironment& environment = UpdateTestEnvironment::get();
    // Static, so one key pair serves every test and the case tables can sign tokens with it.
    static inline const SigningKey key {};
    struct Folder
    {
        // Each fixture gets a new folder, removed with everything in it when the fixture is
        // destroyed.
        juce::File folder = makeUniqueFolder ("suvel-service-");
        ~Folder() { folder.deleteRecursively(); }
        const juce::File& getFile() const { return folder; }
    } serviceFolder;
    std::unique_ptr<TlsTestServer> server;
    juce::StringArray launched;
    // What the services made here open an installer with: by default a recorder, not the desktop.
    std::function<bool (const juce::File&)> launcher = [this] (const juce::File& file)
    {
        launched.add (file.getFullPathName());
        return true;
    };
};

} // namespace suvel::test
