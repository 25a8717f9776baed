/*
 * Keeps two sample counts over a tail: how many samples have been watched, and the position just
 * past the last sample at or above the linear threshold. isOver and audibleLength are derived from
 * these counts alone, so prepare must run first to reset both and to set the limits.
 */
#include "core/offline/TailWatch.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

void TailWatch::prepare (double sampleRate, double thresholdDb, double quietSeconds, double longestSeconds) noexcept
{
    threshold = (float) std::pow (10.0, thresholdDb / 20.0);
    quietStretch = std::max (1LL, (long long) std::ceil (quietSeconds * sampleRate));
    longest = std::max (0LL, (long long) std::ceil (longestSeconds * sampleRate));
    watched = audible = 0;
}

void TailWatch::watch (const float* left, const float* right, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        if (std::abs (left[i]) >= threshold || std::abs (right[i]) >= threshold)
            audible = watched + i + 1;

    watched += n;
}

double TailWatch::quietSecondsFor (double gap) noexcept
{
    constexpr double margin = 1.0, floor = 2.0;
    if (! std::isfinite (gap))
        return defaultQuietSeconds;
    return std::max (gap + margin, floor);
}

bool TailWatch::isOver() const noexcept
{
    return watched >= longest || watched - audible >= quietStretch;
}

long long TailWatch::audibleLength() const noexcept
{
    return std::min (audible, longest);
}

} // namespace suvel
