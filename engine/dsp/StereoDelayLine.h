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
            const float* s = reinterpret_cast<const float*> (frame); // (left, right) of x-1, x0, x1, x2
            const double* w = tap.weights;
#if SUVEL_SSE2
            // (left, right) of each point, summed in DelayLine::read's order.
            const __m128 older = _mm_loadu_ps (s), newer = _mm_loadu_ps (s + 4);
            const __m128d y = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (w[0]), _mm_cvtps_pd (older)),
                                                                  _mm_mul_pd (_mm_set1_pd (w[1]), _mm_cvtps_pd (_mm_movehl_ps (older, older)))),
                                                      _mm_mul_pd (_mm_set1_pd (w[2]), _mm_cvtps_pd (newer))),
                                          _mm_mul_pd (_mm_set1_pd (w[3]), _mm_cvtps_pd (_mm_movehl_ps (newer, newer))));
            return { _mm_cvtpd_ps (y) };
#else
            return simd::makeFloats ((float) (w[0] * s[0] + w[1] * s[2] + w[2] * s[4] + w[3] * s[6]),
                                    (float) (w[0] * s[1] + w[1] * s[3] + w[2] * s[5] + w[3] * s[7]));
#endif
        }

        return readAcrossEdges (tap);
    }

private:
    /** read () where the points wrap around the ring or reach past what was written. */
    simd::FloatPair readAcrossEdges (const DelayLine::Tap& tap) const noexcept;
};

} // namespace suvel
