#pragma once

#include <cstddef>

namespace suvel
{

/** Asks the system to back the whole huge pages (2 MiB) inside [start, start + bytes) with huge
    pages as they are first touched: a large buffer then costs one page fault per 2 MiB instead of
    one per 4 KiB, which is most of the price of filling it where page faults are dear (virtual
    machines). The buffer's contents and lifetime are unchanged; on systems without transparent huge
    pages it does nothing. Call it before the buffer is first written. */
void adviseHugePages (void* start, std::size_t bytes) noexcept;

/** For a program that fills tens of megabytes and ends (the command-line renderer): the C
    library's heap takes `bytes` at once, keeps what is freed, takes large blocks too (up to 32 MiB,
    instead of mapping each one), and the whole of it is advised as above. What the calling thread
    allocates afterwards (but for small blocks in memory freed before) then costs a page fault per
    2 MiB instead of one per 4 KiB. Changes
    the allocator for the whole process: call it once, early, on the main thread, and never in a
    plug-in. Does nothing where the C library or the system offer no way. */
void backHeapWithHugePages (std::size_t bytes) noexcept;

} // namespace suvel
