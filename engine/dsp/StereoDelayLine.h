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

    /** write (x[k]) for k < count on a full ring (count below its size), keeping in overwritten
        what the count slots written held: readBack then gives the reads of the moments between
        those writes. */
    void writeKeeping (const StereoFrame* x, int count, StereoFrame* overwritten) noexcept;

    /** What read (tap) gave when the newest frame written was the one now newestAge frames old,
        newestAge < count, right after writeKeeping (.., count, overwritten) on a full ring; the
        frames read must not have been overwritten by more than that write. */
    simd::FloatPair readBack (const DelayLine::Tap& tap, int newestAge, const StereoFrame* overwritten, int count) const noexcept
    {
        int then = writePosition - newestAge; // one past the newest slot at that moment
        if (then < 0)
            then += size;
        int i = then - 1 - tap.age;
        if (i < 0)
            i += size;

        // x2 at least as old as the newest frame then, and the four side by side.
        if (tap.age >= 2 && i >= 1 && i + 2 < size)
            return simd::thirdOrderFrames (reinterpret_cast<const float*> (frames.data() + i - 1), tap.weights);

        return readBackAcrossEdges (then, i, tap, newestAge, overwritten, count);
    }

    /** readBack () through the two taps makeTaps (delayA, delayB, getSize(), ..) makes. */
    void readBackPair (double delayA, double delayB, int newestAge, const StereoFrame* overwritten, int count,
                       simd::FloatPair& outA, simd::FloatPair& outB) const noexcept
    {
        DelayLine::Tap a, b;

#if SUVEL_SSE2
        if (size >= 5)
        {
            // The weights stay in registers on the common path, each tap's broadcast from its lane.
            simd::DoublePair w[4];
            DelayLine::makeTapLanes (delayA, delayB, size, a.age, b.age, w);
            int then = writePosition - newestAge;
            if (then < 0)
                then += size;
            int iA = then - 1 - a.age, iB = then - 1 - b.age;
            iA += iA < 0 ? size : 0;
            iB += iB < 0 ? size : 0;

            if (a.age >= 2 && iA >= 1 && iA + 2 < size && b.age >= 2 && iB >= 1 && iB + 2 < size)
            {
                outA = framesThroughLane<0> (frames.data() + iA - 1, w);
                outB = framesThroughLane<1> (frames.data() + iB - 1, w);
                return;
            }

            for (int k = 0; k < 4; ++k)
            {
                a.weights[k] = simd::left (w[k]);
                b.weights[k] = simd::right (w[k]);
            }
        }
        else
#endif
        {
            DelayLine::makeTaps (delayA, delayB, size, a, b);
        }

        outA = readBack (a, newestAge, overwritten, count);
        outB = readBack (b, newestAge, overwritten, count);
    }

    /** readBackPair for a run of count samples: outA[j] and outB[j] are what it gives for
        delaysA[j] and delaysB[j] with newestAge - j, for j < count. Takes the wide vector unit
        while wideVectorsInUse() (VectorPath.h). */
    void readBackPairRun (const double* delaysA, const double* delaysB, int newestAge, const StereoFrame* overwritten,
                          int count, StereoFrame* outA, StereoFrame* outB) const noexcept;

private:
#if SUVEL_SSE2
    /** simd::thirdOrderFrames of the four frames from `frame` on, through the weights of one lane. */
    template <int lane>
    static simd::FloatPair framesThroughLane (const StereoFrame* frame, const simd::DoublePair (&w)[4]) noexcept
    {
        const auto weight = [&w] (int k) { return lane == 0 ? _mm_unpacklo_pd (w[k].v, w[k].v) : _mm_unpackhi_pd (w[k].v, w[k].v); };
        const float* s = reinterpret_cast<const float*> (frame);
        const __m128 older = _mm_loadu_ps (s), newer = _mm_loadu_ps (s + 4);
        const __m128d y = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (weight (0), _mm_cvtps_pd (older)),
                                                              _mm_mul_pd (weight (1), _mm_cvtps_pd (_mm_movehl_ps (older, older)))),
                                                  _mm_mul_pd (weight (2), _mm_cvtps_pd (newer))),
                                      _mm_mul_pd (weight (3), _mm_cvtps_pd (_mm_movehl_ps (newer, newer))));
        return { _mm_cvtpd_ps (y) };
    }
#endif

    simd::FloatPair readBackAcrossEdges (int then, int i, const DelayLine::Tap& tap, int newestAge, const StereoFrame* overwritten,
                                         int count) const noexcept;

    /** read () where the points wrap around the ring or reach past what was written. */
    simd::FloatPair readAcrossEdges (const DelayLine::Tap& tap) const noexcept;
};

} // namespace suvel
