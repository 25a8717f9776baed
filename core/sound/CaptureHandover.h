#pragma once

#include "engine/stages/CapturePlayer.h"

#include <atomic>
#include <memory>

namespace suvel
{

/** What the amplifier sections of the processor's two engines play: one prepared player each, or
    none for the modeled amps. */
struct CapturePlayers
{
    std::unique_ptr<CapturePlayer> forEngine[2];

    CapturePlayer* get (int which) const noexcept { return forEngine[which].get(); }
    int getAddedLatency() const noexcept { return forEngine[0] != nullptr ? forEngine[0]->getAddedLatency() : 0; }
};

/** Hands players made on the message thread to the audio thread and the replaced ones back, with
    no lock and no wait on either side: one slot each way. The audio thread takes a new set only
    once the message thread has taken the last replaced one, and never frees anything. */
class CaptureHandover
{
public:
    ~CaptureHandover()
    {
        delete pending.exchange (nullptr);
        delete retired.exchange (nullptr);
    }

    /** Message thread: the set the engines go to next (replacing one not yet taken). */
    void post (std::unique_ptr<CapturePlayers> players)
    {
        collectRetired();
        delete pending.exchange (players.release());
    }

    /** Message thread: frees what the audio thread handed back. */
    void collectRetired() { delete retired.exchange (nullptr); }

    /** Audio thread: the set posted last, or null; the caller owns it until it retires it. */
    CapturePlayers* take() noexcept
    {
        if (retired.load() != nullptr)
            return nullptr;

        return pending.exchange (nullptr);
    }

    /** Audio thread: a set no engine plays any more (only after a take() that gave one). */
    void retire (CapturePlayers* players) noexcept
    {
        if (players != nullptr)
            retired.store (players);
    }

private:
    std::atomic<CapturePlayers*> pending { nullptr }, retired { nullptr };
};

} // namespace suvel
