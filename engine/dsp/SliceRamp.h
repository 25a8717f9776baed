#pragma once

namespace suvel
{

/** How far sample i (0-based) lies through a slice of numSamples samples: (i + 1) / numSamples, so
    the last sample reaches 1. */
inline float slicePosition (int i, int numSamples) noexcept
{
    return (float) (i + 1) / (float) numSamples;
}

/** A value that moves linearly across a slice from `start` to `end`, which the slice's last sample
    reaches (the engine ramps gains, mixes and switches this way). */
struct SliceRamp
{
    float start = 0.0f;
    float end = 0.0f;

    /** The value at a slicePosition(). */
    float at (float position) const noexcept { return start + (end - start) * position; }
    float at (int) const = delete; // a sample index is not a position

    /** The values of all numSamples samples of a slice. */
    void fill (float* out, int numSamples) const noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            out[i] = at (slicePosition (i, numSamples));
    }

    static constexpr SliceRamp constant (float value) noexcept { return { value, value }; }
};

} // namespace suvel
