#pragma once

namespace suvel
{

/** Follows a render's tail after the input ended, to say when it has died away: nothing at or
    above the threshold for a stretch longer than the processor's longest echo (its delay line
    holds 12 s), so a quiet gap between two repeats is not taken for the end. */
class TailWatch
{
public:
    /** The threshold in dBFS; the quiet stretch and the longest tail in seconds. */
    void prepare (double sampleRate, double thresholdDb, double quietSeconds, double longestSeconds) noexcept;

    /** Looks at the next n samples of the tail, both sides. */
    void watch (const float* left, const float* right, int n) noexcept;

    /** The tail has been quiet for the whole stretch, or has reached its longest. */
    bool isOver() const noexcept;

    /** The tail's length up to its last sample at or above the threshold (at most the longest). */
    long long audibleLength() const noexcept;

    static constexpr double defaultQuietSeconds = 12.5;

private:
    float threshold = 0.0f;
    long long watched = 0, audible = 0, quietStretch = 0, longest = 0;
};

} // namespace suvel
