// The processor's real-time audio path: preparation, the block renderer and release.

#include "core/processor/SuvelProcessor.h"
#include "engine/dsp/Simd.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int chunkSize = 512;

    /** The largest magnitude on each side. */
    struct Peaks
    {
        float left = 0.0f, right = 0.0f;

        void measure (const float* l, const float* r, int n) noexcept
        {
            left = suvel::simd::largestMagnitude (l, n, left);
            right = suvel::simd::largestMagnitude (r, n, right);
        }
    };

    /** Seqlock reader: copies the live values only while no multi-value change runs (an even
        generation) and none starts during the copy. No retry, no wait. */
    bool readConsistentValues (const SuvelProcessor& processor, suvel::ParameterSnapshot& copy, uint64_t& generation)
    {
        generation = processor.getParameterGeneration();
        if ((generation & 1u) != 0)
            return false;

        for (int i = 0; i < suvel::numParameters; ++i)
            copy[(size_t) i] = processor.getParameterValue (i);

        return processor.getParameterGeneration() == generation;
    }

    /** With the tempo source "Host", the host's tempo when it tells one. */
    void applyHostTempo (juce::AudioPlayHead* playHead, suvel::ParameterSnapshot& values)
    {
        if (values[suvel::ParameterIndex::tempoSource] < 0.5f && playHead != nullptr)
            if (const auto position = playHead->getPosition())
                if (const auto bpm = position->getBpm())
                    values[suvel::ParameterIndex::tempoBpm] = (float) juce::jlimit (20.0, 300.0, *bpm);
    }

    /** One chunk of the host's input: channel 0 on the left, the right input channel on the right. A
        host that hands fewer channels than the bus has gets silence for the missing ones. */
    void readChunk (const juce::AudioBuffer<float>& buffer, int ins, int start, int len, float* left, float* right)
    {
        const int channels = buffer.getNumChannels();
        const int rightInput = ins == 1 ? 0 : 1;

        if (ins > 0 && channels > 0)
        {
            std::copy_n (buffer.getReadPointer (0, start), len, left);
            if (rightInput < channels)
                std::copy_n (buffer.getReadPointer (rightInput, start), len, right);
            else
                std::copy_n (left, len, right);
        }
        else
        {
            std::fill_n (left, len, 0.0f);
            std::fill_n (right, len, 0.0f);
        }
    }
}

void SuvelProcessor::prepareToPlay (double rate, int /*maximumBlockSize: any block length is chunked*/)
{
    sampleRateSupported = rate >= 44100.0 && rate <= 192000.0;
    sampleRate = std::max (rate, 1.0);

    pitchTracker.prepare (sampleRate);

    muteGain = 1.0f;
    metronome.reset();

    engineA.prepare (rate);
    engineB.prepare (rate);
    cabinetResponses.prepare (engineA.sampleRate);
    setLatencySamples (engineA.maxLatency + engineA.lookahead);

    for (int i = 0; i < suvel::numParameters; ++i)
        latestSnapshot[(size_t) i] = lastRendered[(size_t) i] = getParameterValue (i);

    crossfade.prepare (rate);
    lastSeenGeneration = lastAppliedGeneration = soundChange.getGeneration();
}

void SuvelProcessor::releaseResources()
{
    pitchTracker.stopThread (1500);
    pitchTracker.frequencyHz.store (0.0f);
    pitchTracker.confidence.store (0.0f);
}

void SuvelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    renderBlock (buffer, midi, false);
}

void SuvelProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    renderBlock (buffer, midi, true);
}

void SuvelProcessor::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    juce::ScopedNoDenormals noDenormals;

    // Before the values are read, so that a controller's move is heard in this block.
    midiControl->getInput().read (midi);

    // A failed copy keeps the previous values until a later block succeeds.
    suvel::ParameterSnapshot copy;
    if (uint64_t generation; readConsistentValues (*this, copy, generation))
    {
        latestSnapshot = copy;
        lastSeenGeneration = generation;
    }

    // A multi-value change is faded to once any running crossfade is over.
    if (! crossfade.isFading() && lastSeenGeneration != lastAppliedGeneration)
    {
        lastAppliedGeneration = lastSeenGeneration;
        crossfade.start (lastRendered, latestSnapshot);
    }

    auto p = crossfade.isFading() ? crossfade.getTarget() : latestSnapshot;
    applyHostTempo (getPlayHead(), p);
    metronome.startBlock (controls.metronomeEnabled.load() && ! bypassed && sampleRateSupported, sampleRate,
                          p[suvel::ParameterIndex::tempoBpm]);

    const int ins = getTotalNumInputChannels();
    const int outs = getTotalNumOutputChannels();
    const bool engineBypassed = bypassed || ! sampleRateSupported;
    float* left = chunkBuffers[0];
    float* right = chunkBuffers[1];
    Peaks inputPeaks, outputPeaks;

    for (int start = 0; start < buffer.getNumSamples(); start += chunkSize)
    {
        const int len = std::min (chunkSize, buffer.getNumSamples() - start);
        readChunk (buffer, ins, start, len, left, right);
        pitchTracker.pushSamples (left, right, len);
        inputPeaks.measure (left, right, len);
        crossfade.process (left, right, chunkBuffers[2], chunkBuffers[3], len, p.data(), engineBypassed);

        // Mute ramp (5 ms), click and the host's buffer; a mono output bus gets the mean of both sides.
        const bool muting = controls.muteWhileTuning.load();
        const float step = (float) (1.0 / (sampleRate * 0.005));
        float* out0 = (outs > 0 && buffer.getNumChannels() > 0) ? buffer.getWritePointer (0, start) : nullptr;
        float* out1 = (outs > 1 && buffer.getNumChannels() > 1) ? buffer.getWritePointer (1, start) : nullptr;

        if (! muting && muteGain == 1.0f && metronome.isSilent())
        {
            // Full gain that stays full and no click: the same sums, without the per-sample steps.
            if (outs == 1)
            {
                for (int i = 0; i < len; ++i)
                    left[i] = ((left[i] + right[i]) * 0.5f + 0.0f) * muteGain;
            }
            else
            {
                for (int i = 0; i < len; ++i)
                {
                    left[i] = (left[i] + 0.0f) * muteGain;
                    right[i] = (right[i] + 0.0f) * muteGain;
                }
            }

            const float* o1 = outs == 1 ? left : right;
            if (out0 != nullptr)
                std::copy_n (left, len, out0);
            if (out1 != nullptr)
                std::copy_n (o1, len, out1);

            outputPeaks.measure (left, o1, len);
            continue;
        }

        for (int i = 0; i < len; ++i)
        {
            muteGain = juce::jlimit (0.0f, 1.0f, muting ? muteGain - step : muteGain + step);
            const float click = metronome.nextSample();
            const float o0 = outs == 1 ? ((left[i] + right[i]) * 0.5f + click) * muteGain : (left[i] + click) * muteGain;
            const float o1 = outs == 1 ? o0 : (right[i] + click) * muteGain;

            if (out0 != nullptr)
                out0[i] = o0;
            if (out1 != nullptr)
                out1[i] = o1;

            outputPeaks.measure (&o0, &o1, 1);
        }
    }

    controls.inputPeak[0].exchange (inputPeaks.left);
    controls.inputPeak[1].exchange (inputPeaks.right);
    controls.outputPeak[0].exchange (outputPeaks.left);
    controls.outputPeak[1].exchange (outputPeaks.right);

    lastRendered = p;
    midi.clear();
}
