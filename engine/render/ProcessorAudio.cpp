// The processor's real-time audio path: preparation, the block renderer and release.

#include "core/processor/SuvelProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Blocks of any length are processed in chunks of at most this many samples; each chunk buffer
    // is written up to this length.
    constexpr int chunkSize = 512;
    constexpr int bpmIndex = suvel::ParameterIndex::tempoBpm;
    constexpr int tempoSourceIndex = suvel::ParameterIndex::tempoSource; // below 0.5: Host
    constexpr double twoPi = 6.283185307179586476925;
}

void SuvelProcessor::prepareToPlay (double rate, int /*maximumBlockSize: any block length is chunked*/)
{
    // Outside this range the engines are run with bypass set and the metronome stays off.
    sampleRateSupported = rate >= 44100.0 && rate <= 192000.0;
    // Clamped to at least 1 so the divisions by sampleRate below stay finite.
    sampleRate = std::max (rate, 1.0);

    pitchTracker.prepare (sampleRate);

    muteGain = 1.0f;
    metronomePhase = 1.0;
    clickSample = -1;
    metronomeBeat = 0;
    metronomeRunning = false;

    engineA.prepare (rate);
    engineB.prepare (rate);
    setLatencySamples (engineA.maxLatency + engineA.lookahead);

    // Both copies start at the current values, so a fade started before anything is rendered fades
    // from them.
    for (int i = 0; i < suvel::numParameters; ++i)
        latestSnapshot[(size_t) i] = lastRendered[(size_t) i] = getParameterValue (i);

    activeEngine = 0;
    fading = false;
    fadePosition = 0;

    const double fadeSamples = rate * 0.05;
    // At 48 kHz the fade lasts 2400 samples; below 20 Hz it is 1 sample, and the cap keeps the int
    // cast in range.
    fadeLength = fadeSamples >= 1.0 ? (int) std::min (fadeSamples, 1.0e8) : 1;

    // Equal generations mean the first block starts no fade.
    lastSeenGeneration = lastAppliedGeneration = parameterGeneration.load();
}

