#pragma once

#include "core/offline/TailWatch.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace juce { class AudioProcessor; }

namespace suvel
{

/** How a file is run through the processor. */
struct OfflineRenderSettings
{
    int blockSize = 128;                  // the host block size
    double fixedTailSeconds = -1.0;       // a tail of exactly this length; below 0: until it dies away
    double tailThresholdDb = -90.0;       // the level below which a tail has died away
    double longestTailSeconds = 30.0;     // a tail that does not die away ends here
    double quietSeconds = TailWatch::defaultQuietSeconds;
    bool alignLatency = true;             // drop the processor's latency, so the output lines up with the input
};

/** Told the count of output samples rendered so far, once per block, on the rendering thread. */
using RenderProgress = std::function<void (juce::int64 renderedSamples)>;

/** Runs an input of one or two channels (one feeds both sides) through the processor as a host
    would, in host blocks at the rate, and returns the stereo output: the input's length plus the
    tail. The processor is prepared here (so it starts at its current values, without a
    crossfade) and released at the end. */
juce::AudioBuffer<float> renderOffline (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input, double sampleRate,
                                        const OfflineRenderSettings& settings, const RenderProgress& progress = {});

} // namespace suvel
