#pragma once

#include "core/sound/CabinetResponses.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

namespace suvel
{

// The cabinet's responses in a host state block: each held slot as a "CabinetIR" child of a
// "CabinetIRs" tree, with the file's name, the SHA-256 of its bytes and the bytes themselves,
// gzip-compressed and in base64, so that a project sounds the same where the file never was.

using SlotResponses = std::array<std::shared_ptr<const SlotResponse>, CabinetResponses::numSlots>;

/** The tree of the held slots' responses. */
juce::ValueTree makeImpulseResponsesTree (const SlotResponses& slots);

/** Leaves the bytes out of the largest response still carrying them; false when none carries any.
    A block that would pass the size limit keeps the names only. */
bool dropLargestImpulseResponse (juce::ValueTree& responses);

/** A slot as a state block gave it back. */
struct RestoredImpulse
{
    std::shared_ptr<const SlotResponse> response; // null for an empty slot, or one that could not be read
    juce::String problem;                         // the status line for one that was named but could not be read
};

/** Reads the tree back (an invalid tree gives empty slots). */
std::array<RestoredImpulse, CabinetResponses::numSlots> readImpulseResponsesTree (const juce::ValueTree& responses);

} // namespace suvel
