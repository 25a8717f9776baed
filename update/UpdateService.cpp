/*
 * Runs update checks and downloads on a background thread and exposes their outcome to callers
 * through a status string and flags. Timer ticks and explicit calls both go through startJob,
 * which lets only one job run at a time. A check fetches a signed token and verifies it into a
 * manifest. A download writes the installer to a temporary file and checks its length, trailing
 * bytes and SHA-256 before moving it into place. Status, manifest and installer path are shared
 * with the worker under one lock, and shuttingDown lets the destructor stop a running job and join
 * it.
 */
#include "update/UpdateService.h"

#include "base/files/FileReading.h"
#include "base/text/JsonText.h"
#include "base/text/Utf8Text.h"
#include "update/InstallerLauncher.h"
#include "update/UpdateManifest.h"
#include "update/UpdatePlatform.h"

#include <juce_cryptography/juce_cryptography.h>

namespace suvel
{

namespace
{
    constexpr int connectionTimeoutMs = 8000;
    // Responses larger than 16 KiB are treated as no answer.
    constexpr juce::int64 maximumResponseSize = 16384;

    const char* const statusReadyToCheck = "Check for the latest Suvel version.";
    const char* const statusNotConnected = "Online services are not connected yet.";
    const char* const statusNothingPublished = "No update published.";
    const char* const statusCheckFailed = "No newer verified update available (or service unreachable).";
    const char* const statusDownloading = "Downloading verified update...";
    const char* const statusReady = "Ready. Save your session; close Suvel and your DAW when the installer asks.";
    const char* const statusDownloadFailed = "Download failed verification. Nothing was installed.";

