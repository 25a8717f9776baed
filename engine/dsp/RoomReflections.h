#pragma once

#include "engine/dsp/DelayLine.h"

namespace suvel
{

/** The early reflections of the cabinet room: four taps per channel on a short line, with
    left and right patterns of different times so the room is heard in stereo. The tap times
    scale with the room size (Small, Medium, Large). */
class RoomReflections
{
public:
    static constexpr int numReflections = 4;

    /** Sizes the two lines for the longest pattern (120 ms) at this rate. Allocates. */
    void prepare (double sampleRate);

    /** Forgets the stored signal: the reflections start from silence. */
    void reset() noexcept;

    /** Chooses the pattern for a room size index: 0 Small, 1 Medium, 2 Large. */
    void setSize (int sizeIndex) noexcept;

    /** Stores one sample of the channel's signal. */
    void write (int channel, float x) noexcept { lines[channel].write (x); }

    /** The sum of the channel's reflections of what has been written, the newest sample
        included (a reflection at zero delay would return it). */
    float read (int channel) const noexcept
    {
        const auto& line = lines[channel];
        const auto* t = taps[channel];

        return reflectionGains[0] * line.read (t[0]) + reflectionGains[1] * line.read (t[1])
             + reflectionGains[2] * line.read (t[2]) + reflectionGains[3] * line.read (t[3]);
    }

    /** write () then read () for each of count samples of a channel at once: stores in and gives
        the reflections that followed each sample's write in out. count is at most getRunLimit(). */
    void process (int channel, const float* in, float* out, int count) noexcept;

    /** The most samples process () takes at once: the longest reflection must still find the
        oldest of them in the line. 0 when the shortest reflection is too short for runs, under
        two samples (rates below 300 Hz): then only write () and read () serve. */
    int getRunLimit (int channel) const noexcept;

    /** Delay of reflection k of a channel in samples (fractional for most sizes). */
    double getDelay (int channel, int k) const noexcept { return delays[channel][k]; }

private:
    static constexpr float reflectionGains[numReflections] { 0.22f, 0.16f, 0.10f, 0.06f };

    DelayLine lines[2];
    double delays[2][numReflections] {};
    DelayLine::Tap taps[2][numReflections]; // the delays, prepared for reading
    double sampleRate = 48000.0;
};

} // namespace suvel
