#include "engine/stages/DelayStage.h"

#include "engine/dsp/FiniteSample.h"
#include "engine/dsp/NoteDivisions.h"

#include <algorithm>
#include <limits>

namespace suvel
{

namespace
{
    // What the delay may leave out while idle: an input scaled below -140 dB (the smoothed
    // enable value creeps towards 0 without reaching it) and a tail below -200 dB.
    constexpr float idleInputGain = 1.0e-7f;
    constexpr float idleTailLevel = 1.0e-10f;
}

void DelayStage::prepare (double rate)
{
    sampleRate = rate;

    for (auto& line : lines)
        line.setSize ((int) (12.0 * rate) + 16);

    ducking.prepare (rate);
    fadeStep = (float) (1.0 / (0.05 * rate));
    reset();
}

void DelayStage::reset() noexcept
{
    clearTails();
    ducking.reset();
    delayTimePrevious = -1.0;
    delayTimeCurrent = 0.0;
    delayTimeFade = 1.0f;
}

void DelayStage::clearTails() noexcept
{
    for (auto& line : lines)
        line.reset();

    highPass.reset();
    lowPass.reset();

    silentWrites = std::numeric_limits<int>::max(); // an empty line holds only silence
}

double DelayStage::delayTimeInSamples (const Settings& s, double rate) noexcept
{
    if (s.sync)
        return rate * 60.0 / std::max ((double) s.bpm, 20.0) * noteDivisionBeats ((int) s.division);

    return rate * 0.001 * (double) s.time;
}

void DelayStage::setup (const Settings& s) noexcept
{
    mix = s.mix;
    enabled = s.enabled;
    const double t = delayTimeInSamples (s, sampleRate);

    if (std::isfinite (t))
    {
        if (delayTimePrevious < 0.0)
        {
            delayTimePrevious = t;
            delayTimeCurrent = t;
        }

        // A new time arriving during a crossfade waits for it to finish.
        if (std::abs (t - delayTimeCurrent) > 0.01 && delayTimeFade >= 1.0f)
        {
            delayTimePrevious = delayTimeCurrent;
            delayTimeCurrent = t;
            delayTimeFade = 0.0f;
        }
    }

    // Reads come before this sample's write, hence the one sample less: the delay is T.
    currentTap = lines[0].makeTap (delayTimeCurrent - 1.0);
    previousTap = lines[0].makeTap (delayTimePrevious - 1.0);

    highPass.design (biquadHighPass, sampleRate, s.lowCut, butterworthQ, 0.0);
    lowPass.design (biquadLowPass, sampleRate, s.highCut, butterworthQ, 0.0);

    // A non-finite sample that got into the loop would circulate for good: start afresh.
    if (highPass.isBroken() || lowPass.isBroken())
        clearTails();

    feedback = s.feedback * 0.01f;
    inputGain = s.enabled.end * (1.0f - s.bypassAmount);
    pingPong = s.pingPong;

    // Switched off with its tail died away the delay has nothing to play: it rests until the
    // next input, starting again from empty lines.
    idle = inputGain < idleInputGain && delayTimeFade >= 1.0f
        && (double) silentWrites > delayTimeCurrent + 4.0
        && highPass.isQuieterThan (idleTailLevel) && lowPass.isQuieterThan (idleTailLevel);
    if (idle)
        clearTails();

    ducking.setDepth (s.duck);
}

void DelayStage::process (StereoSlice slice) noexcept
{
    const int n = std::min (slice.numSamples, maxSliceSize);
    float* left = slice.left;
    float* right = slice.right;
    float in[2][maxSliceSize], gain[maxSliceSize], dry[maxSliceSize], wetMix[maxSliceSize];

    for (int i = 0; i < n; ++i)
    {
        const float inL = finiteOrZero (left[i]), inR = finiteOrZero (right[i]);
        in[0][i] = inL;
        in[1][i] = inR;

        const float position = slicePosition (i, n);
        wetMix[i] = mix.at (position) * 0.01f;
        dry[i] = 1.0f - enabled.at (position) * wetMix[i];
    }

    // Resting, the follower still moves, so that the ducking is right when the delay wakes.
    ducking.follow (left, right, gain, n);

    if (idle)
    {
        for (int i = 0; i < n; ++i)
        {
            left[i] = dry[i] * in[0][i];
            right[i] = dry[i] * in[1][i];
        }
        return;
    }

    ducking.gainsFromEnvelope (gain, n);

    // The lines are read before they are written, further back than most slices are long: such a
    // run takes its reads at once. Times under two samples go one sample at a time.
    const bool fading = delayTimeFade < 1.0f;
    const int runLimit = std::min (currentTap.age, fading ? previousTap.age : currentTap.age) - 1;
    StereoChain<1> highPassLanes (highPass), lowPassLanes (lowPass);

    for (int done = 0; done < n;)
    {
        const int count = runLimit >= 1 ? std::min (n - done, runLimit) : 1;
        float reads[2][maxSliceSize], previousReads[2][maxSliceSize], written[2][maxSliceSize];

        for (int c = 0; c < 2; ++c)
        {
            if (runLimit >= 1)
                lines[c].readRun (currentTap, 0, reads[c], count);
            else
                reads[c][0] = lines[c].read (currentTap);
        }

        // Two fixed taps faded into each other: the time changes without a pitch glide.
        if (delayTimeFade < 1.0f)
        {
            for (int c = 0; c < 2; ++c)
            {
                if (runLimit >= 1)
                    lines[c].readRun (previousTap, 0, previousReads[c], count);
                else
                    previousReads[c][0] = lines[c].read (previousTap);
            }

            for (int i = 0; i < count; ++i)
            {
                if (delayTimeFade < 1.0f)
                {
                    for (int c = 0; c < 2; ++c)
                    {
                        const float a = previousReads[c][i], b = reads[c][i];
                        reads[c][i] = a + (b - a) * delayTimeFade;
                    }
                }
                delayTimeFade = std::min (1.0f, delayTimeFade + fadeStep);
            }
        }

        // The loop filters, a chain per sample, in a pass of their own; the rest waits on nothing
        // from one sample to the next and runs in vectors.
        float wet[2][maxSliceSize];
        for (int i = 0; i < count; ++i)
            simd::storeSides (wet[0], wet[1], i, lowPassLanes.step (highPassLanes.step (simd::loadSides (reads[0], reads[1], i))));

        // With ping-pong each line feeds the other, so the repeats alternate sides.
        const float* returnLeft = wet[pingPong ? 1 : 0];
        const float* returnRight = wet[pingPong ? 0 : 1];
        const float* inL = in[0] + done;
        const float* inR = in[1] + done;
        float bent = 0.0f;
        for (int i = 0; i < count; ++i)
        {
            written[0][i] = feedback * returnLeft[i];
            written[1][i] = feedback * returnRight[i];
            bent = std::max ({ bent, std::abs (written[0][i]), std::abs (written[1][i]) });
        }
        if (bent > 1.0f)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < count; ++i)
                    written[c][i] = limitFeedback (written[c][i]);

        for (int i = 0; i < count; ++i)
        {
            const float sendLeft = (pingPong ? (inL[i] + inR[i]) * 0.5f : inL[i]) * inputGain;
            const float sendRight = (pingPong ? 0.0f : inR[i]) * inputGain;
            written[0][i] = sendLeft + written[0][i];
            written[1][i] = sendRight + written[1][i];
        }

        // The samples written since the last one that was not (near) silent.
        int loud = count - 1;
        while (loud >= 0 && std::abs (written[0][loud]) < idleTailLevel && std::abs (written[1][loud]) < idleTailLevel)
            --loud;
        if (loud >= 0)
            silentWrites = count - 1 - loud;
        else
            silentWrites = silentWrites > std::numeric_limits<int>::max() - count ? std::numeric_limits<int>::max() : silentWrites + count;

        for (int i = 0; i < count; ++i)
        {
            const int j = done + i;
            const float m = wetMix[j];
            left[j] = dry[j] * in[0][j] + m * wet[0][i] * gain[j];
            right[j] = dry[j] * in[1][j] + m * wet[1][i] * gain[j];
        }

        for (int c = 0; c < 2; ++c)
            lines[c].write (written[c], count);

        done += count;
    }

    highPassLanes.save();
    lowPassLanes.save();
}

} // namespace suvel
