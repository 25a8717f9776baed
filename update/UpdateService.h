#pragma once

#include <juce_core/juce_core.h>

namespace suvel
{

/** Finds, downloads, verifies and launches newer builds. Not connected yet: it never goes online
    and reports that no check has been made. */
class UpdateService
{
public:
    explicit UpdateService (bool automaticChecks = true);
    ~UpdateService();

    juce::String getStatus() const;

private:
    bool automaticChecksEnabled;

    JUCE_DECLARE_NON_COPYABLE (UpdateService)
};

} // namespace suvel
