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

} // namespace suvel
