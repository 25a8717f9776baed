#pragma once

#include "core/capture/LoadedCapture.h"

#include <juce_core/juce_core.h>

namespace suvel
{

/** The library's copies of the captures its presets play: one file per capture in the folder
    "Captures" of the library folder, named by the SHA-256 of its bytes, so a preset finds its
    capture by the hash it keeps, whatever the file was called. */

/** The copy's place: <library>/Captures/<sha256>.nam. */
juce::File storedCaptureFile (const juce::File& libraryRoot, const juce::String& sha256);

/** Makes sure the library holds a copy of the capture: an existing copy with the same bytes is
    kept; otherwise one is written by the library's rules (a temporary file beside it, every write
    checked, then moved into place). False with the reason when it cannot be written. */
bool storeCapture (const juce::File& libraryRoot, const LoadedCapture& capture, juce::String& error);

/** The library's copy of the capture with this hash, named `name`; null when there is none, or
    the copy is not a regular file, cannot be played or no longer has that hash. */
std::shared_ptr<const LoadedCapture> findStoredCapture (const juce::File& libraryRoot, const juce::String& sha256,
                                                        const juce::String& name);

} // namespace suvel
