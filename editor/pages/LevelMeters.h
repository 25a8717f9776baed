#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>

namespace suvel
{

/** Where a page draws its two level meters, in canvas units. */
struct MeterPlacement
{
    float meterHeight; // of the 20 segments together
    float baseLine;    // y of the bottom segment
    int letterY;       // the channel letters
    int valueY;        // the peak values
};

/** The left and right peak meters at x 1410 and 1468 with their scale at 1500: 20 segments of 3 dB
    from -60 dB, each lit from its level on, the channel letters and the peak in dB ("-inf" below
    1e-6). */
void paintLevelMeters (juce::Graphics&, const std::array<std::atomic<float>, 2>& peaks, const MeterPlacement&);

/** The two peaks as the meters show them, as a screen reader reads them: "Left -12.0 dB, Right -inf dB". */
juce::String levelMeterText (const std::array<std::atomic<float>, 2>& peaks);

} // namespace suvel
