/*
 * Turns tap times in milliseconds into a tempo: each call measures the gap from the last counted
 * tap and stores it in a four-slot ring, then returns 60000 divided by the median of the stored
 * gaps.
 */
#include "core/sound/TapTempo.h"

#include <utility>

namespace suvel
{

std::optional<float> TapTempo::tap (double t)
{
    // The first tap, or one after a long pause, only sets the reference time and empties the ring,
    // so no stale gap can join the median.
    if (lastTapTime < 0.0 || t - lastTapTime > 3000.0)
    {
        lastTapTime = t;
        tapIndex = 0;
        tapCount = 0;
        return std::nullopt;
    }

    const double gap = t - lastTapTime;
    if (gap < 200.0)
        return std::nullopt; // the next tap is measured from the last counted one

    lastTapTime = t;
    tapIntervals[(size_t) tapIndex] = gap;
    tapIndex = (tapIndex + 1) % 4;
    // tapCount saturates at 4, so once the ring has wrapped every slot is valid. Before that, only
    // slots 0 to tapCount - 1 are filled, since tapIndex restarts at 0.
    tapCount = tapCount < 4 ? tapCount + 1 : 4;

    if (tapCount < 2)
        return std::nullopt;

    auto sorted = tapIntervals;
    for (int i = 1; i < tapCount; ++i) // at most four values: an insertion sort
        for (int j = i; j > 0 && sorted[(size_t) j] < sorted[(size_t) j - 1]; --j)
            std::swap (sorted[(size_t) j], sorted[(size_t) j - 1]);
    // With an even count the median is the mean of the middle two: gaps 500 and 520 give 510,
    // which is 117.6 BPM.
    const double median = (tapCount % 2 == 1) ? sorted[(size_t) (tapCount / 2)]
                                              : 0.5 * (sorted[(size_t) (tapCount / 2 - 1)] + sorted[(size_t) (tapCount / 2)]);
    return (float) (60000.0 / median);
}

} // namespace suvel
