#pragma once

namespace suvel
{

/** Whether this processor has AVX2 and fused multiply-adds (and the system saves their registers),
    asked once. False where the compiler cannot build code for them beside the baseline. Each vector
    path still decides for itself whether it has such code to run. */
bool cpuHasAvx2AndFma() noexcept;

} // namespace suvel
