#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace suvel
{

/** Ring buffer with a fractional (third-order Lagrange) read.

    Clearing is constant-time: it forgets how much was written, and every slot older than
    what was written since reads as silence, so the multi-second buffers are never touched
    by a reset. The capacity is set by setSize (which allocates) and never changes while
    processing; write, read and clear are real-time safe. */
class DelayLine
{
public:
    /** Sizes the ring to the given number of slots, zero-filled, and clears it. Allocates. */
    void setSize (int numSlots);

    int getSize() const noexcept { return size; }

    /** Forgets everything written so far: the line reads as zeros at once. */
    void clear() noexcept
    {
        writePosition = 0;
        filled = 0;
    }

    void write (float x) noexcept
    {
        if (size <= 0)
            return;

        buffer[(size_t) writePosition] = x;
        writePosition = writePosition + 1 < size ? writePosition + 1 : 0;
        filled = filled < size ? filled + 1 : size;
    }

    /** The sample `delay` samples older than the last one written (delay 0 is the newest),
        interpolated between slots. The delay is clamped to 0 .. size - 5. */
    float read (double delay) const noexcept;

    /** Whole-sample read: the sample `delay` samples older than the last one written. */
    float readInteger (int delay) const noexcept;

private:
    float slot (int index) const noexcept;

    std::vector<float> buffer;
    int32_t writePosition = 0;
    int32_t filled = 0;
    int32_t size = 0;
};

} // namespace suvel
