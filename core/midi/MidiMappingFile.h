#pragma once

#include "core/midi/MidiMappingSet.h"

#include <juce_core/juce_core.h>

namespace suvel
{

/** "MidiMappings.json" in the library folder: the machine's MIDI set-up, shared by every project
    and the standalone program. */
juce::File midiMappingsFile (const juce::File& libraryRoot);

/** What was read: the set (the empty set when the file is absent or cannot be used), the entries
    skipped, and whether the file there could be used as a whole. */
struct LoadedMidiMappings
{
    MidiMappingSet set;
    int skipped = 0;
    bool usable = true;   // false: something is there that is not a regular file of a JSON object
    bool damaged = false; // a regular file is there whose bytes are no JSON object (or too many)
};

LoadedMidiMappings loadMidiMappings (const juce::File& libraryRoot);

/** Writes the set by the library's rules: a temporary file moved over the old one once whole, every
    write checked, a file there that could not be used kept beside it first. False with the reason
    in `error`, the old file as it was. */
bool saveMidiMappings (const juce::File& libraryRoot, const MidiMappingSet& set, juce::String& error);

} // namespace suvel
