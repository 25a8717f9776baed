#pragma once

#include "engine/capture/CaptureDescription.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace suvel
{

/** A capture the sound plays: the file's bytes as read (kept for the state and the library), its
    name, its SHA-256 and the checked description. Never changed once made; shared. */
struct LoadedCapture
{
    juce::MemoryBlock bytes;
    juce::String name;   // the file name without its extension
    juce::String sha256; // lower-case hex of the bytes
    CaptureDescription description;

    /** What the file says of the gear, for showing: make and model, tone type, who trained it and
        when; empty texts for what it does not say. A sequence that does not say shows what the
        first of its models that does says. */
    /** The name the file gives the capture, else the file's name. */
    juce::String displayName() const;
    juce::String gear() const;
    juce::String toneType() const;
    juce::String trainedBy() const;
    juce::String date() const;

    /** What kind of model plays: "WaveNet", "LSTM", ...; a sequence's models in order
        ("WaveNet -> Linear"), a container's playing size with its count of sizes. */
    juce::String kind() const;

    /** Reads a capture file (a regular file of at most 32 MiB); null with the text for the user
        when it cannot be played. */
    static std::shared_ptr<const LoadedCapture> read (const juce::File& file, juce::String& problem);

    /** The same for a capture's bytes, e.g. as a saved state or the library carries them. */
    static std::shared_ptr<const LoadedCapture> fromBytes (const juce::MemoryBlock& bytes, const juce::String& name, juce::String& problem);

private:
    juce::var metadataValue (const char* key) const;
};

/** Lower-case hex SHA-256 of the bytes. */
juce::String sha256Of (const juce::MemoryBlock& bytes);

} // namespace suvel
