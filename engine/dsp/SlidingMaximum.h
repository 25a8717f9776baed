#pragma once

#include <algorithm>

namespace suvel
{

/** out[j] = the largest of x[j] .. x[j + window - 1] for j <= length - window, in three passes of
    one comparison per value whatever the window (van Herk / Gil-Werman): the running maxima
    forwards and backwards within blocks of `window` values, two of which cover every window.
    fromBlockStart needs length values. The values must not be NaN. */
inline void slidingMaxima (const float* x, int length, int window, float* fromBlockStart, float* out) noexcept
{
    if (window < 1 || length < window)
        return;

    for (int start = 0; start < length; start += window)
    {
        const int end = std::min (length, start + window);
        float running = x[start];
        for (int k = start; k < end; ++k)
            fromBlockStart[k] = running = std::max (running, x[k]);
    }

    // Backwards, the maxima up to each block's end go straight into out where a window starts.
    const int count = length - window + 1;
    for (int start = ((count - 1) / window) * window; start >= 0; start -= window)
    {
        float running = x[std::min (length, start + window) - 1];
        for (int k = std::min (length, start + window) - 1; k >= start; --k)
        {
            running = std::max (running, x[k]);
            if (k < count)
                out[k] = std::max (running, fromBlockStart[k + window - 1]);
        }
    }
}

} // namespace suvel
