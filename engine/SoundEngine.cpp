#include "engine/SoundEngine.h"

#include "engine/StageSettings.h"
#include "engine/dsp/FiniteSample.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

namespace
{
    namespace P = ParameterIndex;

    constexpr int countTakenAsAskedFor()
    {
        int count = 0;
        for (const auto& traits : parameterTraits)
            count += traits.motion != ParameterMotion::smoothed;
        return count;
    }

    // The parameters the stages take as asked for (stepped, or moved by their stage), read from
    // the traits table once, at compile time.
    constexpr auto takenAsAskedFor = []
    {
        std::array<int, countTakenAsAskedFor()> indices {};
        size_t next = 0;
        for (int i = 0; i < numParameters; ++i)
            if (traitsOf (i).motion != ParameterMotion::smoothed)
                indices[next++] = i;
        return indices;
    }();

    // The levels in dB that are ramped as gains, in SliceGain order.
    constexpr int levelParameters[numSliceGains] { P::inputTrim, P::ampLevel, P::cabLevel, P::outputLevel };

    inline float dbToGain (float db) noexcept
    {
        return std::pow (10.0f, db * 0.05f);
    }
}

SoundEngine::SoundEngine()
{
    for (int i = 0; i < numParameters; ++i)
        smoothedParameters[(size_t) i] = traitsOf (i).defaultValue;
}

void SoundEngine::prepare (double newSampleRate)
{
    double rate = newSampleRate;
    if (! (rate >= 44100.0))
        rate = 44100.0;
    if (rate > 192000.0)
        rate = 192000.0;
    sampleRate = rate;

    inputStage.prepare (rate);
    amplifier.prepare (rate);
    cabinet.prepare (rate);
    chorus.prepare (rate);
    modulation.prepare (rate);
    delay.prepare (rate);
    reverb.prepare (rate);
    output.prepare (rate);

    // The amplifier's oversampled stages decide the common alignment of the chain; the limiter's
    // lookahead comes on top of it.
    maxLatency = amplifier.getLatency();
    lookahead = output.getLookahead();

    for (int c = 0; c < 2; ++c)
    {
        mixDryDelay[c].setDelay (maxLatency, maxSliceSize);
        bypassDryDelay[c].setDelay (maxLatency + lookahead, maxSliceSize);
    }

    prepared = true;
    reset();
}

void SoundEngine::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        mixDryDelay[c].reset();
        bypassDryDelay[c].reset();
    }

    smoothedValid = false;
    tailsCleared = false;
    dryLink.reset();

    inputStage.reset();
    amplifier.reset();
    cabinet.reset();
    chorus.reset();
    modulation.reset();
    delay.reset();
    reverb.reset();
    output.reset();
}

void SoundEngine::setMonoShortcut (bool allowed) noexcept
{
    dryLink.setAllowed (allowed, [this] { copyDryPathsLeftToRight(); });
    amplifier.setMonoShortcut (allowed);
}

