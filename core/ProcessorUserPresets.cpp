/*
 * Adding, saving and importing user presets each refuse: they set the status message to the shared
 * unavailability text and return false, leaving the library and the given file untouched.
 */
#include "core/SuvelProcessor.h"

namespace
{
    const char* const notAvailable = "User presets are not available in this build.";
}

bool SuvelProcessor::addUserPreset (juce::var, bool, bool)
{
    statusMessage = notAvailable;
    return false;
}

bool SuvelProcessor::savePresetFile (const juce::File&)
{
    const std::lock_guard<std::mutex> lock (stateLock);
    statusMessage = notAvailable;
    return false;
}

bool SuvelProcessor::importPresetFile (const juce::File&, bool)
{
    const std::lock_guard<std::mutex> lock (stateLock);
    statusMessage = notAvailable;
    return false;
}
