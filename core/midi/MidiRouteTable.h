#pragma once

#include "core/midi/MidiMappingSet.h"

#include <array>
#include <atomic>

namespace suvel
{

/** The mappings as the audio thread reads them: one slot per channel and controller holding a
    target code (MidiTarget::toCode), and the channel listened to. The message thread writes it
    slot by slot; every slot is always a whole target, so a reader between two writes sees some
    old and some new mappings, never a torn one. */
class MidiRouteTable
{
public:
    MidiRouteTable() { clear(); }

    /** Fills the table from a set (message thread). */
    void assign (const MidiMappingSet& set) noexcept
    {
        std::array<int, 16 * 128> codes;
        codes.fill (-1);

        for (const auto& m : set.mappings)
            if (m.channel >= 1 && m.channel <= 16 && m.controller >= 0 && m.controller < 128)
                codes[slot (m.channel, m.controller)] = m.target.toCode();

        for (size_t i = 0; i < codes.size(); ++i)
            if (routes[i].load (std::memory_order_relaxed) != codes[i])
                routes[i].store (codes[i], std::memory_order_release);

        listenChannel.store (set.listenChannel, std::memory_order_release);
    }

    void clear() noexcept
    {
        for (auto& r : routes)
            r.store (-1, std::memory_order_relaxed);
    }

    /** The target code of a controller on a channel (1..16), -1 for none. */
    int lookup (int channel, int controller) const noexcept
    {
        return routes[slot (channel, controller)].load (std::memory_order_acquire);
    }

    /** 0 for every channel, else 1..16. */
    int getListenChannel() const noexcept { return listenChannel.load (std::memory_order_acquire); }

private:
    static size_t slot (int channel, int controller) noexcept { return (size_t) ((channel - 1) * 128 + controller); }

    std::array<std::atomic<int>, 16 * 128> routes;
    std::atomic<int> listenChannel { 0 };
};

} // namespace suvel
