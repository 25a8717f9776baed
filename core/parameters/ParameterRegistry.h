#pragma once

#include "base/parameters/ParameterTraits.h"
#include "core/parameters/Parameter.h"

#include <array>
#include <vector>

namespace suvel
{

/** The 84 registry entries in document order, read once from the embedded document. */
const std::vector<Parameter>& parameterRegistry();

/** Index of the entry with exactly this id, or -1. */
int indexOfParameter (const juce::String& id);

/** Every entry's default value at its index. */
std::array<float, numParameters> defaultParameterValues();

} // namespace suvel
