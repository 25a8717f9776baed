#include "core/offline/OfflineRender.h"

#include "base/memory/HugePages.h"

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

    // The processor runs over the input, then silence for the latency and the longest tail.
    const int inputEnd = inputLength + latency;
    const int renderLength = inputEnd + tailRoom;

    // Room for the longest output, left uncleared: every sample kept is written before it is read,
    // and pages of a tail that dies away early are never touched.
    juce::AudioBuffer<float> output (2, inputLength + tailRoom);
    float* const outputStart = output.getWritePointer (0);
    adviseHugePages (outputStart, (size_t) (output.getWritePointer (1) + output.getNumSamples() - outputStart) * sizeof (float));

    TailWatch tail;
    tail.prepare (sampleRate, settings.tailThresholdDb, settings.quietSeconds, fixedTail ? settings.fixedTailSeconds : settings.longestTailSeconds);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int rendered = 0;

    while (rendered < renderLength && (rendered < inputEnd || fixedTail || ! tail.isOver()))
    {
        const int n = std::min (blockSize, renderLength - rendered);
        const int fromInput = juce::jlimit (0, n, inputLength - rendered);

        for (int channel = 0; channel < 2; ++channel)
        {
            if (fromInput > 0)
                block.copyFrom (channel, 0, input, std::min (channel, input.getNumChannels() - 1), rendered, fromInput);

            if (fromInput < n)
                block.clear (channel, fromInput, n - fromInput);
        }

        juce::AudioBuffer<float> host (block.getArrayOfWritePointers(), 2, n);
        processor.processBlock (host, midi);

        // The first `latency` samples the processor plays come before the input's first.
        if (const int skip = std::max (0, latency - rendered); skip < n)
            for (int channel = 0; channel < 2; ++channel)
                output.copyFrom (channel, rendered + skip - latency, block, channel, skip, n - skip);

        // The part of the block past the input's end (in output time) belongs to the tail.
        if (const int tailStart = std::max (rendered, inputEnd); tailStart < rendered + n)
            tail.watch (block.getReadPointer (0, tailStart - rendered), block.getReadPointer (1, tailStart - rendered), rendered + n - tailStart);

        rendered += n;

        if (progress)
            progress (std::max (0, rendered - latency));
    }

    processor.releaseResources();

    // Shrinking in place keeps the samples where they are, without a copy.
    const int tailLength = fixedTail ? tailRoom : (int) tail.audibleLength();
    output.setSize (2, inputLength + tailLength, true, false, true);
    return output;
}

} // namespace suvel
