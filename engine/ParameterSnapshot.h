#pragma once

#include "base/parameters/ParameterIndex.h"
#include "base/parameters/ParameterTraits.h"

#include <array>

namespace suvel
{

/** The 84 plain parameter values in registry order, as the engine reads them for one block. */
using ParameterSnapshot = std::array<float, numParameters>;

} // namespace suvel
