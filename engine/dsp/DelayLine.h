#pragma once

#include "engine/dsp/RingBuffer.h"
#include "engine/dsp/Simd.h"

#include <cmath>
#include <cstdint>

namespace suvel
{

/** One channel's ring of samples with a fractional (third-order Lagrange) read; reads are
    real-time safe. */
class DelayLine : public RingBuffer<float>
{
public:
    /** The sample `delay` samples older than the last one written (delay 0 is the newest),
        interpolated between slots. The delay is clamped to 0 .. size - 5.
        With newestAge > 0 the read is the one made when the newest sample written was then
        newestAge samples old (a block written ahead of its reads); the line must have been full
        by then and delay + newestAge + 2 must stay below the size. */
    float read (double delay, int newestAge = 0) const noexcept;

    /** a.read (delayA, newestAge) and b.read (delayB, newestAge) on two lines written in step,
        the two reads side by side where the processor allows. */
    static void readInStep (const DelayLine& a, double delayA, const DelayLine& b, double delayB, int newestAge,
                            float& outA, float& outB) noexcept;

    /** readInStep for a run of count samples: outA[j] and outB[j] are what readInStep gives for
        delaysA[j] and delaysB[j] with newestAge - j, for j < count (newestAge - j within
        0 .. size - 1). Takes the wide vector unit while wideVectorsInUse() (VectorPath.h). */
    static void readRunInStep (const DelayLine& a, const double* delaysA, const DelayLine& b, const double* delaysB,
                               int newestAge, float* outA, float* outB, int count) noexcept;

    /** Whole-sample read: the sample `delay` samples older than the last one written. */
    float readInteger (int delay) const noexcept
    {
        if (size < 5)
            return 0.0f;

        delay = clampedWholeDelay (delay);

        int i = writePosition - 1 - delay;
        if (i < 0)
            i += size;

        // The slot is `delay` samples old: written since the last reset only if younger than filled.
        return delay < filled ? frames[(size_t) i] : 0.0f;
    }

    /** A fractional delay prepared once for many reads (a delay that holds for a slice): the
        clamped whole part and the four interpolation weights of read (double). */
    struct Tap
    {
        int32_t age = 0;                       // age of the slot x0; x-1 is one older, x1 and x2 newer
        double weights[4] { 0.0, 1.0, 0.0, 0.0 }; // for x-1, x0, x1, x2
    };

    Tap makeTap (double delay) const noexcept { return makeTap (delay, size); }

    /** makeTap () for a line of the given size. */
    static Tap makeTap (double delay, int size) noexcept
    {
        Tap tap;
        double d = delay;
        if (! (d >= 0.0))
            d = 0.0;
        else if (size >= 5 && d > (double) (size - 5))
            d = (double) (size - 5);

        const double whole = std::ceil (d);
        tap.age = (int32_t) whole;
        const double t = whole - d;

        if (t == 0.0)
            return tap; // x0 alone

        const double tp1 = t + 1.0, tm1 = t - 1.0, tm2 = t - 2.0;
        tap.weights[0] = -t * tm1 * tm2 * (1.0 / 6.0);
        tap.weights[1] = tp1 * tm1 * tm2 * 0.5;
        tap.weights[2] = -(tp1 * t * tm2 * 0.5);
        tap.weights[3] = tp1 * t * tm1 * (1.0 / 6.0);
        return tap;
    }

    /** makeTap (delayA, size) into a and makeTap (delayB, size) into b, side by side where the
        processor allows. */
    static void makeTaps (double delayA, double delayB, int size, Tap& a, Tap& b) noexcept;

#if SUVEL_SSE2
    /** makeTap's steps for two delays side by side on a line of at least 5 slots: the ages, and
        the weights of each tap in its lane. Inline, so that weights can go straight to the reads. */
    static void makeTapLanes (double delayA, double delayB, int size, int& ageA, int& ageB, simd::DoublePair (&weights)[4]) noexcept
    {
        // A clamped delay is below 2^31, so its ceiling is the truncation plus one where that fell short.
        const __m128d one = _mm_set1_pd (1.0);
        const __m128d d = simd::clamp (simd::makeDoubles (delayA, delayB), 0.0, (double) (size - 5)).v;
        const __m128d truncated = _mm_cvtepi32_pd (_mm_cvttpd_epi32 (d));
        const __m128d whole = _mm_add_pd (truncated, _mm_and_pd (_mm_cmplt_pd (truncated, d), one));
        const __m128i ages = _mm_cvttpd_epi32 (whole);
        ageA = _mm_cvtsi128_si32 (ages);
        ageB = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (ages, 1));

