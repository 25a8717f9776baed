#include "engine/dsp/DelayLine.h"

#include "engine/dsp/Simd.h"
#include "engine/dsp/VectorPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if SUVEL_SSE2 && SUVEL_WIDE_VECTOR_CODE
 #include <immintrin.h>
#endif

namespace suvel
{

namespace
{
#if SUVEL_SSE2
    /** readInStep's common case on two full lines in step, position one past the newest slot at
        the time of the read: false, with nothing written, where a read's four slots straddle the
        ring's end. Each line's four slots come in one load, paired lane by lane. */
    bool readInStepOnFullLines (const float* framesA, const float* framesB, int size, int position,
                                double delayA, double delayB, float& outA, float& outB) noexcept
    {
        const auto d = simd::clamp (simd::makeDoubles (delayA, delayB), 0.0, (double) (size - 5));
        const auto p = simd::wrapNegative (simd::bothDoubles ((double) (position - 1)) - d, (double) size);

        // p is never negative here, so truncation is the floor.
        int i0 = 0, i1 = 0;
        const auto t = simd::splitWhole (p, i0, i1);

        if (! (i0 >= 1 && i0 + 2 < size && i1 >= 1 && i1 + 2 < size))
            return false;

        const __m128 slotsA = _mm_loadu_ps (framesA + i0 - 1), slotsB = _mm_loadu_ps (framesB + i1 - 1);
        const __m128 older = _mm_unpacklo_ps (slotsA, slotsB), newer = _mm_unpackhi_ps (slotsA, slotsB);
        const auto y = simd::thirdOrderPair (t, { _mm_cvtps_pd (older) }, { _mm_cvtps_pd (_mm_movehl_ps (older, older)) },
                                             { _mm_cvtps_pd (newer) }, { _mm_cvtps_pd (_mm_movehl_ps (newer, newer)) });
        outA = simd::left (y);
        outB = simd::right (y);
        return true;
    }
#endif

#if SUVEL_SSE2 && SUVEL_WIDE_VECTOR_CODE
    /** readInStepOnFullLines for two samples at a time, from sample `from`, the reads of samples
        j and j + 1 on both lines in the four lanes; the position of sample j is firstPosition + j,
        taken into the ring. Returns the first sample not read: count, or one whose pair straddles
        the ring's end, or the last of an odd run.
        AVX without FMA, so that no product is fused into a sum: each lane rounds as the pair does. */
    __attribute__ ((target ("avx"))) int readInStepOnFullLinesWide (const float* framesA, const float* framesB, int size, int firstPosition,
                                                                   const double* delaysA, const double* delaysB,
                                                                   float* outA, float* outB, int from, int count) noexcept
    {
        const __m256d zero = _mm256_setzero_pd(), longest = _mm256_set1_pd ((double) (size - 5));
        const __m256d ringSize = _mm256_set1_pd ((double) size);
        const __m256d one = _mm256_set1_pd (1.0), two = _mm256_set1_pd (2.0);
        const __m256d signBit = _mm256_set1_pd (-0.0), sixth = _mm256_set1_pd (1.0 / 6.0), half = _mm256_set1_pd (0.5);
        const __m128i lowestIndex = _mm_set1_epi32 (0), highestIndex = _mm_set1_epi32 (size - 2);

        int j = from;
        for (; j + 2 <= count; j += 2)
        {
            int position0 = firstPosition + j, position1 = position0 + 1;
            position0 += position0 < 0 ? size : 0;
            position1 += position1 < 0 ? size : 0;

            // Lanes: line a at j, j + 1, line b at j, j + 1.
            const __m256d delays = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (delaysA + j)), _mm_loadu_pd (delaysB + j), 1);
            const __m256d d = _mm256_min_pd (_mm256_max_pd (delays, zero), longest);
            const __m256d base = _mm256_setr_pd ((double) (position0 - 1), (double) (position1 - 1), (double) (position0 - 1), (double) (position1 - 1));
            __m256d p = _mm256_sub_pd (base, d);
            p = _mm256_add_pd (p, _mm256_and_pd (_mm256_cmp_pd (p, zero, _CMP_LT_OQ), ringSize));

            const __m128i whole = _mm256_cvttpd_epi32 (p);
            const __m128i inside = _mm_and_si128 (_mm_cmpgt_epi32 (whole, lowestIndex), _mm_cmplt_epi32 (whole, highestIndex));
            if (_mm_movemask_epi8 (inside) != 0xffff)
                return j;

            const __m256d t = _mm256_sub_pd (p, _mm256_cvtepi32_pd (whole));

