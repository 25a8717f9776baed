#include "engine/SoundEngine.h"

#include "core/parameters/ParameterRegistry.h"
#include "engine/dsp/FiniteSample.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

namespace
{
    constexpr int bypassIndex = ParameterIndex::globalBypass;
    constexpr int oversamplingIndex = ParameterIndex::engineOversampling;

    // Registry indices the frame needs, looked up once by id (the first engine is built on
    // the message thread, so the scan never runs on the audio thread).
    struct FrameIndices
    {
        int discrete[16];
        int levels[numSliceGains];
    };

    const FrameIndices& frameIndices()
    {
        static const FrameIndices indices = []
        {
            FrameIndices f {};
            const char* discreteIds[16] = { "input.mode", "input.phase", "input.mono", "amp.channel",
                                            "cab.roomSize", "delay.sync", "delay.division", "delay.pingpong",
                                            "reverb.type", "mod.tremSync", "mod.tremDivision", "output.mono",
                                            "output.phase", "output.routing", "output.dither", "engine.oversampling" };
            for (int i = 0; i < 16; ++i)
                f.discrete[i] = indexOfParameter (discreteIds[i]);

            const char* levelIds[numSliceGains] = { "input.trim", "amp.level", "cab.level", "output.level" };
            for (int i = 0; i < numSliceGains; ++i)
                f.levels[i] = indexOfParameter (levelIds[i]);
            return f;
        }();
        return indices;
    }

    inline float dbToGain (float db) noexcept
    {
        return std::pow (10.0f, db * 0.05f);
    }
}

SoundEngine::SoundEngine()
{
    frameIndices();
    const auto defaults = defaultParameterValues();
    std::copy (defaults.begin(), defaults.end(), smoothedParameters.begin());
}

void SoundEngine::prepare (double newSampleRate)
{
    double rate = newSampleRate;
    if (! (rate >= 44100.0))
        rate = 44100.0;
    if (rate > 192000.0)
        rate = 192000.0;
    sampleRate = rate;

    lookahead = (int32_t) std::ceil (rate * 0.001);

    // The amplifier's oversampled stages decide the common alignment delay; the + 1 leaves
    // every stage at least one sample of alignment delay.
    maxLatency = 0;
    for (int i = 0; i < numAmplifierStages; ++i)
    {
        amplifierStageLatency[i] = prepareAmplifierStage (i, rate);
        maxLatency = std::max (maxLatency, (int32_t) std::ceil (amplifierStageLatency[i]) + 1);
    }

    sizeAmplifierAlignment (maxLatency + 16);

    for (int c = 0; c < 2; ++c)
    {
        ampDryDelay[c].setSize (maxLatency + 16);
        mixDryDelay[c].setSize (maxLatency + 16);
        bypassDryDelay[c].setSize (maxLatency + lookahead + 16);
    }

    prepareInputStage (rate);
    prepareCabinet (rate);
    prepareChorus (rate);
    prepareModulation (rate);
    prepareDelay (rate);
    prepareReverb (rate);
    prepareOutputStage (rate);

    prepared = true;
    reset();
}

void SoundEngine::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        ampDryDelay[c].reset();
        mixDryDelay[c].reset();
        bypassDryDelay[c].reset();
    }

    smoothedValid = false;
    tailsCleared = false;

    resetInputStage();
    resetAmplifier();
    resetCabinet();
    resetChorus();
    resetModulation();
    resetDelay();
    resetReverb();
    resetOutputStage();
}

void SoundEngine::process (float* left, float* right, int numSamples, const float* parameters, bool bypassed) noexcept
{
    if (! prepared || numSamples < 1 || left == nullptr || right == nullptr || parameters == nullptr)
        return;

    for (int start = 0; start < numSamples; start += maxSliceSize)
    {
        const int n = std::min (maxSliceSize, numSamples - start);
        processSlice (left + start, right + start, n, parameters, bypassed);
    }
}

