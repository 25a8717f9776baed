#include "engine/dsp/DelayLine.h"

#include <cmath>

namespace suvel
{

void DelayLine::setSize (int numSlots)
{
    buffer.assign ((size_t) (numSlots > 0 ? numSlots : 0), 0.0f);
    size = (int32_t) buffer.size();
    reset();
}

float DelayLine::read (double delay) const noexcept
{
    if (size < 5)
        return 0.0f;

    double d = delay;
    if (! (d >= 0.0)) // also catches NaN
        d = 0.0;
    else if (d > (double) (size - 5))
        d = (double) (size - 5);

    // Taken into the ring's range, so that reads across its start also find the fast path.
    double p = (double) (writePosition - 1) - d;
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
        const float* s = buffer.data() + i;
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

} // namespace suvel
