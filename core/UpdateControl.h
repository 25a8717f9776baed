#pragma once

#include <juce_core/juce_core.h>

namespace suvel
{

/** What the window sees of the update service, which it does not import: the service implements
    it, and the update panel checks, downloads and installs through it. Message thread. */
class UpdateControl
{
public:
    virtual ~UpdateControl() = default;

    virtual void checkForUpdate() = 0;
    virtual void downloadUpdate() = 0;
    /** False when the installer could not be started. */
    virtual bool installUpdate() = 0;

    virtual juce::String getUpdateStatus() const = 0;
    virtual bool isUpdateAvailable() const = 0;
    virtual bool isInstallerReady() const = 0;
    /** Whether a check or a download is under way. */
    virtual bool isBusy() const = 0;
};

} // namespace suvel
