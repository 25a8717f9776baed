#pragma once

#include "core/capture/LoadedCapture.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace suvel
{

/** What the amplifier plays: the amp source ("Modeled" or "Capture"), the capture kept (which
    stays while the modeled amp plays) and the capture's two switches. Not a host parameter;
    stored with the state and presets. */
struct CaptureChoice
{
    /** A capture a restored state carries, read with its build off the message thread (reading a
        large one takes a while): until then the choice names it by this. */
    struct Unread
    {
        juce::String name;
        juce::ValueTree stored; // the state's "Capture" part, saved again as it came while unread
        /** Reads it: null with the text for the user when it cannot be played. */
        std::function<std::shared_ptr<const LoadedCapture> (juce::String& problem)> read;
    };

    std::shared_ptr<const LoadedCapture> capture;
    std::shared_ptr<const Unread> unread; // only without a capture

    bool playCapture = false;
    bool normaliseLoudness = true;
    bool inputCalibration = false;
};

} // namespace suvel
