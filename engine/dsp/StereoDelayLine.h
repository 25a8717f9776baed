#pragma once

#include "engine/dsp/DelayLine.h"
#include "engine/dsp/RingBuffer.h"
#include "engine/dsp/Simd.h"

namespace suvel
{

/** Two DelayLines written in step, kept as one ring of (left, right) frames: a write stores both
    channels at once and a prepared tap reads both from one place. Every read gives exactly what
    the same read of each DelayLine gives, the third-order interpolation included. */
class StereoDelayLine : public RingBuffer<StereoFrame>
{
public:
    using RingBuffer::write;

    void write (float left, float right) noexcept { write (StereoFrame { left, right }); }

    DelayLine::Tap makeTap (double delay) const noexcept { return DelayLine::makeTap (delay, size); }

    /** DelayLine::read (tap) of each channel. */
    simd::FloatPair read (const DelayLine::Tap& tap) const noexcept
    {
        if (const auto* frame = sideBySideTapFrames (tap.age))
        {
            // (left, right) of each point, summed in DelayLine::read's order.
            return simd::thirdOrderFrames (reinterpret_cast<const float*> (frame), tap.weights);
        }

        return readAcrossEdges (tap);
    }

private:
    /** read () where the points wrap around the ring or reach past what was written. */
    simd::FloatPair readAcrossEdges (const DelayLine::Tap& tap) const noexcept;
};

} // namespace suvel
