#include "engine/stages/ChorusStage.h"

#include "engine/dsp/FiniteSample.h"
#include "engine/dsp/MathConstants.h"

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
    sine = 0.0;
    cosine = 1.0;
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

    sine = std::sin (phase);
    cosine = std::cos (phase);
    rotateCos = std::cos (increment);
    rotateSin = std::sin (increment);

    // A NaN or overflow that got into a filter would stay there for good; start it afresh.
    highPass.resetBrokenChannels();
    lowPass.resetBrokenChannels();
}

double ChorusStage::getDelay (int channel) const noexcept
{
    // The right channel is 90 degrees ahead: sin (phase + pi / 2) = cos (phase).
    return sampleRate * (centreDelaySeconds + depthSeconds * (channel == 0 ? sine : cosine));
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
    phase = std::fmod (phase + increment, twoPi);

    const double s = sine * rotateCos + cosine * rotateSin;
    cosine = cosine * rotateCos - sine * rotateSin;
    sine = s;
}

void ChorusStage::process (StereoSlice slice) noexcept
{
    const int n = std::min (slice.numSamples, maxSliceSize);
    float mixAt[maxSliceSize], enabledAt[maxSliceSize];
    mix.fill (mixAt, n);
    enabled.fill (enabledAt, n);

    for (int i = 0; i < n; ++i)
        processSample (slice.left[i], slice.right[i], mixAt[i], enabledAt[i]);
}

} // namespace suvel
