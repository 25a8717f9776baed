#pragma once

#include "base/memory/HugePageAllocator.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace suvel
{

/** Two channels' samples of one moment, stored side by side. */
struct StereoFrame
{
    float left = 0.0f, right = 0.0f;
};

static_assert (sizeof (StereoFrame) == 2 * sizeof (float), "a ring of frames is read as interleaved floats");

/** A ring of frames (a float for one channel, a StereoFrame for two) that remembers how much was
    written since its last reset: every slot older than that reads as silence, so a reset is
    constant-time and the multi-second buffers of the delays are never touched by it. The
    capacity is set by setSize (which allocates) and never changes while processing; write and
    reset are real-time safe. */
template <typename Frame>
class RingBuffer
{
public:
    static_assert (std::is_trivially_copyable_v<Frame>, "frames are copied as bytes");

    /** Sizes the ring to the given number of slots, silent, and resets it. Allocates. */
    void setSize (int numSlots)
    {
        frames.assign ((size_t) (numSlots > 0 ? numSlots : 0), Frame {});
        size = (int32_t) frames.size();
        reset();
    }

    int getSize() const noexcept { return size; }

    /** Forgets everything written so far: the ring reads as silence at once. */
    void reset() noexcept
    {
        writePosition = 0;
        filled = 0;
    }

    /** Whether every slot holds a frame written since the last reset. */
    bool isFull() const noexcept { return filled == size; }

    void write (const Frame& x) noexcept
    {
        if (size <= 0)
            return;

        frames[(size_t) writePosition] = x;
        writePosition = writePosition + 1 < size ? writePosition + 1 : 0;
        filled = filled < size ? filled + 1 : size;
    }

    /** Writes count frames, oldest first: the same as count calls of write (x). */
    void write (const Frame* x, int count) noexcept
    {
        if (size <= 0 || count <= 0)
            return;

        // Longer than the ring: only the last `size` frames stay.
        if (count > size)
        {
            x += count - size;
            count = size;
        }

        const int first = count < size - writePosition ? count : size - writePosition;
        std::memcpy (frames.data() + writePosition, x, (size_t) first * sizeof (Frame));
        std::memcpy (frames.data(), x + first, (size_t) (count - first) * sizeof (Frame));
        writePosition = (writePosition + count) % size;
        filled = filled + count < size ? filled + count : size;
    }

protected:
    /** The slot an index within one ring length of [0, size) stands for, or -1 where that slot
        has not been written since the last reset. */
    int writtenSlot (int index) const noexcept
    {
        if (index < 0)
            index += size;
        else if (index >= size)
            index -= size;

        if (filled < size)
        {
            int age = writePosition - 1 - index;
            if (age < 0)
                age += size;
            if (age >= filled)
                return -1;
        }

        return index;
    }

    /** The frame at any index within one ring length of the valid range; silence where not
        written since the last reset. */
    Frame slot (int index) const noexcept
    {
        const int i = writtenSlot (index);
        return i < 0 ? Frame {} : frames[(size_t) i];
    }

    /** The first of the four frames a third-order read of a frame `age` frames old interpolates
        (x-1, the oldest), when the four lie side by side in the ring and were all written since
        the last reset; nullptr otherwise. */
    const Frame* sideBySideTapFrames (int age) const noexcept
    {
        int i = writePosition - 1 - age;
        if (i < 0)
            i += size;

        const bool inOnePiece = size >= 5 && i >= 1 && i + 2 < size;
        return inOnePiece && (filled == size || (age >= 2 && age + 1 < filled)) ? frames.data() + i - 1 : nullptr;
    }

    std::vector<Frame, HugePageAllocator<Frame>> frames; // seconds of samples: filled in few page faults
    int32_t writePosition = 0;
    int32_t filled = 0;
    int32_t size = 0;
};

} // namespace suvel
