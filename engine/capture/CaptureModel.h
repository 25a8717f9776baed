#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <vector>

namespace suvel
{

/** A capture's computation: mono in, mono out, at the rate it was trained at, with its state
    carried from block to block so that the output does not depend on how the stream is cut.

    prepare() allocates everything and brings the state to what long silence leaves (the
    pre-warm); process() then allocates nothing, takes no lock and flushes denormals. */
class CaptureModel
{
public:
    virtual ~CaptureModel() = default;

    /** Sizes the buffers for blocks of up to maxBlockSize samples and pre-warms. */
    void prepare (int maxBlockSize)
    {
        allocateFor (maxBlockSize);
        reset();
    }

    /** Pre-warms: feeds exactly prewarmSamples() of silence, so that the state it leaves (a
        partitioned convolver's place in its partitions among it) is the same for every block size. */
    void reset()
    {
        restoreInitialState();
        const int total = prewarmSamples();
        for (int done = 0; done < total;)
        {
            const int count = std::min (maxBlock, total - done);
            process (silence.data(), discarded.data(), count);
            done += count;
        }
    }

    /** numSamples must not exceed the prepared block size; input and output may be the same. */
    virtual void process (const float* input, float* output, int numSamples) noexcept = 0;

    /** Zeros fed after a reset for the state to settle. */
    virtual int prewarmSamples() const = 0;

    /** The samples the model adds to the pre-warm of a sequence it plays in, which feeds the
        whole sequence silence at once. */
    virtual int chainWarmSamples() const { return prewarmSamples(); }

    int getMaxBlockSize() const noexcept { return maxBlock; }

protected:
    friend class SequentialModel; // prepares and restores its models without their own pre-warm

    virtual void allocate (int maxBlockSize) = 0;
    virtual void restoreInitialState() = 0;

private:
    void allocateFor (int maxBlockSize)
    {
        jassert (maxBlockSize > 0);
        maxBlock = maxBlockSize;
        allocate (maxBlockSize);
        silence.assign ((size_t) maxBlockSize, 0.0f);
        discarded.assign ((size_t) maxBlockSize, 0.0f);
    }

    int maxBlock = 0;
    std::vector<float> silence, discarded;
};

} // namespace suvel
