#pragma once

#include "engine/dsp/CpuFeatures.h"

namespace suvel
{

/** The one switch over every vector path: the amplifier and its oversampler, the captures and the
    impulse response convolver. With false they keep to the baseline unit (SSE2), which lets the tests,
    the benchmarks and the renderer check both paths on one machine. Each path reads it where it
    chooses its code: the amplifier and its oversampler on each block, a capture when its model is
    built, the convolver when prepared; so a change reaches a running capture or convolver only when
    it is next built or prepared. */
void allowWideVectors (bool allowed) noexcept;

/** What allowWideVectors was last given (true until then). */
bool wideVectorsAllowed() noexcept;

/** Whether the vector paths take AVX2 with FMA now: available (CpuFeatures.h) and allowed. */
bool wideVectorsInUse() noexcept;

/** Whether the amplifier's maths functions, its oversampler's sums and the convolver's loops take AVX-512 now:
    wideVectorsInUse() and widestVectorsAvailable() (CpuFeatures.h). */
bool widestVectorsInUse() noexcept;

} // namespace suvel
