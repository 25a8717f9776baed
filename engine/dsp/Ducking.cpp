#include "engine/dsp/Ducking.h"

#include <cmath>

namespace suvel
{

float DuckingCurve::gain (float envelope) const noexcept
{
    if (duckDb == 0.0f || ! (envelope > floorLevel))
        return 1.0f;
    if (envelope >= ceilingLevel)
        return fullGain;

    return std::pow (envelope, exponent) * scale;
}

void DuckingCurve::apply (float* x, int count) const noexcept
{
    if (duckDb == 0.0f)
    {
        for (int i = 0; i < count; ++i)
            x[i] = 1.0f;
        return;
    }

    for (int i = 0; i < count; ++i)
        x[i] = gain (x[i]);
}

} // namespace suvel
