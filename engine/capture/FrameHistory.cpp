#include "FrameHistory.h"

#include <algorithm>
#include <cstring>

namespace suvel
{

void FrameHistory::allocate (int maxBlockSize)
{
    // Room for several blocks, so that the look-back is moved back only now and then.
    capacity = lookBack + std::max (maxBlockSize, 4096);
    data.assign ((size_t) (capacity + tail) * (size_t) channels, 0.0f);
    position = lookBack;
}

void FrameHistory::clear()
{
    std::fill (data.begin(), data.end(), 0.0f);
    position = lookBack;
}

void FrameHistory::beginBlock (int numSamples) noexcept
{
    if (position + numSamples > capacity)
    {
        std::memmove (data.data(), frame (-lookBack), (size_t) lookBack * (size_t) channels * sizeof (float));
        position = lookBack;
    }
}

} // namespace suvel
