/*
 * A relaxed atomic flag, true from start-up, holds the switch; the in-use queries combine it with
 * processor support, and a change reaches readers without ordering any other memory.
 */
#include "engine/dsp/VectorPath.h"

#include <atomic>

namespace suvel
{

namespace
{
    std::atomic<bool> wideVectorsSwitch { true };
}

void allowWideVectors (bool allowed) noexcept { wideVectorsSwitch.store (allowed, std::memory_order_relaxed); }

bool wideVectorsAllowed() noexcept { return wideVectorsSwitch.load (std::memory_order_relaxed); }

bool wideVectorsInUse() noexcept { return wideVectorsAllowed() && wideVectorsAvailable(); }

bool widestVectorsInUse() noexcept { return wideVectorsInUse() && widestVectorsAvailable(); }

} // namespace suvel