    // The digest of a regular file read to at most one byte past the size it should have, so a
    // FIFO, a device or a file that keeps growing can neither stall nor flood the hashing.
    juce::String sha256OfFile (const juce::File& file, juce::int64 expectedSize)
    {
        RegularFileInputStream in (file, expectedSize + 1);

        if (in.getOpenResult() != FileRead::ok)
            return {};

        const juce::SHA256 digest (in);
        // An empty string never equals a manifest digest, which is always 64 hex characters, so
        // open or read failures fail any comparison.
        return in.getStatus().wasOk() ? digest.toHexString() : juce::String();
    }
} // namespace

UpdateSettings UpdateSettings::fromBuild (bool automaticChecks)
{
    UpdateSettings s;
    s.baseAddress = SUVEL_UPDATE_BASE_ADDRESS;
    s.verificationKey = SUVEL_UPDATE_VERIFICATION_KEY;
    s.serviceFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                          .getChildFile ("QUOR/Suvel/Commerce");
    s.launcher = openWithDesktopHandler;
    s.automaticChecks = automaticChecks;
    return s;
}

UpdateService::UpdateService (bool automaticChecks) : UpdateService (UpdateSettings::fromBuild (automaticChecks)) {}

UpdateService::UpdateService (UpdateSettings newSettings)
    : settings (std::move (newSettings)), serviceFolder (settings.serviceFolder)
{
    updateStatus = isConfigured() ? statusReadyToCheck : statusNotConnected;

    // The timer runs only when automatic checks are on; explicit calls work either way.
    if (settings.automaticChecks)
        startTimer (1000);
}

UpdateService::~UpdateService()
{
    // Stopping the timer first keeps a tick from starting a new job. shuttingDown then makes the
    // read loops in sendRequest and runDownload exit, so the join returns soon.
    stopTimer();
    shuttingDown = true;

    if (worker.joinable())
        worker.join();
}

bool UpdateService::isConfigured() const
{
    return settings.baseAddress.startsWith ("https://") && settings.verificationKey.isNotEmpty();
}

void UpdateService::timerCallback()
{
    ++ticks;

    // At one tick a second, tick 10 is the first check, ten seconds in, and every 86400th tick
    // repeats it once a day.
    if (isConfigured() && ! jobRunning.load() && (ticks == 10 || ticks % 86400 == 0))
        startJob (JobKind::check);
}

void UpdateService::checkForUpdate() { startJob (JobKind::check); }
void UpdateService::downloadUpdate() { startJob (JobKind::download); }

void UpdateService::startJob (JobKind kind)
{
    if (! isConfigured())
        return;

    bool idle = false;
    // Only the caller that flips jobRunning from false to true goes on; a concurrent or repeated
    // request returns at once.
    if (! jobRunning.compare_exchange_strong (idle, true))
        return;

    // The previous worker has already cleared jobRunning but may still be exiting. Joining here
    // matters because move-assigning over a joinable std::thread terminates the program.
    if (worker.joinable())
        worker.join();

    try
    {
        worker = std::thread ([this, kind] { runJob (kind); });
        ++jobsStarted;
    }
    catch (...)
    {
        // No thread means no job: leave the service free for the next request.
        jobRunning = false;
    }
}

void UpdateService::runJob (JobKind kind)
{
    // Exceptions are swallowed so that jobRunning is always cleared below.
    try
    {
        if (kind == JobKind::check)
            runCheck();
        else
            runDownload();
    }
    catch (...)
    {
    }

    // Cleared after the job has written its status, so once isBusy turns false the outcome is
    // normally already visible.
    jobRunning.exchange (false);
}

void UpdateService::setStatus (const juce::String& text)
{
    const juce::ScopedLock sl (lock);
    updateStatus = text;
}

juce::String UpdateService::getUpdateStatus() const
{
    const juce::ScopedLock sl (lock);
    return updateStatus;
}

bool UpdateService::isUpdateAvailable() const
{
    const juce::ScopedLock sl (lock);
    return isValidUpdateManifest (updateManifest, buildSequence);
}

bool UpdateService::isInstallerReady() const
{
    const juce::ScopedLock sl (lock);
    return downloadedInstaller.existsAsFile();
}

juce::String UpdateService::sendRequest (const juce::String& path)
{
    int status = 0;
    // Trailing slashes are trimmed so the base address and a path starting with "/" join without a
    // double slash.
    const juce::URL url (settings.baseAddress.trimCharactersAtEnd ("/") + path);
    auto stream = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                             .withConnectionTimeoutMs (connectionTimeoutMs)
                                             .withNumRedirectsToFollow (0)
                                             .withStatusCode (&status)
                                             .withExtraHeaders ("Content-Type: application/json\r\n")
                                             .withHttpRequestCmd ("GET"));

    // No redirects are followed, and only status 200 counts as an answer.
    if (stream == nullptr || status != 200)
        return {};

    juce::MemoryOutputStream body (256);
    char piece[2048];

    while (! shuttingDown.load())
    {
        if (stream->isExhausted())
            break;

        // This is checked before each read, so the body can pass the limit by one piece. The check
        // after the loop rejects that case: 16384 bytes pass, 16385 fail.
        if ((juce::int64) body.getDataSize() > maximumResponseSize)
            return {};

        const auto read = stream->read (piece, (int) sizeof (piece));
        if (read < 1)
            break;

        body.write (piece, (size_t) read);
    }

    // The framework's parser steps past the end of a malformed sequence: such a body is no answer.
    if ((juce::int64) body.getDataSize() > maximumResponseSize
        || ! isWellFormedUtf8 (static_cast<const char*> (body.getData()), body.getDataSize()))
        return {};

    return body.toUTF8();
}

void UpdateService::runCheck()
{
    const auto body = sendRequest (juce::String ("/releases/latest?product=suvel&platform=") + updatePlatform.word);
    const auto response = parseJsonText (body);
    // A missing or non-string token becomes empty text, which verifySignedDocument turns into a
    // void manifest.
    const auto token = response["token"].toString();
    const auto manifest = verifySignedDocument (token, settings.verificationKey);

    const juce::ScopedLock sl (lock);

    // There are three outcomes. A valid newer manifest is stored. An object reply with no token
    // means nothing is published. Anything else, including a network failure, a bad signature or
    // an older sequence, reports failure. A failed check leaves any earlier manifest in place.
    if (isValidUpdateManifest (manifest, buildSequence))
    {
        updateManifest = manifest;
        updateStatus = "Suvel " + manifest["version"].toString() + " is available.";
    }
    else if (response.getDynamicObject() != nullptr && token.isEmpty())
    {
        updateStatus = statusNothingPublished;
    }
    else
    {
        updateStatus = statusCheckFailed;
    }
}

