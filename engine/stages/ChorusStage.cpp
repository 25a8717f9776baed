#include "engine/stages/ChorusStage.h"

#include "engine/dsp/FiniteSample.h"
#include "engine/dsp/MathConstants.h"
#include "engine/dsp/StereoBiquad.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

namespace
{
    constexpr double centreDelaySeconds = 0.012;
}

void ChorusStage::prepare (double rate)
{
    sampleRate = rate;

    for (auto& line : lines)
        line.setSize ((int) (0.025 * rate) + 8);

    setup (Settings());
    reset();
}

void ChorusStage::reset() noexcept
{
    for (auto& line : lines)
        line.reset();

    highPass.reset();
    lowPass.reset();

    phase = 0.0;
    sweep.start (phase, increment);
}

void ChorusStage::setup (const Settings& s) noexcept
{
    mix = s.mix;
    enabled = s.enabled;
    highPass.design (biquadHighPass, sampleRate, s.lowCut, butterworthQ, 0.0);
    lowPass.design (biquadLowPass, sampleRate, s.highCut, butterworthQ, 0.0);

    depthSeconds = (double) s.depth * 0.006 * 0.01;
    increment = twoPi * (double) s.rate / sampleRate;
    if (! std::isfinite (increment))
        increment = 0.0;

    sweep.start (phase, increment);

    // A NaN or overflow that got into a filter would stay there for good; start it afresh.
    highPass.resetBrokenChannels();
    lowPass.resetBrokenChannels();
}

double ChorusStage::getDelay (int channel) const noexcept
{
    // The right channel is 90 degrees ahead: sin (phase + pi / 2) = cos (phase).
    return sampleRate * (centreDelaySeconds + depthSeconds * (channel == 0 ? sweep.sine : sweep.cosine));
}

void ChorusStage::processSample (float& left, float& right, float mixPercent, float enabledAmount) noexcept
{
    const float zL = finiteOrZero (left);
    const float zR = finiteOrZero (right);
    lines[0].write (zL);
    lines[1].write (zR);

    const float k = mixPercent * 0.01f * enabledAmount;

    // A wet path below -140 dB is not heard (the smoothed enable value creeps towards 0
    // without reaching it): skip it and let its filters start from rest when it returns.
    if (k < 1.0e-7f)
    {
        highPass.reset();
        lowPass.reset();
        left = zL;
        right = zR;
    }
    else
    {
        const float readL = lines[0].read (getDelay (0)), readR = lines[1].read (getDelay (1));
        float wL = highPass.process (0, readL), wR = highPass.process (1, readR);
        wL = lowPass.process (0, wL);
        wR = lowPass.process (1, wR);
        left = zL + k * (wL - zL);
        right = zR + k * (wR - zR);
    }

    advance();
}

void ChorusStage::advance() noexcept
{
    phase = advancePhase (phase, increment, twoPi);
    sweep.advance();
}

void ChorusStage::process (StereoSlice slice) noexcept
{
    const int n = std::min (slice.numSamples, maxSliceSize);
    float* left = slice.left;
    float* right = slice.right;
    float mixAt[maxSliceSize], enabledAt[maxSliceSize];
    mix.fill (mixAt, n);
    enabled.fill (enabledAt, n);

    // On full lines a run of samples is written ahead of its reads, each read taken where the
    // line stood at its sample; the run stays short enough that the deepest read of its first
    // sample is not yet overwritten at its end. Lines still filling go a sample at a time.
    const double deepest = sampleRate * (centreDelaySeconds + std::abs (depthSeconds)) + 4.0;
    const int runLimit = deepest < (double) lines[0].getSize() ? lines[0].getSize() - (int) deepest : 0;
    if (runLimit < 1 || ! lines[0].isFull() || ! lines[1].isFull())
    {
        for (int i = 0; i < n; ++i)
            processSample (left[i], right[i], mixAt[i], enabledAt[i]);
        return;
    }

    StereoChain<1> highPassLanes (highPass), lowPassLanes (lowPass);

    for (int done = 0; done < n;)
    {
        const int count = std::min (n - done, runLimit);
        float* l = left + done;
        float* r = right + done;
        float reads[2][maxSliceSize];

        for (int i = 0; i < count; ++i)
        {
            l[i] = finiteOrZero (l[i]);
            r[i] = finiteOrZero (r[i]);
        }
        lines[0].write (l, count);
        lines[1].write (r, count);

        // The sweep first, a chain of one step per sample, then the reads, free of it. Its state
        // is held in locals, which the stores to delays cannot alias; the steps are getDelay's
        // and advance's.
        double delays[2][maxSliceSize];
        PhaseRotor rotor = sweep;
        double runPhase = phase;
        const double depth = depthSeconds, rate = sampleRate, step = increment;
        for (int i = 0; i < count; ++i)
        {
            delays[0][i] = rate * (centreDelaySeconds + depth * rotor.sine);
            delays[1][i] = rate * (centreDelaySeconds + depth * rotor.cosine);
            runPhase = advancePhase (runPhase, step, twoPi);
            rotor.advance();
        }
        sweep = rotor;
        phase = runPhase;
        DelayLine::readRunInStep (lines[0], delays[0], lines[1], delays[1], count - 1, reads[0], reads[1], count);

        for (int i = 0; i < count; ++i)
        {
            const float k = mixAt[done + i] * 0.01f * enabledAt[done + i];

            // A wet path below -140 dB is not heard (the smoothed enable value creeps towards 0
            // without reaching it): skip it and let its filters start from rest when it returns.
            if (k < 1.0e-7f)
            {
                highPassLanes.reset();
                lowPassLanes.reset();
                continue;
            }

            const auto wet = lowPassLanes.step (highPassLanes.step (simd::loadSides (reads[0], reads[1], i)));
            l[i] = l[i] + k * (simd::left (wet) - l[i]);
            r[i] = r[i] + k * (simd::right (wet) - r[i]);
        }

        done += count;
    }

    highPassLanes.save();
    lowPassLanes.save();
}

} // namespace suvel
