#pragma once

#include "core/capture/LoadedCapture.h"

#include <memory>

namespace suvel
{

/** What the amplifier plays: the amp source ("Modeled" or "Capture"), the capture kept (which
    stays while the modeled amp plays) and the capture's two switches. Not a host parameter;
    stored with the state and presets. */
struct CaptureChoice
{
    std::shared_ptr<const LoadedCapture> capture;
    bool playCapture = false;
    bool normaliseLoudness = true;
    bool inputCalibration = false;
};

} // namespace suvel
