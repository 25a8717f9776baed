/*
 * Translates targets among the forms they take: the compact code for the audio thread's route
 * table, the id stored in the mapping file, and the name the editor shows. Actions are looked up
 * in actionNames, whose rows follow the MidiAction order, and parameters in the registry.
 */
#include "core/midi/MidiTarget.h"

#include "core/parameters/ParameterRegistry.h"
#include "core/parameters/ParameterSections.h"

namespace suvel
{
namespace
{
struct ActionNames
{
    const char* id;
    const char* name;
};

// Row i belongs to MidiAction i, so reordering either list changes which action a stored id or a
// code means.
constexpr ActionNames actionNames[numMidiActions] = {
    { "action.previousPreset", "Previous preset" },
    { "action.nextPreset", "Next preset" },
    { "action.tapTempo", "Tap tempo" },
    { "action.tuner", "Tuner on/off" },
    { "action.bypass", "Bypass on/off" },
    { "action.metronome", "Metronome on/off" }
};
} // namespace

int MidiTarget::toCode() const noexcept
{
    switch (kind)
    {
        case Kind::parameter: return index;
        case Kind::action:    return numParameters + index;
        case Kind::none:      break;
    }

    return -1;
}

MidiTarget MidiTarget::fromCode (int code) noexcept
{
    if (code >= 0 && code < numParameters)
        return parameter (code);

    // With N registry entries, code N + 2 gives tapTempo; negative codes and codes from N +
    // numMidiActions up give the invalid target.
    if (code >= numParameters && code < numParameters + numMidiActions)
        return action ((MidiAction) (code - numParameters));

    return {};
}

bool isMidiParameter (int registryIndex)
{
    return registryIndex >= 0 && registryIndex < numParameters && isHostParameter (registryIndex);
}

juce::String midiTargetId (const MidiTarget& target)
{
    if (target.isParameter() && isMidiParameter (target.index))
        return parameterRegistry()[(size_t) target.index].id;

    if (target.isAction() && target.index >= 0 && target.index < numMidiActions)
        return actionNames[target.index].id;

    return {};
}

MidiTarget midiTargetFromId (const juce::String& id)
{
    for (int i = 0; i < numMidiActions; ++i)
        if (id == actionNames[i].id)
            return MidiTarget::action ((MidiAction) i);

    const auto index = indexOfParameter (id);
    // Action ids are tried first; an id naming no registry entry, or one that is not a host
    // parameter, gives the invalid target.
    return isMidiParameter (index) ? MidiTarget::parameter (index) : MidiTarget {};
}

juce::String midiTargetName (const MidiTarget& target)
{
    // Unique among the host parameters, as hosts list them.
    if (target.isParameter() && isMidiParameter (target.index))
        return hostParameterName (target.index);

    if (target.isAction() && target.index >= 0 && target.index < numMidiActions)
        return actionNames[target.index].name;

    return {};
}

} // namespace suvel
