#pragma once

#include "core/UpdateControl.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <thread>

namespace suvel
{

/** Where the service looks for releases and how it verifies and opens what it finds. The defaults
    come from the build settings; tests give their own address, key, folder and launcher. */
struct UpdateSettings
{
    juce::String baseAddress;
    juce::String verificationKey;
    juce::File serviceFolder;
    std::function<bool (const juce::File&)> launcher;
    bool automaticChecks = true;

    static UpdateSettings fromBuild (bool automaticChecks);
};

/** Finds, downloads, verifies and launches newer builds. Checks 10 s after construction and every
    24 hours after that on its own timer; every network job runs on one worker thread at a time. */
class UpdateService : public UpdateControl,
                      private juce::Timer
{
public:
    explicit UpdateService (bool automaticChecks = true);
    explicit UpdateService (UpdateSettings settings);
    ~UpdateService() override;

    enum class JobKind
    {
        check,
        download
    };

    bool isConfigured() const;
    void checkForUpdate() override;
    void downloadUpdate() override;
    bool installUpdate() override;

    juce::String getUpdateStatus() const override;
    bool isUpdateAvailable() const override;
    bool isInstallerReady() const override;
    bool isBusy() const override { return jobRunning.load(); }

    /** One tick of the one-second schedule. */
    void timerCallback() override;

    /** How many jobs have been started since construction. */
    int getJobsStarted() const noexcept { return jobsStarted.load(); }

    std::atomic<bool> jobRunning { false };

private:
    void startJob (JobKind kind);
    void runJob (JobKind kind);
    void runCheck();
    void runDownload();
    juce::String sendRequest (const juce::String& path);
    void setStatus (const juce::String& text);

    UpdateSettings settings;
    juce::File serviceFolder;
    juce::File downloadedInstaller;
    juce::String updateStatus;
    juce::var updateManifest;
    juce::CriticalSection lock;
    std::atomic<bool> shuttingDown { false };
    std::thread worker;
    int ticks = 0;
    std::atomic<int> jobsStarted { 0 };

    JUCE_DECLARE_NON_COPYABLE (UpdateService)
};

} // namespace suvel
