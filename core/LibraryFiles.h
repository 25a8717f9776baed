#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace suvel
{

/** The library folder: the given folder, or "QUOR/Suvel" under the user's application-data folder. */
juce::File getLibraryRoot (const juce::File& libraryOverride);

std::vector<juce::var> loadUserPresets (const juce::File& root);
juce::StringArray loadFavorites (const juce::File& root);
juce::var loadPlaylists (const juce::File& root);
int loadTunerReference (const juce::File& root);

} // namespace suvel
