/*
 * Derives four reflection delays per channel from fixed times and a room size, and builds a tap on
 * that channel's delay line for each. prepare stores the rate, which setSize needs, then sets the
 * Medium size and clears the lines.
 */
#include "engine/stages/RoomReflections.h"

namespace suvel
{

namespace
{
    // Milliseconds of the Medium room; left and right differ so the reflections spread.
    constexpr double reflectionTimes[2][RoomReflections::numReflections] { { 11.0, 23.0, 37.0, 53.0 },
                                                                          { 13.0, 29.0, 41.0, 59.0 } };

    constexpr double sizeFactors[3] { 0.6, 1.0, 1.7 };
}

void RoomReflections::prepare (double rate)
{
    sampleRate = rate;

    for (auto& line : lines)
        line.setSize ((int) (0.12 * rate) + 8);

    setSize (1);
    reset();
}

void RoomReflections::reset() noexcept
{
    for (auto& line : lines)
        line.reset();
}

void RoomReflections::setSize (int sizeIndex) noexcept
{
    // Sizes below 0 or above 2 are clamped to the nearest end.
    const double factor = sizeFactors[sizeIndex < 0 ? 0 : (sizeIndex > 2 ? 2 : sizeIndex)];

    for (int c = 0; c < 2; ++c)
    {
        for (int k = 0; k < numReflections; ++k)
        {
            delays[c][k] = sampleRate * 0.001 * reflectionTimes[c][k] * factor;
            taps[c][k] = lines[c].makeTap (delays[c][k]);
        }
    }
}

} // namespace suvel
