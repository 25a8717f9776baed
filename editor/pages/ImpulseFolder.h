#pragma once

#include <juce_core/juce_core.h>

namespace suvel
{

/** The impulse response files of a folder (WAV, AIFF and FLAC by their extension, not its
    subfolders), sorted by name ignoring case. */
juce::Array<juce::File> impulseFilesIn (const juce::File& folder);

/** The file `step` places after (or before, for a negative step) the one named `current` in the
    folder's sorted list, wrapping around; the first (or last) when `current` is not in it, and
    none for a folder without such files. */
juce::File steppedImpulseFile (const juce::File& folder, const juce::String& current, int step);

} // namespace suvel