            // Each load one read's four slots; transposed, each holds one slot of the four reads.
            __m128 xm1 = _mm_loadu_ps (framesA + _mm_cvtsi128_si32 (whole) - 1);
            __m128 x0 = _mm_loadu_ps (framesA + _mm_extract_epi32 (whole, 1) - 1);
            __m128 x1 = _mm_loadu_ps (framesB + _mm_extract_epi32 (whole, 2) - 1);
            __m128 x2 = _mm_loadu_ps (framesB + _mm_extract_epi32 (whole, 3) - 1);
            _MM_TRANSPOSE4_PS (xm1, x0, x1, x2);

            const __m256d tp1 = _mm256_add_pd (t, one), tm1 = _mm256_sub_pd (t, one);
            const __m256d tm2 = _mm256_sub_pd (t, two), negT = _mm256_xor_pd (t, signBit);
            const __m256d termM1 = _mm256_mul_pd (_mm256_mul_pd (_mm256_mul_pd (_mm256_mul_pd (negT, tm1), tm2), sixth), _mm256_cvtps_pd (xm1));
            const __m256d x0Wide = _mm256_cvtps_pd (x0);
            const __m256d term0 = _mm256_mul_pd (_mm256_mul_pd (_mm256_mul_pd (_mm256_mul_pd (tp1, tm1), tm2), half), x0Wide);
            const __m256d term1 = _mm256_mul_pd (_mm256_mul_pd (_mm256_mul_pd (_mm256_mul_pd (tp1, t), tm2), half), _mm256_cvtps_pd (x1));
            const __m256d term2 = _mm256_mul_pd (_mm256_mul_pd (_mm256_mul_pd (_mm256_mul_pd (tp1, t), tm1), sixth), _mm256_cvtps_pd (x2));
            const __m256d y = _mm256_add_pd (_mm256_sub_pd (_mm256_add_pd (termM1, term0), term1), term2);

            const __m256d onSlot = _mm256_cmp_pd (t, zero, _CMP_EQ_OQ);
            const __m128 out = _mm256_cvtpd_ps (_mm256_blendv_pd (y, x0Wide, onSlot));
            _mm_storel_pi (reinterpret_cast<__m64*> (outA + j), out);
            _mm_storeh_pi (reinterpret_cast<__m64*> (outB + j), out);
        }

        return j;
    }
#endif
} // namespace

float DelayLine::read (double delay, int newestAge) const noexcept
{
    if (size < 5)
        return 0.0f;

    double d = delay;
    if (! (d >= 0.0)) // also catches NaN
        d = 0.0;
    else if (d > (double) (size - 5))
        d = (double) (size - 5);

    // Taken into the ring's range, so that reads across its start also find the fast path.
    int position = writePosition - newestAge; // one past the newest slot at the time of the read
    if (position < 0)
        position += size;
    double p = (double) (position - 1) - d;
    if (p < 0.0)
        p += (double) size;
    const double base = std::floor (p);
    const int i = (int) base;
    const double t = p - base;

    double xm1, x0, x1, x2;

    // Common case: a full line whose four taps do not straddle the end of the ring needs
    // neither the wrap nor the validity test.
    if (filled == size && i >= 1 && i + 2 < size)
    {
        const float* s = frames.data() + i;
        if (t == 0.0)
            return s[0];
        xm1 = s[-1]; x0 = s[0]; x1 = s[1]; x2 = s[2];
    }
    else
    {
        if (t == 0.0)
            return slot (i);
        xm1 = slot (i - 1); x0 = slot (i); x1 = slot (i + 1); x2 = slot (i + 2);
    }

    const double tp1 = t + 1.0, tm1 = t - 1.0, tm2 = t - 2.0;
    const double y = -t * tm1 * tm2 * (1.0 / 6.0) * xm1
                   + tp1 * tm1 * tm2 * 0.5 * x0
                   - tp1 * t * tm2 * 0.5 * x1
                   + tp1 * t * tm1 * (1.0 / 6.0) * x2;
    return (float) y;
}

void DelayLine::readInStep (const DelayLine& a, double delayA, const DelayLine& b, double delayB, int newestAge,
                            float& outA, float& outB) noexcept
{
#if SUVEL_SSE2
    // read (delay, newestAge)'s common case, full lines away from the ring's end, on both lines at
    // once: the same operations in the same order, lane by lane.
    const int size = a.size;
    if (size >= 5 && b.size == size && a.filled == size && b.filled == size && a.writePosition == b.writePosition)
    {
        int position = a.writePosition - newestAge;
        if (position < 0)
            position += size;

        if (readInStepOnFullLines (a.frames.data(), b.frames.data(), size, position, delayA, delayB, outA, outB))
            return;
    }
#endif

    outA = a.read (delayA, newestAge);
    outB = b.read (delayB, newestAge);
}

