/*
 * Checks TapTempo by feeding it whole sequences of tap times in milliseconds and recording the
 * tempo each tap returns, with 0 where it returns none. The expectations pin four rules: the tempo
 * is the median of the last four intervals; a tap under 200 ms after a counted one is a bounce; a
 * gap over 3000 ms starts over; and a restart forgets the earlier intervals.
 */
#include "core/sound/TapTempo.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using suvel::TapTempo;

/** The tempo after each tap of a sequence, 0 where a tap gives none. */
std::vector<float> temposOf (std::initializer_list<double> taps)
{
    TapTempo tempo;
    std::vector<float> found;
    for (double t : taps)
        found.push_back (tempo.tap (t).value_or (0.0f));
    return found;
}

void expectTempos (std::initializer_list<double> taps, const std::vector<float>& expected, const char* what)
{
    const auto found = temposOf (taps);
    // ASSERT_EQ stops the test before the loop can index past the shorter vector.
    ASSERT_EQ (found.size(), expected.size()) << what;
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_NEAR (found[i], expected[i], 1.0e-3f) << what << ", tap " << i;
}

TEST (TapTempoTest, TheMedianOfTheLastFourIntervalsSetsTheTempo)
{
    expectTempos ({ 0, 500, 1000 }, { 0, 0, 120 }, "three taps give the first tempo");
    expectTempos ({ 0, 500, 1000, 1600 }, { 0, 0, 120, 120 }, "median of 500, 500, 600");
    expectTempos ({ 0, 500, 1000, 1600, 2100 }, { 0, 0, 120, 120, 120 }, "mean of the middle two of 500, 500, 500, 600");
    // The intervals are 400, 400, 600, 600, 600, 600. At 2000 the last four are 400, 400, 600,
    // 600, and the mean of the middle two is 500 ms, which gives 120 BPM. At 2600 they are 400,
    // 600, 600, 600, so the median is 600 ms, or 100 BPM.
    expectTempos ({ 0, 400, 800, 1400, 2000, 2600, 3200 }, { 0, 0, 150, 150, 120, 100, 100 },
                  "from the fifth tap on only the last four intervals count");
    expectTempos ({ 0, 1000 }, { 0, 0 }, "two taps never set a tempo");
}

TEST (TapTempoTest, BouncesAreIgnoredAndLongPausesStartOver)
{
    // The next interval is measured from 500, not from 650: 1000 - 500 = 500 ms, which gives 120
    // BPM.
    expectTempos ({ 0, 500, 650, 1000 }, { 0, 0, 0, 120 }, "a tap 150 ms after a counted one neither counts nor moves the reference");
    expectTempos ({ 0, 500, 1000, 4001 }, { 0, 0, 120, 0 }, "a pause of 3001 ms starts over and sets nothing");
    expectTempos ({ 0, 500, 1000, 4001, 4501, 5001 }, { 0, 0, 120, 0, 0, 120 }, "after a restart three taps are needed again");
    expectTempos ({ 0, 3000, 6000 }, { 0, 0, 20 }, "taps exactly 3000 ms apart count: 20 BPM");
    expectTempos ({ 0, 200, 400 }, { 0, 0, 300 }, "taps exactly 200 ms apart count: 300 BPM");
    // The tap at 199.9 is dropped, so the tap at 200 counts from 0 and then 200, 200 gives 300
    // BPM.
    expectTempos ({ 0, 199.9, 200, 400 }, { 0, 0, 0, 300 }, "a gap just under 200 ms is a bounce");
}

// The ring keeps its slots across a restart; only the intervals counted since then may be read.
TEST (TapTempoTest, ARestartForgetsTheOldIntervals)
{
    TapTempo tempo;
    for (double t : { 0.0, 250.0, 500.0, 750.0, 1000.0 }) // four intervals of 250 ms: 240 BPM
        tempo.tap (t);
    EXPECT_FALSE (tempo.tap (5000.0).has_value());
    EXPECT_FALSE (tempo.tap (6000.0).has_value());
    // After the restart at 5000 the intervals are only 1000 and 1000, which gives 60 BPM.
    EXPECT_NEAR (tempo.tap (7000.0).value_or (0.0f), 60.0f, 1.0e-3f) << "not mixed with the 250 ms intervals";
}
} // namespace
