#pragma once

#include <juce_core/juce_core.h>

namespace suvel
{

/** What a foot switch can do besides moving a parameter. */
enum class MidiAction
{
    previousPreset,
    nextPreset,
    tapTempo,
    tuner,
    bypass,
    metronome
};

constexpr int numMidiActions = 6;

/** What a controller is mapped to: a host parameter (by registry index) or an action. */
struct MidiTarget
{
    enum class Kind { none, parameter, action };

    Kind kind = Kind::none;
    int index = -1; // registry index, or the action's number

    static MidiTarget parameter (int registryIndex) { return { Kind::parameter, registryIndex }; }
    static MidiTarget action (MidiAction a) { return { Kind::action, (int) a }; }

    bool isValid() const noexcept { return kind != Kind::none; }
    bool isParameter() const noexcept { return kind == Kind::parameter; }
    bool isAction() const noexcept { return kind == Kind::action; }
    MidiAction getAction() const noexcept { return (MidiAction) index; }

    bool operator== (const MidiTarget& other) const noexcept { return kind == other.kind && index == other.index; }
    bool operator!= (const MidiTarget& other) const noexcept { return ! operator== (other); }

    /** A compact number for the audio thread's table: -1 for none, registry indices as they are,
        actions after the registry. */
    int toCode() const noexcept;
    static MidiTarget fromCode (int code) noexcept;
};

/** Whether MIDI may move this registry entry: the host parameters, which the registry marks
    as MIDI controls. */
bool isMidiParameter (int registryIndex);

/** The name a mapping file stores: the parameter's registry id, or "action.<name>". */
juce::String midiTargetId (const MidiTarget&);
/** The target a stored name names, or an invalid target for one that names nothing learnable. */
MidiTarget midiTargetFromId (const juce::String& id);
/** The words the editor shows for a target: the parameter's name as hosts list it, or the action's name. */
juce::String midiTargetName (const MidiTarget&);

} // namespace suvel
