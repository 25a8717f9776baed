#pragma once

#include "core/midi/MidiTarget.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace suvel
{

/** One controller mapped to one target: Control Change `controller` (see isLearnableController)
    on MIDI channel `channel` (1..16). */
struct MidiMapping
{
    int controller = 1;
    int channel = 1;
    MidiTarget target;
};

/** Everything a guitarist sets up for MIDI: the mappings, the channel the program listens to and
    the list that program changes choose from. A plain value, copied and compared freely.

    One controller on one channel moves one target, and a target is moved by one controller: a new
    mapping replaces whatever held either of its ends. */
struct MidiMappingSet
{
    std::vector<MidiMapping> mappings;
    int listenChannel = 0;     // 0: every channel (Omni), else 1..16
    juce::String programList;  // empty: "All presets", else a playlist's name

    /** Maps the controller to the target, dropping the mappings that held either. */
    void map (int controller, int channel, const MidiTarget& target);
    /** Drops the target's mapping; false when it had none. */
    bool forget (const MidiTarget& target);
    /** The target's mapping, or null. */
    const MidiMapping* find (const MidiTarget& target) const;

    bool operator== (const MidiMappingSet& other) const;
    bool operator!= (const MidiMappingSet& other) const { return ! operator== (other); }

    /** The object a mapping file holds. */
    juce::var toVar() const;
    /** Reads such an object. An entry that is not an object, names no learnable control, has a
        controller or channel of the wrong type or out of range, or repeats a controller or a control
        already read is skipped and counted in `skipped`; the others load. */
    static MidiMappingSet fromVar (const juce::var& value, int& skipped);
};

/** Whether a controller number can be learned: 1..119 except 32. 0 and 32 select banks, and
    120..127 are channel mode messages that hosts send by themselves (all notes off on stop). */
bool isLearnableController (int controller) noexcept;

/** "Forget MIDI (CC 20, channel 1)" and the like: the controller and channel as the editor shows them. */
juce::String describeController (const MidiMapping&);

constexpr int maxMidiMappings = 512;

} // namespace suvel
