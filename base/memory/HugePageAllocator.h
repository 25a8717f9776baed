#pragma once

#include "base/memory/HugePages.h"

#include <cstddef>
#include <new>

namespace suvel
{

/** A std::allocator for buffers of megabytes (delay lines of seconds): a block of at least one huge
    page starts on a huge page's boundary and is advised to be backed by huge pages
    (adviseHugePages), so that filling it takes a few page faults instead of hundreds. Smaller
    blocks are allocated as by std::allocator. */
template <typename T>
struct HugePageAllocator
{
    using value_type = T;

    static constexpr std::size_t hugePageBytes = std::size_t { 2 } << 20;

    HugePageAllocator() noexcept = default;
    template <typename U>
    HugePageAllocator (const HugePageAllocator<U>&) noexcept {}

    T* allocate (std::size_t count)
    {
        const auto bytes = count * sizeof (T);

        if (bytes < hugePageBytes)
            return static_cast<T*> (::operator new (bytes));

        auto* block = ::operator new (bytes, std::align_val_t { hugePageBytes });
        adviseHugePages (block, bytes);
        return static_cast<T*> (block);
    }

    void deallocate (T* block, std::size_t count) noexcept
    {
        if (count * sizeof (T) < hugePageBytes)
            ::operator delete (block);
        else
            ::operator delete (block, std::align_val_t { hugePageBytes });
    }

    template <typename U>
    bool operator== (const HugePageAllocator<U>&) const noexcept { return true; }
    template <typename U>
    bool operator!= (const HugePageAllocator<U>&) const noexcept { return false; }
};

} // namespace suvel
