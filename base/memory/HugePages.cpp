#include "base/memory/HugePages.h"

#include <cstdint>

#if defined(__linux__)
    #include <sys/mman.h>
#endif

#if defined(__GLIBC__)
    #include <cstdlib>
    #include <limits>
    #include <malloc.h>
    #include <unistd.h>
#endif

namespace suvel
{

void adviseHugePages (void* start, std::size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t hugePage = std::uintptr_t { 2 } << 20;
    const auto begin = reinterpret_cast<std::uintptr_t> (start);
    const auto first = (begin + hugePage - 1) & ~(hugePage - 1);
    const auto end = (begin + bytes) & ~(hugePage - 1);

    // Only pages wholly inside the buffer: the memory around it is not the caller's. A refusal
    // (no transparent huge pages in this kernel) leaves the ordinary pages.
    if (bytes > 0 && first < end)
        madvise (reinterpret_cast<void*> (first), end - first, MADV_HUGEPAGE);
#else
    (void) start;
    (void) bytes;
#endif
}

void backHeapWithHugePages (std::size_t bytes) noexcept
{
#if defined(__GLIBC__) && defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t largestHeapBlock = std::size_t { 32 } << 20; // glibc's highest mapping threshold
    constexpr std::uintptr_t hugePage = std::uintptr_t { 2 } << 20;

    // The heap grows by the whole pad at once and keeps what is freed, so the region advised below
    // is where the later blocks come from, large ones included.
    if (bytes == 0 || bytes > (std::size_t) std::numeric_limits<int>::max() / 2
        || mallopt (M_TOP_PAD, (int) bytes) == 0 || mallopt (M_TRIM_THRESHOLD, (int) (2 * bytes)) == 0
        || mallopt (M_MMAP_THRESHOLD, (int) largestHeapBlock) == 0)
        return;

    // A block larger than what is left on top makes the heap grow now: it starts where the fresh
    // memory does, and freed it goes back to the top, where the next blocks come from.
    auto* const grown = static_cast<char*> (std::malloc (largestHeapBlock / 8));

    if (grown == nullptr)
        return;

    auto* const heapEnd = static_cast<char*> (sbrk (0));
    const bool grewHere = heapEnd != reinterpret_cast<char*> (-1) && heapEnd > grown;

    if (grewHere)
        adviseHugePages (grown, (std::size_t) (heapEnd - grown));

    const auto start = reinterpret_cast<std::uintptr_t> (grown);
    const auto headBytes = ((start + hugePage - 1) & ~(hugePage - 1)) - start;
    std::free (grown);

    // The fresh memory before the first huge page boundary gets ordinary pages: it is set aside,
    // never touched, so that the blocks after it start on the advised pages.
    static void* setAside = nullptr;

    if (grewHere && setAside == nullptr && headBytes > 64)
        setAside = std::malloc (headBytes);
#else
    (void) bytes;
#endif
}

} // namespace suvel
