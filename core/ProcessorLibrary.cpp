/*
 * Each library action on the processor refuses. It takes the state lock, leaves the shared
 * unavailability text as the status message for whoever reads it next, and returns false, so
 * favorites, playlists and the tuner reference never change.
 */
#include "core/SuvelProcessor.h"

namespace
{
    const char* const notAvailable = "The preset library is not available in this build.";
}

bool SuvelProcessor::toggleFavorite (const juce::String&)
{
    const std::lock_guard<std::mutex> lock (stateLock);
    statusMessage = notAvailable;
    return false;
}

bool SuvelProcessor::addPlaylist (const juce::String&)
{
    const std::lock_guard<std::mutex> lock (stateLock);
    statusMessage = notAvailable;
    return false;
}

bool SuvelProcessor::togglePlaylistEntry (int, const juce::String&)
{
    const std::lock_guard<std::mutex> lock (stateLock);
    statusMessage = notAvailable;
    return false;
}

bool SuvelProcessor::setTunerReference (int)
{
    const std::lock_guard<std::mutex> lock (stateLock);
    statusMessage = notAvailable;
    return false;
}
