#pragma once

#include "base/parameters/ParameterIndex.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

namespace suvel
{

// What a preset record must hold, what loading one sets, and what saving the current sound makes.
// Pure rules over juce::var records: no processor, no lock, no file.

constexpr int maxPresetNameLength = 64;
constexpr int maxPresetTextLength = 1024;
constexpr int maxPresetTags = 48;
constexpr int maxPresetTagLength = 64;
constexpr juce::int64 maxPresetImportBytes = 10485760;

/** The cabinet choice "Custom IR": a preset that selects it names its responses ("cabinetIRs",
    PresetImpulses.h); without them it plays the last model. */
constexpr int customCabinet = 3;

//==============================================================================
/** One value that loading a preset sets: a registry index and a plain value, not yet snapped. */
struct PresetSetting
{
    int index;
    float value;
};

/** What loading the preset sets, in the record's order: every "parameters" entry of a registry id
    except the bypass, the tempo and the instance settings (they belong to the session, not to a
    sound), then the artwork from "visualVariant" (0 when absent). Nothing when "parameters" is not
    an object or holds a value that is not finite, so a refused preset changes nothing. */
std::optional<std::vector<PresetSetting>> presetSettings (const juce::var& preset);

//==============================================================================
/** Validates a user preset record and normalises it in place (the var shares its object with the
    caller): artwork, texts, every stored parameter snapped (absent ones appended at their default),
    character clamped, feature flags recomputed, "source" "User". With newId the record gets a new
    id; without, its own must parse as a Uuid that is not null. Its id must not be in presetList.
    False at the first failed check, with the reason in error; the record may then be half normalised. */
bool acceptUserPreset (const juce::var& preset, bool newId, const juce::var& presetList, juce::String& error);

//==============================================================================
/** The record that saving the current sound to chosenFile makes: a deep copy of base (the current
    preset) named after the file (without its last extension, cut to 64 characters), with a new id,
    the user's identity, the stored parameters' values from sound (registry order, the bypass left
    out), the artwork, and flags, search profile and character estimated from the sound.
    False with the reason in error for a blank name; false with error
    untouched when base is not a record. */
bool makeSavedPreset (const juce::var& base, const juce::File& chosenFile, const std::array<float, numParameters>& sound,
                      int visualVariant, juce::var& saved, juce::String& error);

//==============================================================================
/** The list with one more preset, as a new array: a reader holding the old one keeps its snapshot.
    A listed preset is never changed in place, so the two arrays share the presets themselves. */
juce::var withPresetAdded (const juce::var& list, const juce::var& preset);

} // namespace suvel
