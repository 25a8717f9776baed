#include "base/memory/HugePages.h"

#include <cstdint>

#if defined(__linux__)
    #include <sys/mman.h>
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

} // namespace suvel
