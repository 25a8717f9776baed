#pragma once

#include <cmath>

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

    /** The curve that lowers by duckDb at full level. */
    static DuckingCurve forDepth (float duckDb) noexcept;

    /** The gain for one envelope value. Inline, so that a run of them costs the powers alone. */
    float gain (float envelope) const noexcept
    {
        if (duckDb == 0.0f || ! (envelope > floorLevel))
            return 1.0f;
        if (envelope >= ceilingLevel)
            return fullGain;

        return std::pow (envelope, exponent) * scale;
    }

    /** gain () of each of count envelope values, in place. */
    void apply (float* envelopeToGain, int count) const noexcept;
};

/** The ducking of a wet signal by the dry one: an envelope follower on the louder side of the dry
    pair (5 ms attack, 150 ms release) whose value the DuckingCurve turns into the wet gain. A
    non-finite dry sample counts as silence. */
class Ducking
{
public:
    /** Fixes the follower's attack and release for the rate, then resets. */
    void prepare (double sampleRate) noexcept;

    /** Empties the follower. */
    void reset() noexcept;

    /** The attenuation at full level, in dB (0 leaves the wet signal alone). */
    void setDepth (float duckDb) noexcept { curve = DuckingCurve::forDepth (duckDb); }

    /** Follows n dry samples and gives the wet gain for each. */
    void process (const float* dryLeft, const float* dryRight, float* gains, int n) noexcept;

    /** Follows n dry samples, giving the envelope after each; gainsFromEnvelope() turns them
        into gains. Apart lets a resting user keep its follower moving at little cost. */
    void follow (const float* dryLeft, const float* dryRight, float* envelopes, int n) noexcept;
    void gainsFromEnvelope (float* envelopeToGain, int n) const noexcept { curve.apply (envelopeToGain, n); }

    float getEnvelope() const noexcept { return envelope; }
    const DuckingCurve& getCurve() const noexcept { return curve; }

private:
    DuckingCurve curve;
    float attack = 0.0f, release = 0.0f;
    float envelope = 0.0f;
};

} // namespace suvel
