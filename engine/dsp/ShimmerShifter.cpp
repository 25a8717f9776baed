#include "engine/dsp/ShimmerShifter.h"

#include "engine/dsp/FiniteSample.h"
#include "engine/dsp/MathConstants.h"
#include "engine/dsp/PhaseRotor.h"
#include "engine/dsp/StereoBiquad.h"

#include <cmath>

namespace suvel
{

namespace
{
    constexpr double windowSeconds = 0.08; // 12.5 Hz ramp
}

void ShimmerShifter::prepare (double sampleRate)
{
    rate = sampleRate;
    line.setSize ((int) (0.1 * rate) + 8);
    highPass.design (biquadHighPass, rate, 250.0, butterworthQ, 0.0);
    lowPass.design (biquadLowPass, rate, 8000.0, butterworthQ, 0.0);
    window = windowSeconds * rate;
    phaseIncrement = 1.0 / window;
    reset();
}

void ShimmerShifter::reset() noexcept
{
    clearTails();
    highPass.reset();
    lowPass.reset();
    phase = 0.0;
}

void ShimmerShifter::clearTails() noexcept
{
    line.reset();
}

void ShimmerShifter::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept
{
    PhaseRotor fade;
    fade.start (twoPi * phase, twoPi * phaseIncrement);

    for (int i = 0; i < n; ++i)
    {
        const double p = phase;
        const auto fadeIn = (float) (0.5 - 0.5 * fade.cosine);
        fade.advance();
        const double q = p + 0.5 >= 1.0 ? p + 0.5 - 1.0 : p + 0.5;
        const double delayOld = (1.0 - q) * window;
        const double delayNew = (1.0 - p) * window;

        line.write (finiteOrZero (inLeft[i]), finiteOrZero (inRight[i]));

        // One set of interpolation weights serves both channels.
        const auto older = line.read (line.makeTap (delayOld)), newer = line.read (line.makeTap (delayNew));
        simd::storeSides (outLeft, outRight, i, older * simd::bothFloats (1.0f - fadeIn) + newer * simd::bothFloats (fadeIn));
        phase = advancePhase (phase, phaseIncrement, 1.0);
    }

    // The band limits in a pass of their own, where nothing else waits on their recursions.
    StereoChain<1> highPassLanes (highPass), lowPassLanes (lowPass);
    for (int i = 0; i < n; ++i)
        simd::storeSides (outLeft, outRight, i, lowPassLanes.step (highPassLanes.step (simd::loadSides (outLeft, outRight, i))));
    highPassLanes.save();
    lowPassLanes.save();
}

} // namespace suvel
