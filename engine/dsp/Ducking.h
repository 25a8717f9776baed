#pragma once

namespace suvel
{

/** How far the delay and the reverb lower their wet signal for a level of the dry signal: not at
    all below -36 dBFS, by the full `duckDb` from -12 dBFS up, and in between by a share of it that
    grows linearly in dB, so the gain there is envelope^exponent x scale. */
struct DuckingCurve
{
    static constexpr float floorLevel = 0.015848932f;   // -36 dBFS
    static constexpr float ceilingLevel = 0.25118864f;  // -12 dBFS

    float duckDb = 0.0f;
    float fullGain = 1.0f;  // 10^(-duckDb / 20)
    float exponent = 0.0f;  // -duckDb / 24
    float scale = 1.0f;     // 10^(-duckDb x 0.075)

    /** The gain for one envelope value. */
    float gain (float envelope) const noexcept;

    /** gain () of each of count envelope values, in place. */
    void apply (float* envelopeToGain, int count) const noexcept;
};

} // namespace suvel
