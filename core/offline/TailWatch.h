#pragma once

namespace suvel
{

/** Follows a render's tail after the input ended, to say when it has died away: nothing at or
    above the threshold for a stretch longer than the sound's longest gap between two repeats, so
    a quiet gap between two repeats is not taken for the end. */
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

    /** Longer than any delay time (the delay line holds 12 s): for a processor that cannot say. */
    static constexpr double defaultQuietSeconds = 12.5;

    /** The quiet stretch for a sound whose repeats come back at most this many seconds apart:
        that gap with a margin, and never shorter than a floor for stages that need no echo. */
    static double quietSecondsFor (double longestEchoGapSeconds) noexcept;

private:
    float threshold = 0.0f;
    long long watched = 0, audible = 0, quietStretch = 0, longest = 0;
};

} // namespace suvel
