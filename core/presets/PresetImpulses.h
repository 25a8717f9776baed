#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace suvel
{

/** A cabinet impulse response a preset names: its slot (0 Mic 1, 1 Mic 2), its file name and the
    SHA-256 of its bytes, by which the library finds its copy. */
struct ImpulseReference
{
    int slot = 0;
    juce::String fileName;
    juce::String hash;
};

/** The record's "cabinetIRs": an empty list when it has none; nothing when the entry is not a
    list of at most two objects, each with a slot 0 or 1 of its own, a file name of 1 to 255
    characters and a hash of 64 lower-case hex digits. */
std::optional<std::vector<ImpulseReference>> presetImpulseReferences (const juce::var& preset);

/** The "cabinetIRs" entry of these references. */
juce::var impulseReferencesEntry (const std::vector<ImpulseReference>& references);

} // namespace suvel
