#include "base/memory/HugePageAllocator.h"
#include "base/memory/HugePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace
{
constexpr std::size_t hugePageBytes = suvel::HugePageAllocator<float>::hugePageBytes;

TEST (HugePages, AdviceLeavesEveryBufferAsItWas)
{
    // Whatever the buffer's size and place (smaller than a huge page, none whole inside, several),
    // the advice changes neither its contents nor what it may hold next.
    for (std::size_t floats : { std::size_t { 0 }, std::size_t { 1 }, std::size_t { 1000 }, std::size_t { 3 } << 18, std::size_t { 5 } << 19 })
    {
        std::vector<float> samples (floats + 7);
        std::iota (samples.begin(), samples.end(), 1.0f);
        const auto before = samples;
        suvel::adviseHugePages (samples.data() + 3, floats * sizeof (float));
        EXPECT_EQ (samples, before) << floats;

        std::fill (samples.begin(), samples.end(), -2.0f);
        EXPECT_EQ (samples, std::vector<float> (samples.size(), -2.0f)) << floats;
    }
}

TEST (HugePages, LargeBlocksStartOnAHugePageAndHoldWhatIsWritten)
{
    using Samples = std::vector<float, suvel::HugePageAllocator<float>>;

    Samples large;
    large.assign (hugePageBytes / sizeof (float) + 12345, 0.5f);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (large.data()) % hugePageBytes, 0u);
    EXPECT_EQ (std::count (large.begin(), large.end(), 0.5f), (long) large.size());

    // Resizing moves the samples to a new block, large or small, and frees the old one.
    large.resize (3 * hugePageBytes / sizeof (float), 1.0f);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (large.data()) % hugePageBytes, 0u);
    EXPECT_EQ (large[0], 0.5f);
    EXPECT_EQ (large.back(), 1.0f);

    Samples small (1000, 2.0f);
    small.swap (large);
    large.shrink_to_fit();
    EXPECT_EQ (large.size(), 1000u);
    EXPECT_EQ (large.front(), 2.0f);
}
} // namespace