void SoundEngine::updateSliceValues (int n, const float* parameters, bool bypassed) noexcept
{
    const auto& indices = frameIndices();

    if (! smoothedValid)
    {
        std::copy (parameters, parameters + numParameters, smoothedParameters.begin());
        smoothedValid = true;
        startAmplifierAt ((int) parameters[oversamplingIndex]);
    }

    slice.numSamples = n;
    slice.start = smoothedParameters;
    std::copy (parameters, parameters + numParameters, slice.target.begin());

    // One-pole smoother with a 30 ms time constant, stepped once per slice, so the result
    // after a given time does not depend on how the time was sliced.
    const float a = (float) (1.0 - std::exp (-(double) n / (sampleRate * 0.03)));
    for (int i = 0; i < numParameters; ++i)
        smoothedParameters[(size_t) i] += (parameters[i] - smoothedParameters[(size_t) i]) * a;

    slice.smoothedEnd = smoothedParameters;
    slice.end = smoothedParameters;
    for (int index : indices.discrete)
        if (index >= 0)
            slice.end[(size_t) index] = parameters[index];

    for (int g = 0; g < numSliceGains; ++g)
    {
        const int index = indices.levels[g];
        slice.gainStart[g] = index >= 0 ? dbToGain (slice.start[(size_t) index]) : 1.0f;
        slice.gainEnd[g] = index >= 0 ? dbToGain (slice.end[(size_t) index]) : 1.0f;
    }

    slice.bypassed = bypassed;
    slice.bypassAmount = bypassed ? 1.0f : slice.end[bypassIndex];

    // Entering the full bypass silences the delay and reverb tails once, so releasing the
    // bypass later does not bring back stale repeats.
    if (slice.bypassAmount > 0.9999f)
    {
        if (! tailsCleared)
        {
            clearDelayTails();
            clearReverbTails();
            tailsCleared = true;
        }
    }
    else
    {
        tailsCleared = false;
    }
}

void SoundEngine::runDryPaths (int n) noexcept
{
    const int mixDelay = maxLatency;
    const int bypassDelay = maxLatency + lookahead;

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < n; ++i)
        {
            mixDryDelay[c].write (rawInput[c][i]);
            mixDry[c][i] = mixDryDelay[c].readInteger (mixDelay);

            bypassDryDelay[c].write (rawInput[c][i]);
            bypassDry[c][i] = bypassDryDelay[c].readInteger (bypassDelay);

            ampDryDelay[c].write (gatedInput[c][i]);
            ampDry[c][i] = ampDryDelay[c].readInteger (mixDelay);
        }
    }
}

void SoundEngine::applyBypassAndGuard (float* left, float* right, int n) noexcept
{
    float* channels[2] = { left, right };

    for (int c = 0; c < 2; ++c)
    {
        float* y = channels[c];
        const float* dry = bypassDry[c];

        if (slice.bypassed)
        {
            // Full forced bypass: the raw input, maxLatency + lookahead late, undithered.
            for (int i = 0; i < n; ++i)
                y[i] = dry[i];
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                // At full amount the dry sample is taken as it is, so a fully bypassed output
                // is exact and carries nothing of the wet chain.
                const float b = slice.ramped (bypassIndex, i);
                y[i] = b >= 1.0f ? dry[i] : y[i] + (dry[i] - y[i]) * b;
            }
        }

        for (int i = 0; i < n; ++i)
            if (! isFiniteSample (y[i]))
                y[i] = 0.0f;
    }
}

void SoundEngine::processSlice (float* left, float* right, int n, const float* parameters, bool bypassed) noexcept
{
    updateSliceValues (n, parameters, bypassed);

    // Non-finite input never reaches the dry paths or the stages.
    for (int i = 0; i < n; ++i)
    {
        rawInput[0][i] = isFiniteSample (left[i]) ? left[i] : 0.0f;
        rawInput[1][i] = isFiniteSample (right[i]) ? right[i] : 0.0f;
    }

    // Each stage is causal and keeps its own state, so running the chain stage by stage over
    // the slice gives the same samples as running it sample by sample.
    runInputStage (slice);
    runDryPaths (n);
    runAmplifier (left, right, slice);
    runCabinet (left, right, slice);
    runChorus (left, right, slice);
    runModulation (left, right, slice);
    runDelay (left, right, slice);
    runReverb (left, right, slice);
    runOutputStage (left, right, slice);
    applyBypassAndGuard (left, right, n);
}

} // namespace suvel
