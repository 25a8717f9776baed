#pragma once

#include <array>
#include <optional>

namespace suvel
{

/** Tap tempo, free of widgets: the tempo is the median of the last (up to four) intervals between
    counted taps. A tap more than 3000 ms after the last counted one starts over; one less than
    200 ms after it is a bounce and is ignored, so the accepted intervals span 20 to 300 BPM. */
class TapTempo
{
public:
    /** Counts a tap at this millisecond time. From the third counted tap on (two intervals) it
        returns the tempo in beats per minute; otherwise nothing. */
    std::optional<float> tap (double milliseconds);

private:
    std::array<double, 4> tapIntervals {};
    double lastTapTime = -1.0; // -1: no tap counted yet
    int tapIndex = 0;          // next slot of tapIntervals
    int tapCount = 0;          // valid slots since the last restart, 0 to 4
};

} // namespace suvel