void SuvelProcessor::releaseResources()
{
    // Waits up to 1500 ms for the tracker's thread, then clears its published reading.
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

    // Seqlock reader: the copy is used only when no multi-value change was running (even
    // generation) and none started during the copy; otherwise the previous values stay
    // until a later block succeeds. No retry, no wait.
    if (const uint64_t generation = parameterGeneration.load(); (generation & 1u) == 0)
    {
        suvel::ParameterSnapshot copy;
        for (int i = 0; i < suvel::numParameters; ++i)
            copy[(size_t) i] = getParameterValue (i);

        // For example, a generation of 4 read before the copy and 5 after means a change began
        // mid-copy, so the copy is dropped.
        if (parameterGeneration.load() == generation)
        {
            latestSnapshot = copy;
            lastSeenGeneration = generation;
        }
    }

    suvel::ParameterSnapshot p;
    // While a fade runs its target stays fixed; a change arriving meanwhile is held until the fade
    // ends and then starts the next fade.
    if (fading)
    {
        p = fadeToSnapshot;
    }
    else if (lastSeenGeneration == lastAppliedGeneration)
    {
        // Changes that leave the generation alone reach the engine directly, without a fade.
        p = latestSnapshot;
    }
    else
    {
        // A multi-value change arrived: fade for 50 ms to the standby engine, freshly reset
        // and started at the new values.
        lastAppliedGeneration = lastSeenGeneration;
        // The fade-out side keeps the values rendered last, host tempo included.
        fadeFromSnapshot = lastRendered;
        fadeToSnapshot = latestSnapshot;
        (activeEngine == 0 ? engineB : engineA).reset();
        fading = true;
        fadePosition = 0;
        p = fadeToSnapshot;
    }

    // The host's tempo overrides the parameter only when the source is Host and the host reports
    // one, clamped to 20..300 BPM.
    if (p[tempoSourceIndex] < 0.5f)
        if (auto* playHead = getPlayHead())
            if (const auto position = playHead->getPosition())
                if (const auto bpm = position->getBpm())
                    p[bpmIndex] = (float) juce::jlimit (20.0, 300.0, *bpm);

    const bool metronomeWanted = metronomeEnabled.load() && ! bypassed && sampleRateSupported;
    clickRate = sampleRate;
    // Beats per sample; at 120 BPM and 48 kHz a beat is 24000 samples.
    metronomeIncrement = juce::jlimit (20.0, 300.0, (double) p[bpmIndex]) / (sampleRate * 60.0);
    if (metronomeWanted && ! metronomeRunning)
    {
        // Phase 1.0 makes the first sample of this block start an accented click.
        metronomePhase = 1.0;
        metronomeBeat = 0;
    }
    metronomeRunning = metronomeWanted;

    auto clickValue = [this]() noexcept -> float
    {
        if (metronomeRunning)
        {
            if (metronomePhase >= 1.0)
            {
                clickSample = 0;
                clickAccent = metronomeBeat == 0;
                metronomeBeat = (metronomeBeat + 1) % 4;
                metronomePhase -= 1.0;
            }

            metronomePhase += metronomeIncrement;
        }

        if (clickSample < 0)
            return 0.0f;

        // A click that has begun runs to its end, even when the metronome stops.
        const double t = (double) clickSample / clickRate;
        ++clickSample;

        if (t >= 0.025)
        {
            clickSample = -1;
            return 0.0f;
        }

        const double frequency = clickAccent ? 1760.0 : 1320.0;
        const double window = std::sin (juce::MathConstants<double>::pi * t / 0.025);
        return (float) (std::sin (twoPi * frequency * t) * std::exp (-120.0 * t) * 0.045 * window * window);
    };

    const int numSamples = buffer.getNumSamples();
    const int ins = getTotalNumInputChannels();
    const int outs = getTotalNumOutputChannels();
    const int bufferChannels = buffer.getNumChannels();
    // A mono input feeds both sides from channel 0.
    const int rightInput = ins == 1 ? 0 : 1;

    float inPeakL = 0.0f, inPeakR = 0.0f, outPeakL = 0.0f, outPeakR = 0.0f;

    float* inputLeft = chunkBuffers[0];
    float* inputRight = chunkBuffers[1];
    float* standbyLeft = chunkBuffers[2];
    float* standbyRight = chunkBuffers[3];

    const bool engineBypassed = bypassed || ! sampleRateSupported;

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int len = std::min (chunkSize, numSamples - start);

        // A host that hands fewer channels than the bus has gets silence for the missing ones.
        if (ins > 0 && bufferChannels > 0)
        {
            std::copy_n (buffer.getReadPointer (0, start), len, inputLeft);
            // Without a second channel in the buffer the left input is used for both.
            if (rightInput < bufferChannels)
                std::copy_n (buffer.getReadPointer (rightInput, start), len, inputRight);
            else
                std::copy_n (inputLeft, len, inputRight);
        }
        else
        {
            std::fill_n (inputLeft, len, 0.0f);
            std::fill_n (inputRight, len, 0.0f);
        }

        // The tracker sees the input before any processing.
        pitchTracker.pushSamples (inputLeft, inputRight, len);

        for (int i = 0; i < len; ++i)
        {
            inPeakL = std::max (inPeakL, std::abs (inputLeft[i]));
            inPeakR = std::max (inPeakR, std::abs (inputRight[i]));
        }

        // Picked per chunk, because a fade can end and swap the engines mid-block.
        auto& running = activeEngine == 0 ? engineA : engineB;
        auto& standby = activeEngine == 0 ? engineB : engineA;

        if (fading)
        {
            std::copy_n (inputLeft, len, standbyLeft);
            std::copy_n (inputRight, len, standbyRight);
            // The outgoing engine keeps the old values, the incoming one gets the target.
            running.process (inputLeft, inputRight, len, fadeFromSnapshot.data(), engineBypassed);
            standby.process (standbyLeft, standbyRight, len, p.data(), engineBypassed);

            for (int i = 0; i < len; ++i)
            {
                // Weight rises linearly from 0; e.g. halfway through a 2400-sample fade the mix is
                // 50/50.
                const float w = std::min (1.0f, (float) fadePosition / (float) fadeLength);
                ++fadePosition;
                inputLeft[i] += (standbyLeft[i] - inputLeft[i]) * w;
                inputRight[i] += (standbyRight[i] - inputRight[i]) * w;
            }

            // Once the fade is done the incoming engine becomes the running one.
            if (fadePosition >= fadeLength)
            {
                fading = false;
                activeEngine = 1 - activeEngine;
            }
        }
        else
        {
            running.process (inputLeft, inputRight, len, p.data(), engineBypassed);
        }

        // Read once per chunk, so a mute change takes effect at a chunk boundary.
        const bool muting = muteWhileTuning.load();
        // A 5 ms ramp: at 48 kHz the step is 1/240, so a full fade takes 240 samples.
        const float step = (float) (1.0 / (sampleRate * 0.005));

        float* out0 = (outs > 0 && bufferChannels > 0) ? buffer.getWritePointer (0, start) : nullptr;
        float* out1 = (outs > 1 && bufferChannels > 1) ? buffer.getWritePointer (1, start) : nullptr;

        for (int i = 0; i < len; ++i)
        {
            muteGain = juce::jlimit (0.0f, 1.0f, muting ? muteGain - step : muteGain + step);
            // Called for every sample even with no output channel, so the metronome keeps time.
            const float click = clickValue();
            const float l = inputLeft[i], r = inputRight[i];

            if (outs == 1)
            {
                // A single output gets the average of both sides plus the click.
                const float o = ((l + r) * 0.5f + click) * muteGain;
                if (out0 != nullptr)
                    out0[i] = o;
                outPeakL = std::max (outPeakL, std::abs (o));
                // Both meters show the single output.
                outPeakR = outPeakL;
            }
            else
            {
                const float o0 = (l + click) * muteGain;
                const float o1 = (r + click) * muteGain;
                if (out0 != nullptr)
                    out0[i] = o0;
                if (out1 != nullptr)
                    out1[i] = o1;
                outPeakL = std::max (outPeakL, std::abs (o0));
                outPeakR = std::max (outPeakR, std::abs (o1));
            }
        }
    }

    // Publishes this block's peaks for other threads.
    inputPeak[0].exchange (inPeakL);
    inputPeak[1].exchange (inPeakR);
    outputPeak[0].exchange (outPeakL);
    outputPeak[1].exchange (outPeakR);

    // Becomes the fade-out values if the next block starts a fade.
    lastRendered = p;
    // No MIDI is passed on.
    midi.clear();
}
