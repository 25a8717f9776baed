#pragma once

#include <cstddef>
#include <vector>

namespace suvel
{

/** A signal's past and present frames of `channels` floats: the look-back before the current
    block, then the block itself, then `tail` spare frames that a vector pass may read past the
    block. Frames are moved back to the start when the block would not fit. */
struct FrameHistory
{
    std::vector<float> data;
    int channels = 0, lookBack = 0, tail = 0, capacity = 0, position = 0;

    void allocate (int maxBlockSize);
    void clear();
    /** Makes room for numSamples frames at frame (0). */
    void beginBlock (int numSamples) noexcept;
    float* frame (int offset) noexcept { return data.data() + (size_t) (position + offset) * (size_t) channels; }
};

} // namespace suvel
