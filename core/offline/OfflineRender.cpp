#include "core/offline/OfflineRender.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>

namespace suvel
{

juce::AudioBuffer<float> renderOffline (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input, double sampleRate,
                                        const OfflineRenderSettings& settings, const RenderProgress& progress)
{
    const int blockSize = std::max (1, settings.blockSize);
    processor.setNonRealtime (true);
    processor.prepareToPlay (sampleRate, blockSize);

    const int latency = settings.alignLatency ? std::max (0, processor.getLatencySamples()) : 0;
    const int inputLength = input.getNumSamples();
    const bool fixedTail = settings.fixedTailSeconds >= 0.0;
    const int tailRoom = (int) std::ceil ((fixedTail ? settings.fixedTailSeconds : settings.longestTailSeconds) * sampleRate);

    // Input, then silence for the latency and the longest tail; rendered in place.
    const int inputEnd = inputLength + latency;
    juce::AudioBuffer<float> work (2, inputEnd + tailRoom);
    work.clear();
    for (int channel = 0; channel < 2; ++channel)
        work.copyFrom (channel, 0, input, std::min (channel, input.getNumChannels() - 1), 0, inputLength);

    TailWatch tail;
    tail.prepare (sampleRate, settings.tailThresholdDb, settings.quietSeconds, fixedTail ? settings.fixedTailSeconds : settings.longestTailSeconds);

    juce::MidiBuffer midi;
    int rendered = 0;

    while (rendered < work.getNumSamples() && (rendered < inputEnd || fixedTail || ! tail.isOver()))
    {
        const int n = std::min (blockSize, work.getNumSamples() - rendered);
        juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), 2, rendered, n);
        processor.processBlock (block, midi);

        // The part of the block past the input's end (in output time) belongs to the tail.
        if (const int tailStart = std::max (rendered, inputEnd); tailStart < rendered + n)
            tail.watch (work.getReadPointer (0, tailStart), work.getReadPointer (1, tailStart), rendered + n - tailStart);

        rendered += n;

        if (progress)
            progress (std::max (0, rendered - latency));
    }

    processor.releaseResources();

    const int tailLength = fixedTail ? tailRoom : (int) tail.audibleLength();
    juce::AudioBuffer<float> output (2, inputLength + tailLength);
    for (int channel = 0; channel < 2; ++channel)
        output.copyFrom (channel, 0, work, channel, latency, output.getNumSamples());

    return output;
}

} // namespace suvel