void SoundEngine::copyDryPathsLeftToRight() noexcept
{
    mixDryDelay[1].copyFrom (mixDryDelay[0]);
    bypassDryDelay[1].copyFrom (bypassDryDelay[0]);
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

void SoundEngine::processSlice (float* left, float* right, int n, const float* parameters, bool bypassed) noexcept
{
    updateSliceValues (n, parameters, bypassed);
    const StereoSlice io { left, right, n };

    // Each stage is causal and keeps its own state, so running the chain stage by stage over
    // the slice gives the same samples as running it sample by sample.
    guardInput (io);
    runStage (inputStage, inputSettings (slice), io);
    runDryPaths (n);

    // A capture resampled around beyond the amp's latency makes the chain later: the dry paths too.
    if (auto* capture = amplifier.getCapturePlayer())
    {
        float* const dryPaths[4] = { mixDry[0], mixDry[1], bypassDry[0], bypassDry[1] };
        capture->delayDryPaths (dryPaths, 4, 0, n);
    }

    runStage (amplifier, amplifierSettings (slice), io);
    runStage (cabinet, cabinetSettings (slice), io);
    runStage (chorus, chorusSettings (slice), io);
    runStage (modulation, modulationSettings (slice), io);
    runStage (delay, delaySettings (slice), io);
    runStage (reverb, reverbSettings (slice), io);
    runStage (output, outputSettings (slice, mixDry[0], mixDry[1]), io);
    applyBypassAndGuard (io);
}

void SoundEngine::updateSliceValues (int n, const float* parameters, bool bypassed) noexcept
{
    if (! smoothedValid)
    {
        std::copy (parameters, parameters + numParameters, smoothedParameters.begin());
        smoothedValid = true;
    }

    slice.numSamples = n;
    slice.start = smoothedParameters;
    std::copy (parameters, parameters + numParameters, slice.target.begin());

    // One-pole smoother, stepped once per slice, so the result after a given time does not
    // depend on how the time was sliced. It glides every value; the stages see the glide of
    // the smoothed ones only and take the others as asked for.
    const float a = (float) (1.0 - std::exp (-(double) n / (sampleRate * smoothingTimeSeconds)));
    for (int i = 0; i < numParameters; ++i)
        smoothedParameters[(size_t) i] += (parameters[i] - smoothedParameters[(size_t) i]) * a;

    slice.end = smoothedParameters;
    for (int index : takenAsAskedFor)
        slice.end[(size_t) index] = parameters[index];

    for (int g = 0; g < numSliceGains; ++g)
    {
        slice.gainStart[g] = dbToGain (slice.start[(size_t) levelParameters[g]]);
        slice.gainEnd[g] = dbToGain (slice.end[(size_t) levelParameters[g]]);
    }

    slice.bypassed = bypassed;
    slice.bypassAmount = bypassed ? 1.0f : slice.value (P::globalBypass);

    // Entering the full bypass silences the delay and reverb tails once, so releasing the
    // bypass later does not bring back stale repeats.
    if (slice.bypassAmount > 0.9999f)
    {
        if (! tailsCleared)
        {
            delay.clearTails();
            reverb.clearTails();
            tailsCleared = true;
        }
    }
    else
    {
        tailsCleared = false;
    }
}

void SoundEngine::guardInput (StereoSlice io) noexcept
{
    // Non-finite input never reaches the dry paths; the input stage guards its own input alike.
    for (int i = 0; i < io.numSamples; ++i)
    {
        rawInput[0][i] = finiteOrZero (io.left[i]);
        rawInput[1][i] = finiteOrZero (io.right[i]);
    }
}

void SoundEngine::runDryPaths (int n) noexcept
{
    // The raw input the same on both sides: the right paths need not run while they hold what the
    // left ones hold.
    const auto pathsMatch = [this]
    {
        return mixDryDelay[0].matches (mixDryDelay[1]) && bypassDryDelay[0].matches (bypassDryDelay[1]);
    };
    const bool linked = dryLink.update (rawInput[0], rawInput[1], n, [this] { copyDryPathsLeftToRight(); }, pathsMatch);

    for (int c = 0; c < (linked ? 1 : 2); ++c)
    {
        mixDryDelay[c].process (rawInput[c], mixDry[c], n);
        bypassDryDelay[c].process (rawInput[c], bypassDry[c], n);
    }

    if (linked)
    {
        std::copy_n (mixDry[0], n, mixDry[1]);
        std::copy_n (bypassDry[0], n, bypassDry[1]);
    }
}

void SoundEngine::applyBypassAndGuard (StereoSlice io) noexcept
{
    float* channels[2] = { io.left, io.right };
    const auto bypass = slice.ramp (P::globalBypass);

    for (int c = 0; c < 2; ++c)
    {
        float* y = channels[c];
        const float* dry = bypassDry[c];

        if (slice.bypassed)
        {
            // Full forced bypass: the raw input, maxLatency + lookahead late, undithered.
            for (int i = 0; i < io.numSamples; ++i)
                y[i] = dry[i];
        }
        else if (bypass.start == bypass.end)
        {
            // A steady amount is the same at every position: the same sums without the positions.
            const float b = bypass.at (1.0f);

            if (b >= 1.0f)
                std::copy_n (dry, io.numSamples, y);
            else
                for (int i = 0; i < io.numSamples; ++i)
                    y[i] = y[i] + (dry[i] - y[i]) * b;
        }
        else
        {
            for (int i = 0; i < io.numSamples; ++i)
            {
                // At full amount the dry sample is taken as it is, so a fully bypassed output
                // is exact and carries nothing of the wet chain.
                const float b = bypass.at (slicePosition (i, io.numSamples));
                y[i] = b >= 1.0f ? dry[i] : y[i] + (dry[i] - y[i]) * b;
            }
        }

        for (int i = 0; i < io.numSamples; ++i)
            if (! isFiniteSample (y[i]))
                y[i] = 0.0f;
    }
}

} // namespace suvel
