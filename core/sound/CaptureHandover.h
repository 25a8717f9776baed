#pragma once

#include "core/capture/LoadedCapture.h"
#include "engine/dsp/Handover.h"
#include "engine/stages/CapturePlayer.h"

#include <memory>

namespace suvel
{

/** What the amplifier sections of the processor's two engines play: one prepared player each, or
    none for the modeled amps. */
struct CapturePlayers
{
    std::unique_ptr<CapturePlayer> forEngine[2];

    // What the players were built for, so that a preparation at the same rate can keep them.
    std::shared_ptr<const LoadedCapture> builtFrom;
    bool normaliseLoudness = true, inputCalibration = false;
    double sessionRate = 0.0;
    int alignLatency = 0;

    CapturePlayer* get (int which) const noexcept { return forEngine[which].get(); }
    int getAddedLatency() const noexcept { return forEngine[0] != nullptr ? forEngine[0]->getAddedLatency() : 0; }
};

/** Hands player sets made on the message thread to the audio thread and the replaced ones back.
    The audio thread takes a new set only while the one it replaces can be handed back at once,
    so it never has to keep a replaced set itself. */
class CaptureHandover : public Handover<CapturePlayers>
{
public:
    /** Audio thread: the set posted last, or null (also while the last replaced one waits to be
        collected); the caller owns it until it retires it. */
    CapturePlayers* take() noexcept { return canRetire() ? Handover::take() : nullptr; }
};

} // namespace suvel
