#pragma once

#include "core/library/Library.h"
#include "core/sound/Sound.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace suvel::cli
{

/** A processor a render runs on, with the sound and library inside it. The program's entry makes
    it (the plug-in's own processor, on a library it only reads, with no update checks), so the
    command's logic needs nothing of the plug-in shell. */
struct RenderProcessor
{
    std::unique_ptr<juce::AudioProcessor> processor;
    Sound* sound = nullptr;
    Library* library = nullptr;
};

/** Makes a render processor on the given library folder (empty: the user's). */
using RenderProcessorMaker = std::function<RenderProcessor (const juce::File& library)>;

} // namespace suvel::cli
