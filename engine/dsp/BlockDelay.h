#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

namespace suvel
{

/** A fixed whole-sample delay of one channel, run a block at a time: the output is the input
    exactly `delay` samples late, silence before the first input. It does with block copies what a
    DelayLine write and whole-sample read per sample do.

    setDelay allocates; reset, process, copyFrom and matches are real-time safe. */
class BlockDelay
{
public:
    /** The delay in samples and the longest block process will be given. Allocates, then resets. */
    void setDelay (int delaySamples, int maxBlock)
    {
        delay = std::max (0, delaySamples);
        maxBlockSize = std::max (1, maxBlock);
        history.assign ((size_t) (delay + maxBlockSize), 0.0f);
    }

    int getDelay() const noexcept { return delay; }

    /** Forgets every input: the next `delay` outputs are silence. */
    void reset() noexcept { std::fill (history.begin(), history.end(), 0.0f); }

    /** n <= maxBlock samples in, the same number out, delayed; input and output may not overlap. */
    void process (const float* input, float* output, int n) noexcept
    {
        n = std::min (n, maxBlockSize);

        if (n < 1 || history.empty())
            return;

        // history[0 .. delay) holds the last `delay` inputs, oldest first.
        float* h = history.data();
        std::copy_n (input, n, h + delay);
        std::copy_n (h, n, output);
        std::memmove (h, h + n, (size_t) delay * sizeof (float));
    }

    /** Takes another delay's memory (of the same length): both then give the same output. */
    void copyFrom (const BlockDelay& other) noexcept
    {
        if (other.delay == delay && ! history.empty())
            std::copy_n (other.history.begin(), delay, history.begin());
    }

    /** Whether both hold the same memory, bit for bit. */
    bool matches (const BlockDelay& other) const noexcept
    {
        return other.delay == delay
            && std::memcmp (history.data(), other.history.data(), (size_t) delay * sizeof (float)) == 0;
    }

private:
    std::vector<float> history;
    int delay = 0;
    int maxBlockSize = 0;
};

} // namespace suvel
