#pragma once

#include "core/library/Library.h"
#include "core/midi/MidiControl.h"
#include "core/sound/SharedControls.h"
#include "core/sound/Sound.h"
#include "engine/tuner/PitchTracker.h"
#include "core/UpdateControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace suvel
{

/** What the editor works on: the sound and the few services around it. All outlive the editor. */
struct EditorServices
{
    juce::AudioProcessor& host; // its rate and latency, shown on the Settings page
    Sound& sound;
    Library& library;
    MidiControl& midi;
    SharedControls& controls;
    PitchTracker& pitchTracker;
    UpdateControl& updates;
    juce::String& promptText; // the tone description typed last, kept while the editor is closed
};

} // namespace suvel
