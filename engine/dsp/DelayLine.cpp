#include "engine/dsp/DelayLine.h"

#include "engine/dsp/Simd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace suvel
{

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
        const __m128d zero = _mm_setzero_pd();
        // max gives its second operand for a NaN, as the scalar clamp does.
        const __m128d d = _mm_min_pd (_mm_max_pd (_mm_set_pd (delayB, delayA), zero), _mm_set1_pd ((double) (size - 5)));

        int position = a.writePosition - newestAge;
        if (position < 0)
            position += size;
        __m128d p = _mm_sub_pd (_mm_set1_pd ((double) (position - 1)), d);
        p = _mm_add_pd (p, _mm_and_pd (_mm_cmplt_pd (p, zero), _mm_set1_pd ((double) size)));

        // p is never negative here, so truncation is the floor.
        const __m128i whole = _mm_cvttpd_epi32 (p);
        const __m128d t = _mm_sub_pd (p, _mm_cvtepi32_pd (whole));
        const int i0 = _mm_cvtsi128_si32 (whole), i1 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1));

        if (i0 >= 1 && i0 + 2 < size && i1 >= 1 && i1 + 2 < size)
        {
            const float* s0 = a.frames.data() + i0;
            const float* s1 = b.frames.data() + i1;
            const __m128d xm1 = _mm_set_pd (s1[-1], s0[-1]), x0 = _mm_set_pd (s1[0], s0[0]);
            const __m128d x1 = _mm_set_pd (s1[1], s0[1]), x2 = _mm_set_pd (s1[2], s0[2]);

            const __m128d tp1 = _mm_add_pd (t, _mm_set1_pd (1.0)), tm1 = _mm_sub_pd (t, _mm_set1_pd (1.0));
            const __m128d tm2 = _mm_sub_pd (t, _mm_set1_pd (2.0)), negT = _mm_xor_pd (t, _mm_set1_pd (-0.0));
            const __m128d sixth = _mm_set1_pd (1.0 / 6.0), half = _mm_set1_pd (0.5);
            const __m128d termM1 = _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (negT, tm1), tm2), sixth), xm1);
            const __m128d term0 = _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (tp1, tm1), tm2), half), x0);
            const __m128d term1 = _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (tp1, t), tm2), half), x1);
            const __m128d term2 = _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (tp1, t), tm1), sixth), x2);
            const __m128d y = _mm_add_pd (_mm_sub_pd (_mm_add_pd (termM1, term0), term1), term2);

            // A whole delay reads its slot as it is.
            const __m128d onSlot = _mm_cmpeq_pd (t, zero);
            const __m128 out = _mm_cvtpd_ps (_mm_or_pd (_mm_and_pd (onSlot, x0), _mm_andnot_pd (onSlot, y)));
            outA = _mm_cvtss_f32 (out);
            outB = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, _MM_SHUFFLE (1, 1, 1, 1)));
            return;
        }
    }
#endif

    outA = a.read (delayA, newestAge);
    outB = b.read (delayB, newestAge);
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

    const double* w = tap.weights;
    float scratch[maxRun + 3];

    while (count > 0)
    {
        const int n = std::min (count, maxRun);
        // x-1 of the first read down to x2 of the last, oldest first: s[j + 1] is x0 of read j.
        const float* s = gather (tap.age + 1 + newestAge, n + 3, scratch);
        int j = 0;

#if SUVEL_SSE2
        // Two reads side by side, each summed in read (tap)'s order.
        const __m128d w0 = _mm_set1_pd (w[0]), w1 = _mm_set1_pd (w[1]), w2 = _mm_set1_pd (w[2]), w3 = _mm_set1_pd (w[3]);
        const auto pairAt = [s] (int k) { return _mm_cvtps_pd (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (s + k))); };

        for (; j + 2 <= n; j += 2)
        {
            const __m128d y = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (w0, pairAt (j)), _mm_mul_pd (w1, pairAt (j + 1))),
                                                      _mm_mul_pd (w2, pairAt (j + 2))),
                                          _mm_mul_pd (w3, pairAt (j + 3)));
            _mm_storel_pi (reinterpret_cast<__m64*> (out + j), _mm_cvtpd_ps (y));
        }
#endif

        for (; j < n; ++j)
            out[j] = (float) (w[0] * s[j] + w[1] * s[j + 1] + w[2] * s[j + 2] + w[3] * s[j + 3]);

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
