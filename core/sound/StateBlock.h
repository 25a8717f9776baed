#pragma once

#include "base/parameters/ParameterIndex.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <utility>
#include <vector>

namespace suvel
{

// What a host state block holds: the tree the processor writes and the checks a block given back
// passes before anything is restored. The block carries the sound and the current preset, not
// the library.

/** The "QuorSuvel" tree of the current state. hostParameters is the parameter tree's own copy;
    a child of it without a value (the framework writes none back for a parameter that a restore
    lacked) is given the live value, so the block describes the sound by itself. values holds
    the live values of all entries, in registry order. */
juce::ValueTree makeStateTree (const juce::String& presetName, int presetIndex, const juce::var& presetList,
                               juce::ValueTree hostParameters, const std::array<float, numParameters>& values);

/** A block given back, checked and ready to apply. */
struct RestoredState
{
    /** For the parameter tree's replaceState: one child per known id, with its snapped value. */
    juce::ValueTree hostParameters;
    /** The snapped values of the entries the processor keeps itself, as index and value; an
        entry whose stored value is not finite is left out and keeps its current value. */
    std::vector<std::pair<int, float>> keptValues;
    juce::String presetName;
    /** Found again by the preset's id in presetList, else a factory position, else -1. */
    int presetIndex = -1;
    /** The cabinet's responses as stored (StateImpulses.h); invalid when the block holds none. */
    juce::ValueTree cabinetResponses;
    /** The project's own MIDI mappings as JSON text, empty when it keeps none. */
    juce::String midiMappings;
    /** The amplifier's capture part, as stored (invalid when the block has none). */
    juce::ValueTree capture;
};

/** The state child that holds a project's own MIDI mappings (its "json" property). */
juce::ValueTree makeMidiMappingsTree (const juce::String& json);

/** Reads a block that getStateInformation wrote (or a host kept), checking in order its size,
    its XML, its root and schema, its parameter child and every known parameter's value.
    False with the reason in error at the first failed check. */
bool readStateBlock (const void* data, int sizeInBytes, const juce::var& presetList, RestoredState& restored,
                     juce::String& error);

constexpr int maxStateBytes = 10485760;

} // namespace suvel
