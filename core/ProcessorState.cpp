/*
 * Saving yields an empty block, and restoring ignores its bytes and only sets the status message.
 */
#include "core/SuvelProcessor.h"

void SuvelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();
}

void SuvelProcessor::setStateInformation (const void*, int)
{
    const std::lock_guard<std::mutex> lock (stateLock);
    statusMessage = "Restoring a saved state is not available in this build.";
}
