#include "base/memory/HugePageAllocator.h"
#include "base/memory/HugePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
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
#if defined(__GLIBC__) && defined(__linux__)
/** Whether the mapping that holds the address may be backed by huge pages, as /proc tells. */
bool inHugePageEligibleMapping (const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t> (address);
    std::ifstream maps ("/proc/self/smaps");
    bool inside = false;

    for (std::string line; std::getline (maps, line);)
    {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;

        if (std::istringstream range (line); range >> std::hex >> start >> dash >> end && dash == '-')
            inside = start <= at && at < end;
        else if (inside && line.rfind ("THPeligible:", 0) == 0)
            return line.find ('1') != std::string::npos;
    }

    return false;
}

TEST (HugePages, TheHeapBacksLaterBlocksOfAnySizeWithHugePages)
{
    std::ifstream mode ("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline (mode, modes);

    if (modes.find ("[never]") != std::string::npos || modes.empty())
        GTEST_SKIP() << "this system has no transparent huge pages";

    // In a process of its own: the call changes the allocator for good.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            suvel::backHeapWithHugePages (std::size_t { 64 } << 20);
            int failed = 0;

            // Sizes the allocator would otherwise map one by one, each beyond what freed blocks of
            // the start could hold.
            for (std::size_t bytes : { std::size_t { 256 } << 10, std::size_t { 3 } << 20, std::size_t { 12 } << 20 })
            {
                auto* block = static_cast<unsigned char*> (std::malloc (bytes));
                std::memset (block, 0x5a, bytes);
                failed += ! inHugePageEligibleMapping (block + bytes / 2) || block[bytes - 1] != 0x5a;
                std::free (block);
            }

            std::exit (failed);
        },
        testing::ExitedWithCode (0), "");
}
#endif
} // namespace
