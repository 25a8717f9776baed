#pragma once

// Totals that tests take from the registry and the factory library rather than writing them out.
// The documented figures themselves are pinned once, in the registry's tests.

#include "core/parameters/ParameterRegistry.h"
#include "core/presets/FactoryPresets.h"

#include <algorithm>

namespace suvel::test
{

/** Whether the host sees this registry entry as one of its parameters. */
inline bool isHostEntry (const Parameter& entry)
{
    return entry.scope == "P";
}

/** How many host parameters the registry makes. */
inline int hostParameterCount()
{
    const auto& registry = parameterRegistry();
    return (int) std::count_if (registry.begin(), registry.end(), isHostEntry);
}

/** How many presets the embedded factory library holds. */
inline int factoryPresetCount()
{
    return loadFactoryPresets()["presets"].size();
}

} // namespace suvel::test
