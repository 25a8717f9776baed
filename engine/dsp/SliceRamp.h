#pragma once

namespace suvel
{

/** A value that moves linearly across a slice of numSamples samples and reaches `end` on the
    last one (the same ramp the engine frame applies to ramped parameters). */
struct SliceRamp
{
    float start = 0.0f;
    float end = 0.0f;
    int numSamples = 1;

    float at (int i) const noexcept
    {
        return start + (end - start) * ((float) (i + 1) / (float) numSamples);
    }

    static SliceRamp constant (float value, int numSamples) noexcept { return { value, value, numSamples }; }
};

} // namespace suvel
