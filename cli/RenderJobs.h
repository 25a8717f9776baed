#pragma once

#include "cli/RenderOptions.h"
#include "cli/RenderProcessor.h"
#include "core/offline/AudioFileWriting.h"

namespace suvel::cli
{

class ProgressDisplay;
class SoundChoice;

/** One input and the file its render goes to. */
struct RenderJob
{
    juce::File input, output;
    std::optional<AudioFileType> outputType; // none: the input's type, known once it is read
};

/** The jobs of the options' inputs, in the order given (a folder's audio files by name): where
    each output goes, and its type when it is known before the input is read. False with a
    one-line reason when the outputs cannot be placed (a folder output that is a file, two inputs
    that would write the same file). Inputs that cannot be read fail later, one by one. */
bool planRenderJobs (const RenderOptions& options, juce::Array<RenderJob>& jobs, juce::String& error);

/** Renders one job with a fresh processor of its own: read, resample to the render rate, run
    through the processor, write. False with a one-line reason. */
bool renderJob (const RenderJob& job, int jobIndex, const RenderOptions& options, const SoundChoice& sound,
                const RenderProcessorMaker& makeProcessor, ProgressDisplay& display, juce::String& error);

/** Renders every job, several at once on the machine's cores, each on a processor of its own;
    failures are told through the display, one line each, in the order of the inputs. Returns the
    number that failed. */
int renderAll (const juce::Array<RenderJob>& jobs, const RenderOptions& options, const SoundChoice& sound,
               const RenderProcessorMaker& makeProcessor, ProgressDisplay& display);

} // namespace suvel::cli
