#include "core/LibraryFiles.h"

namespace suvel
{

juce::File getLibraryRoot (const juce::File& libraryOverride)
{
    if (libraryOverride != juce::File())
        return libraryOverride;

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("QUOR")
        .getChildFile ("Suvel");
}

// The library files are not read yet: an empty library with the standard tuner reference.
std::vector<juce::var> loadUserPresets (const juce::File&) { return {}; }
juce::StringArray loadFavorites (const juce::File&) { return {}; }
juce::var loadPlaylists (const juce::File&) { return {}; }
int loadTunerReference (const juce::File&) { return 440; }

} // namespace suvel
