#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace suvel
{

/** Marks a change of many values at once for the audio thread, which copies the values only
    while the generation is even and crossfades to them once it has moved. One change runs at a
    time; a change (or a consistent read) asked for on the same thread while one runs, by a
    listener that the change notifies, joins it instead of waiting for itself. */
class SoundChangeGate
{
public:
    /** Runs change between two steps of the generation. */
    template <typename Change>
    void change (Change&& makeChange)
    {
        const std::lock_guard<std::recursive_mutex> hold (lock);

        if (depth++ == 0)
            ++generation;

        makeChange();

        if (--depth == 0)
            ++generation;
    }

    /** Runs read while no change runs on another thread. */
    template <typename Read>
    void read (Read&& readValues) const
    {
        const std::lock_guard<std::recursive_mutex> hold (lock);
        readValues();
    }

    /** Odd while a change runs. Any thread, lock-free. */
    uint64_t getGeneration() const noexcept { return generation.load(); }

private:
    mutable std::recursive_mutex lock;
    int depth = 0;
    std::atomic<uint64_t> generation { 0 };
};

} // namespace suvel