void DelayLine::readRunInStep (const DelayLine& a, const double* delaysA, const DelayLine& b, const double* delaysB,
                               int newestAge, float* outA, float* outB, int count) noexcept
{
#if SUVEL_SSE2
    const int size = a.size;
    if (size >= 5 && b.size == size && a.filled == size && b.filled == size && a.writePosition == b.writePosition)
    {
        const float* framesA = a.frames.data();
        const float* framesB = b.frames.data();
        const int firstPosition = a.writePosition - newestAge;
       #if SUVEL_WIDE_VECTOR_CODE
        const bool wide = wideVectorsInUse();
       #endif

        for (int j = 0; j < count; ++j)
        {
           #if SUVEL_WIDE_VECTOR_CODE
            if (wide)
            {
                j = readInStepOnFullLinesWide (framesA, framesB, size, firstPosition, delaysA, delaysB, outA, outB, j, count);
                if (j >= count)
                    break;
            }
           #endif

            // A sample the wide pairs left: across the ring's end, or the last of an odd run.
            int position = firstPosition + j;
            if (position < 0)
                position += size;

            if (! readInStepOnFullLines (framesA, framesB, size, position, delaysA[j], delaysB[j], outA[j], outB[j]))
            {
                outA[j] = a.read (delaysA[j], newestAge - j);
                outB[j] = b.read (delaysB[j], newestAge - j);
            }
        }
        return;
    }
#endif

    for (int j = 0; j < count; ++j)
        readInStep (a, delaysA[j], b, delaysB[j], newestAge - j, outA[j], outB[j]);
}

void DelayLine::makeTaps (double delayA, double delayB, int size, Tap& a, Tap& b) noexcept
{
#if SUVEL_SSE2
    if (size >= 5)
    {
        simd::DoublePair w[4];
        makeTapLanes (delayA, delayB, size, a.age, b.age, w);
        for (int k = 0; k < 4; ++k)
        {
            a.weights[k] = simd::left (w[k]);
            b.weights[k] = simd::right (w[k]);
        }
        return;
    }
#endif

    a = makeTap (delayA, size);
    b = makeTap (delayB, size);
}

const float* DelayLine::gather (int oldestAge, int count, float* scratch) const noexcept
{
    int start = (writePosition - 1 - oldestAge) % size;
    if (start < 0)
        start += size;

    if (oldestAge < filled && start + count <= size)
        return frames.data() + start;

    // Across the end of the ring, or reaching back past what was written since the last reset.
    for (int k = 0, index = start; k < count; ++k, index = index + 1 < size ? index + 1 : 0)
        scratch[k] = oldestAge - k < filled ? frames[(size_t) index] : 0.0f;

    return scratch;
}

void DelayLine::readRun (const Tap& tap, int newestAge, float* out, int count) const noexcept
{
    if (size < 5)
    {
        std::fill (out, out + std::max (count, 0), 0.0f);
        return;
    }

    // A whole-sample delay reads x0 alone: the weights' sum is that sample, so copy it.
    const double* w = tap.weights;
    if (w[0] == 0.0 && w[1] == 1.0 && w[2] == 0.0 && w[3] == 0.0)
    {
        readIntegerRun (tap.age, newestAge, out, count);
        return;
    }

    float scratch[maxRun + 3];

    while (count > 0)
    {
        const int n = std::min (count, maxRun);
        // x-1 of the first read down to x2 of the last, oldest first: s[j + 1] is x0 of read j.
        const float* s = gather (tap.age + 1 + newestAge, n + 3, scratch);
        simd::thirdOrderRun (s, w, out, n);

        out += n;
        count -= n;
        newestAge -= n;
    }
}

void DelayLine::writeAndRead (const float* in, const Tap& tap, float* out, int count) noexcept
{
    // After writing a run, its reads reach back from its last sample: the tap's oldest slot for the
    // first sample must not be overwritten by then, and the newest slot for each must be written.
    const int runLimit = canReadRun (tap, 0, 1) ? std::min (maxRun, size - 1 - tap.age) : 0;

    if (runLimit < 1)
    {
        for (int j = 0; j < count; ++j)
        {
            write (in[j]);
            out[j] = read (tap);
        }
        return;
    }

    for (int done = 0; done < count;)
    {
        const int n = std::min (count - done, runLimit);
        write (in + done, n);
        readRun (tap, n - 1, out + done, n);
        done += n;
    }
}

void DelayLine::readIntegerRun (int delay, int newestAge, float* out, int count) const noexcept
{
    if (size < 5)
    {
        std::fill (out, out + std::max (count, 0), 0.0f);
        return;
    }

    const int d = clampedWholeDelay (delay);

    while (count > 0)
    {
        const int n = std::min (count, maxRun);
        const float* s = gather (d + newestAge, n, out);
        if (s != out)
            std::memcpy (out, s, (size_t) n * sizeof (float));

        out += n;
        count -= n;
        newestAge -= n;
    }
}

} // namespace suvel
