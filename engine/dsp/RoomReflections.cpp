#include "engine/dsp/RoomReflections.h"

#include <algorithm>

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

int RoomReflections::getRunLimit (int channel) const noexcept
{
    // Reflection times rise with k: the first reaches back the least, the last the most.
    const auto& line = lines[channel];
    const auto& shortest = taps[channel][0];
    const auto& longest = taps[channel][numReflections - 1];
    if (! line.canReadRun (shortest, 0, 1))
        return 0;

    return std::max (0, line.getSize() - 1 - longest.age);
}

void RoomReflections::process (int channel, const float* in, float* out, int count) noexcept
{
    auto& line = lines[channel];
    line.write (in, count);

    constexpr int piece = 256;
    float reflection[piece];

    for (int done = 0; done < count; done += piece)
    {
        const int n = std::min (count - done, piece);
        const int newestAge = count - 1 - done; // the read after the write of sample `done`

        // Summed in read ()'s order: the first reflection, then each further one.
        line.readRun (taps[channel][0], newestAge, out + done, n);
        for (int j = 0; j < n; ++j)
            out[done + j] = reflectionGains[0] * out[done + j];

        for (int k = 1; k < numReflections; ++k)
        {
            line.readRun (taps[channel][k], newestAge, reflection, n);
            for (int j = 0; j < n; ++j)
                out[done + j] = out[done + j] + reflectionGains[k] * reflection[j];
        }
    }
}

} // namespace suvel