void UpdateService::runDownload()
{
    juce::var manifest;
    {
        const juce::ScopedLock sl (lock);
        // The manifest is cloned under the lock, so the worker reads its own copy while other
        // threads may replace updateManifest.
        manifest = updateManifest.clone();
    }
    setStatus (statusDownloading);

    // Without a valid manifest there is nothing to fetch; say so rather than leave the job hanging.
    if (! isValidUpdateManifest (manifest, buildSequence))
    {
        setStatus (statusDownloadFailed);
        return;
    }

    const auto folder = serviceFolder.getChildFile ("Updates");
    folder.createDirectory();

    const auto target = folder.getChildFile ("Suvel-" + manifest["version"].toString() + "-Setup"
                                             + updatePlatform.installerExtension);
    // The temporary file sits beside the target and replaces it only after every check passes.
    // Otherwise it is deleted when it goes out of scope.
    juce::TemporaryFile temporary (target);

    int status = 0;
    auto download = juce::URL (manifest["url"].toString())
                        .createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                .withConnectionTimeoutMs (connectionTimeoutMs)
                                                .withNumRedirectsToFollow (0)
                                                .withStatusCode (&status));
    bool ok = download != nullptr && status == 200;
    const auto expected = (juce::int64) manifest["size"];
    juce::int64 written = 0;

    {
        juce::FileOutputStream out (temporary.getFile(), 16384);
        ok = ok && out.openedOk();

        juce::HeapBlock<char> piece (32768);

        while (ok && ! shuttingDown.load() && written < expected)
        {
            // Reads never ask for more than the bytes still expected, so written cannot pass
            // expected. For example, with expected 40000, the reads are 32768 and then 7232.
            const auto wanted = (int) juce::jmin (expected - written, (juce::int64) 32768);
            const auto read = download->read (piece, wanted);

            if (read < 1)
            {
                ok = false;
                break;
            }

            ok = out.write (piece, (size_t) read);
            written += read;
        }

        out.flush();
        ok = ok && out.getStatus().wasOk();
    }

    // A short stream, a write error or shutdown all fail the download here.
    ok = ok && written == expected && ! shuttingDown.load();

    if (ok)
    {
        char extra = 0;
        // The stream must have no byte beyond the expected size, and the file's hash must match.
        // Only then is the temporary file moved onto the target.
        ok = download->read (&extra, 1) == 0
          && sha256OfFile (temporary.getFile(), expected) == manifest["sha256"].toString()
          && temporary.overwriteTargetFileWithTemporary();
    }

    {
        const juce::ScopedLock sl (lock);

        if (ok)
        {
            downloadedInstaller = target;
            updateStatus = statusReady;
        }
        else
        {
            updateStatus = statusDownloadFailed;
        }
    }

    // The download stream is released only after the outcome has been published.
    download.reset();
}

bool UpdateService::installUpdate()
{
    const juce::ScopedLock sl (lock);

    // Size and hash are checked again at launch time under the lock, so a file changed after the
    // download is not opened.
    if (! isValidUpdateManifest (updateManifest, buildSequence) || ! downloadedInstaller.existsAsFile()
        || downloadedInstaller.getSize() != (juce::int64) updateManifest["size"]
        || sha256OfFile (downloadedInstaller, (juce::int64) updateManifest["size"]) != updateManifest["sha256"].toString())
        return false;

    // The lock stays held while the launcher runs, so status reads wait until the launcher
    // returns.
    return settings.launcher != nullptr && settings.launcher (downloadedInstaller);
}

} // namespace suvel