        const __m128d t = _mm_sub_pd (whole, d);
        const __m128d tp1 = _mm_add_pd (t, one), tm1 = _mm_sub_pd (t, one), tm2 = _mm_sub_pd (t, _mm_set1_pd (2.0));
        const __m128d signBit = _mm_set1_pd (-0.0), sixth = _mm_set1_pd (1.0 / 6.0), half = _mm_set1_pd (0.5);
        const __m128d w[4] {
            _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_xor_pd (t, signBit), tm1), tm2), sixth),
            _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (tp1, tm1), tm2), half),
            _mm_xor_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (tp1, t), tm2), half), signBit),
            _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (tp1, t), tm1), sixth),
        };

        // On a slot, x0 alone, as makeTap gives it.
        const __m128d onSlot = _mm_cmpeq_pd (t, _mm_setzero_pd());
        for (int k = 0; k < 4; ++k)
            weights[k] = { _mm_or_pd (_mm_andnot_pd (onSlot, w[k]), _mm_and_pd (onSlot, _mm_set1_pd (k == 1 ? 1.0 : 0.0))) };
    }
#endif

    /** The same sample as read (delay) for the tap's delay, without recomputing the weights. */
    float read (const Tap& tap) const noexcept
    {
        if (size < 5)
            return 0.0f;

        int i = writePosition - 1 - tap.age;
        if (i < 0)
            i += size;

        // x-1 is tap.age + 1 samples old and x2 tap.age - 2: when all four were written since the
        // last reset, a line still filling up takes the direct path as well.
        const double* w = tap.weights;
        if (const float* s = tapSlots (tap))
            return (float) (w[0] * s[0] + w[1] * s[1] + w[2] * s[2] + w[3] * s[3]);

        return (float) (w[0] * slot (i - 1) + w[1] * slot (i) + w[2] * slot (i + 1) + w[3] * slot (i + 2));
    }

    /** The reads of a run of count samples through one tap, all taken now: out[j] is what
        read (tap) returns at the moment when the newest sample written is the one that is now
        `newestAge - j` samples old (a negative age: written that many writes from now).

        A line read before each write, whose delay is longer than the run, gives its reads for the
        coming count samples with newestAge 0; a line written first with write (x, count) gives the
        reads that would have followed each of those writes with newestAge count - 1. Every read
        must reach only samples already written and not yet overwritten: canReadRun. */
    void readRun (const Tap& tap, int newestAge, float* out, int count) const noexcept;

    /** The same for whole-sample delays: out[j] is what readInteger (delay) returns at the moment
        when the newest sample written is now `newestAge - j` samples old. */
    void readIntegerRun (int delay, int newestAge, float* out, int count) const noexcept;

    /** The four slots read (tap) interpolates, oldest first, when they lie side by side in the ring
        and hold what was written since the last reset; nullptr otherwise. */
    const float* tapSlots (const Tap& tap) const noexcept { return sideBySideTapFrames (tap.age); }

    /** write (in[j]) then out[j] = read (tap), for j < count: a line used as a fixed delay, taken in
        runs where the delay allows. out may be in. */
    void writeAndRead (const float* in, const Tap& tap, float* out, int count) noexcept;

    /** Whether readRun (tap, newestAge, ...) can give count reads: the newest slot any of them
        reads is written already and the oldest one is not yet overwritten. */
    bool canReadRun (const Tap& tap, int newestAge, int count) const noexcept
    {
        return size >= 5 && count >= 0 && tap.age - 2 + newestAge - (count - 1) >= 0 && tap.age + 1 + newestAge < size;
    }

    bool canReadIntegerRun (int delay, int newestAge, int count) const noexcept
    {
        const int d = clampedWholeDelay (delay);
        return size >= 5 && count >= 0 && d + newestAge - (count - 1) >= 0 && d + newestAge < size;
    }

private:
    static constexpr int maxRun = 512; // reads gathered per pass

    int clampedWholeDelay (int delay) const noexcept { return delay < 0 ? 0 : (delay > size - 5 ? size - 5 : delay); }

    /** The `count` slots from the one now `oldestAge` samples old towards the newest, in time
        order, with silence for slots not written since the last reset: a pointer into the ring
        when they lie there in one piece, otherwise copied into scratch. count <= maxRun + 3. */
    const float* gather (int oldestAge, int count, float* scratch) const noexcept;
};

} // namespace suvel
