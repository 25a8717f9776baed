#include "core/sound/AudioPath.h"

#include "core/sound/Sound.h"
#include "engine/dsp/Simd.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

namespace
{
    constexpr int chunkSize = 512;

    /** The largest magnitude on each side. */
    struct Peaks
    {
        float left = 0.0f, right = 0.0f;

        void measure (const float* l, const float* r, int n) noexcept
        {
            left = simd::largestMagnitude (l, n, left);
            right = simd::largestMagnitude (r, n, right);
        }
    };

    /** Seqlock reader: copies the live values only while no multi-value change runs (an even
        generation) and none starts during the copy. No retry, no wait. */
    bool readConsistentValues (const Sound& sound, ParameterSnapshot& copy, uint64_t& generation)
    {
        generation = sound.getParameterGeneration();
        if ((generation & 1u) != 0)
            return false;

        for (int i = 0; i < numParameters; ++i)
            copy[(size_t) i] = sound.getParameterValue (i);

        return sound.getParameterGeneration() == generation;
    }

    /** With the tempo source "Host", the host's tempo when it tells one. */
    void applyHostTempo (juce::AudioPlayHead* playHead, ParameterSnapshot& values)
    {
        if (values[ParameterIndex::tempoSource] < 0.5f && playHead != nullptr)
            if (const auto position = playHead->getPosition())
                if (const auto bpm = position->getBpm())
                    values[ParameterIndex::tempoBpm] = (float) juce::jlimit (20.0, 300.0, *bpm);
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

AudioPath::AudioPath()
{
    latestSnapshot = lastRendered = defaultParameterValues();

    // A host may ask for the latency before the first prepareToPlay: a VST3 host between
    // setupProcessing and setActive, where the framework's wrapper does not prepare yet. Reporting 0
    // there and the real figure only on activation makes the host learn it late, by a notice that
    // reaches it at a moment of its own, mid-start. The figure of the rate assumed until preparation
    // is known from the start, so a host at that rate never sees the latency change.
    engineA.prepare (sampleRate);
    latency = engineA.maxLatency + engineA.lookahead;
}

AudioPath::~AudioPath()
{
    setCaptureListener (nullptr);
    release();
    delete incomingCapture;
}

void AudioPath::setLatencyListener (std::function<void (int)> listener)
{
    latencyListener = std::move (listener);

    if (latencyListener)
        latencyListener (latency);
}

void AudioPath::setLatency (int samples)
{
    latency = samples;

    if (latencyListener)
        latencyListener (samples);
}

void AudioPath::prepare (double rate, const Sound& sound, bool waitForCapture)
{
    // Whatever was being built was built for the rate before.
    captureBuilder.cancel();

    sampleRateSupported = rate >= 44100.0 && rate <= 192000.0;
    sampleRate = std::max (rate, 1.0);

    if (tunerThreadStarted)
        pitchTracker.prepare (sampleRate);

    muteGain = 1.0f;
    metronome.reset();

    engineA.prepare (rate);
    standbyPrepared = ! standbyOnDemand;
    if (standbyPrepared)
        engineB.prepare (rate);
    cabinetResponses.prepare (engineA.sampleRate);
    setLatency (engineA.maxLatency + engineA.lookahead);

    for (int i = 0; i < numParameters; ++i)
        latestSnapshot[(size_t) i] = lastRendered[(size_t) i] = sound.getParameterValue (i);

    crossfade.prepare (rate);
    lastSeenGeneration = lastAppliedGeneration = sound.getParameterGeneration();

    // The audio thread is still: what plays goes straight into both engines, built for the rate.
    const auto build = captureBuildFor (sound.getCaptureChoice());

    // A host preparing again at the same rate keeps the capture playing (pre-warmed once). An
    // offline render starts from a fresh one, so that a bounce does not hang on what played before.
    if (! waitForCapture && playingCapture != nullptr && isBuiltFor (*playingCapture, build))
    {
        auto kept = std::move (playingCapture);
        installCapturePlayers (std::move (kept));
        return;
    }

    if (waitForCapture || ! build.choice.playCapture)
    {
        installCapturePlayers (makeCapturePlayers (build));
        return;
    }

    installCapturePlayers (std::make_unique<CapturePlayers>());
    captureBuilder.request (build);
}

void AudioPath::prepareStandby()
{
    if (standbyPrepared)
        return;

    // Its capture player and kernels were handed over already, at the rate it is prepared at now.
    engineB.prepare (engineA.sampleRate);
    standbyPrepared = true;
}

void AudioPath::release()
{
    pitchTracker.stopThread (1500);
    pitchTracker.frequencyHz.store (0.0f);
    pitchTracker.confidence.store (0.0f);
}

void AudioPath::process (juce::AudioBuffer<float>& buffer, int ins, int outs, juce::AudioPlayHead* playHead, bool bypassed,
                         const Sound& sound)
{
    juce::ScopedNoDenormals noDenormals;

    // A failed copy keeps the previous values until a later block succeeds.
    ParameterSnapshot copy;
    bool valuesCurrent = false;
    if (uint64_t generation; readConsistentValues (sound, copy, generation))
    {
        latestSnapshot = copy;
        lastSeenGeneration = generation;
        valuesCurrent = true;
    }

    // A capture posted within a change of many values goes with them, in one crossfade.
    if (! crossfade.isFading() && valuesCurrent)
        startCaptureChange();

    // A multi-value change is faded to once any running crossfade is over.
    if (! crossfade.isFading() && lastSeenGeneration != lastAppliedGeneration)
    {
        lastAppliedGeneration = lastSeenGeneration;
        prepareStandby();
        crossfade.start (lastRendered, latestSnapshot);
    }

    auto p = crossfade.isFading() ? crossfade.getTarget() : latestSnapshot;
    applyHostTempo (playHead, p);
    metronome.startBlock (controls.metronomeEnabled.load() && ! bypassed && sampleRateSupported, sampleRate,
                          p[ParameterIndex::tempoBpm]);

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

    if (! crossfade.isFading())
        finishCaptureChange();

    controls.inputPeak[0].exchange (inputPeaks.left);
    controls.inputPeak[1].exchange (inputPeaks.right);
    controls.outputPeak[0].exchange (outputPeaks.left);
    controls.outputPeak[1].exchange (outputPeaks.right);

    lastRendered = p;
}

CaptureBuild AudioPath::captureBuildFor (const CaptureChoice& choice) const
{
    CaptureBuild build { choice, engineA.sampleRate, engineA.maxLatency };
    build.choice.playCapture = choice.playCapture && (choice.capture != nullptr || choice.unread != nullptr);
    return build;
}

void AudioPath::playCapture (const CaptureChoice& choice)
{
    auto build = captureBuildFor (choice);

    // The modeled amp needs no build: it goes at once, and outdates any capture being built.
    if (build.choice.playCapture)
        captureBuilder.request (std::move (build));
    else
        captureBuilder.handOverNow (makeCapturePlayers (build));
}

void AudioPath::handOverCapture (std::unique_ptr<CapturePlayers> players)
{
    setLatency (engineA.maxLatency + engineA.lookahead + players->getAddedLatency());
    captureHandover.post (std::move (players));
}

void AudioPath::setCaptureListener (std::function<void (const juce::String&, const CaptureChoice&)> listener)
{
    const std::lock_guard<std::mutex> lock (captureListenerLock);
    captureListener = std::move (listener);
}

void AudioPath::tellCaptureListener (const juce::String& problem, const CaptureChoice& built)
{
    const std::lock_guard<std::mutex> lock (captureListenerLock);

    if (captureListener)
        captureListener (problem, built);
}

void AudioPath::installCapturePlayers (std::unique_ptr<CapturePlayers> players)
{
    engineA.setCapturePlayer (players->get (0));
    engineB.setCapturePlayer (players->get (1));
    setLatency (engineA.maxLatency + engineA.lookahead + players->getAddedLatency());

    // Whatever was on its way is replaced by this.
    captureHandover.collectRetired();
    delete captureHandover.take();
    delete incomingCapture;
    incomingCapture = nullptr;
    playingCapture = std::move (players);
}

void AudioPath::startCaptureChange() noexcept
{
    if (incomingCapture != nullptr)
        return;

    incomingCapture = captureHandover.take();

    if (incomingCapture == nullptr)
        return;

    // The engine fading in plays the new capture from its start; the values go along.
    prepareStandby();
    crossfade.getStandbyEngine().setCapturePlayer (incomingCapture->get (0));
    crossfade.start (lastRendered, latestSnapshot);
    lastAppliedGeneration = lastSeenGeneration;
}

void AudioPath::finishCaptureChange() noexcept
{
    if (incomingCapture == nullptr)
        return;

    // The engine that faded out gets its own copy for the next change.
    crossfade.getStandbyEngine().setCapturePlayer (incomingCapture->get (1));
    captureHandover.retire (playingCapture.release());
    playingCapture.reset (incomingCapture);
    incomingCapture = nullptr;
}

} // namespace suvel
