#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace suvel
{

/** Storage that starts on a cache line, so that vector loads at multiples of 16 floats from it
    never straddle two lines. */
template <typename T>
struct CacheAlignedAllocator
{
    using value_type = T;
    static constexpr std::size_t alignment = 64;

    CacheAlignedAllocator() noexcept = default;
    template <typename U>
    CacheAlignedAllocator (const CacheAlignedAllocator<U>&) noexcept {}

    T* allocate (std::size_t n) { return static_cast<T*> (::operator new (n * sizeof (T), std::align_val_t (alignment))); }
    void deallocate (T* p, std::size_t) noexcept { ::operator delete (p, std::align_val_t (alignment)); }

    template <typename U>
    bool operator== (const CacheAlignedAllocator<U>&) const noexcept { return true; }
    template <typename U>
    bool operator!= (const CacheAlignedAllocator<U>&) const noexcept { return false; }
};

using CacheAlignedFloats = std::vector<float, CacheAlignedAllocator<float>>;

} // namespace suvel
