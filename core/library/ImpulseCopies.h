#pragma once

#include "core/presets/PresetImpulses.h"

namespace suvel
{

// The library's copies of the impulse responses its presets use, in the folder "IRs" of the
// library folder, each named by the SHA-256 of its bytes (two presets with the same file share
// one copy) and the file's own extension.

/** A response to store with a preset: what the preset names, and the file's bytes. */
struct ImpulseCopy
{
    ImpulseReference reference;
    const juce::MemoryBlock* bytes = nullptr;
};

/** The copy of a reference: "IRs/<hash>.<extension>"; invalid for a hash that is not 64 hex digits. */
juce::File impulseCopyFile (const juce::File& libraryRoot, const ImpulseReference& reference);

/** Stores a copy of the bytes, unless one with the same bytes is already there. Written through a
    temporary file with checked writes; a folder or special file where the copy or "IRs" must be
    is refused. False with the reason in `error`; nothing half-written is left. */
bool storeImpulseCopy (const juce::File& libraryRoot, const ImpulseReference& reference, const juce::MemoryBlock& bytes,
                       juce::String& error);

/** Reads a copy back; false when it is missing, not a regular file, or not the bytes the hash names. */
bool readImpulseCopy (const juce::File& libraryRoot, const ImpulseReference& reference, juce::MemoryBlock& bytes);

} // namespace suvel
