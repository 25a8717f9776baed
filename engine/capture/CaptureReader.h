#pragma once

#include "CaptureDescription.h"

#include <juce_core/juce_core.h>

namespace suvel
{

/** Limits past which a capture is taken for damaged or hostile rather than played. */
namespace captureLimits
{
constexpr juce::int64 maxFileBytes = 32 * 1024 * 1024;
constexpr int maxChannels = 64;
constexpr int maxKernelSize = 64;
constexpr int maxDilation = 65536;
constexpr int maxWeights = 1000000;
constexpr int maxLayers = 1024;
constexpr int maxReceptiveField = 1 << 18; // samples of history, 5.5 s at 48 kHz
constexpr int maxNesting = 4;               // models inside models (sequences, sizes, condition models)
} // namespace captureLimits

/** Reads a capture file (a .nam file): a regular file of at most 32 MiB holding one JSON object.
    Gives false with a status text for the user when the file cannot be played; `description`
    is then left as it was. */
bool readCapture (const juce::File& file, CaptureDescription& description, juce::String& status);

/** The same for the file's bytes, e.g. as a saved state carries them. */
bool readCaptureBytes (const juce::MemoryBlock& bytes, CaptureDescription& description, juce::String& status);

/** The same for a parsed JSON value. */
bool readCaptureJson (const juce::var& root, CaptureDescription& description, juce::String& status);

} // namespace suvel
