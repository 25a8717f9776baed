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
        const auto d = simd::clamp (simd::makeDoubles (delayA, delayB), 0.0, (double) (size - 5));

        int position = a.writePosition - newestAge;
        if (position < 0)
            position += size;
        const auto p = simd::wrapNegative (simd::bothDoubles ((double) (position - 1)) - d, (double) size);

        // p is never negative here, so truncation is the floor.
        int i0 = 0, i1 = 0;
        const auto t = simd::splitWhole (p, i0, i1);

        if (i0 >= 1 && i0 + 2 < size && i1 >= 1 && i1 + 2 < size)
        {
            const float* s0 = a.frames.data() + i0;
            const float* s1 = b.frames.data() + i1;
            const auto y = simd::thirdOrderPair (t, simd::makeDoubles (s0[-1], s1[-1]), simd::makeDoubles (s0[0], s1[0]),
                                                 simd::makeDoubles (s0[1], s1[1]), simd::makeDoubles (s0[2], s1[2]));
            outA = simd::left (y);
            outB = simd::right (y);
            return;
        }
    }
#endif

    outA = a.read (delayA, newestAge);
    outB = b.read (delayB, newestAge);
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
