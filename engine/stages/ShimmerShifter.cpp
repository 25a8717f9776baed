#include "engine/stages/ShimmerShifter.h"

#include "engine/dsp/FiniteSample.h"
#include "engine/dsp/MathConstants.h"
#include "engine/dsp/PhaseRotor.h"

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
    for (auto& line : lines)
        line.setSize ((int) (0.1 * rate) + 8);
    setup();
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
    for (auto& line : lines)
        line.reset();
}

void ShimmerShifter::setup() noexcept
{
    highPass.design (biquadHighPass, rate, 250.0, butterworthQ, 0.0);
    lowPass.design (biquadLowPass, rate, 8000.0, butterworthQ, 0.0);
    window = windowSeconds * rate;
    phaseIncrement = 1.0 / window;
}

void ShimmerShifter::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept
{
    const float* in[2] = { inLeft, inRight };
    float* out[2] = { outLeft, outRight };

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

        for (int c = 0; c < 2; ++c)
        {
            const float x = in[c][i];
            lines[c].write (finiteOrZero (x));
        }

        // Both lines are written in step, so one set of interpolation weights serves both.
        const auto tapOld = lines[0].makeTap (delayOld);
        const auto tapNew = lines[0].makeTap (delayNew);
        for (int c = 0; c < 2; ++c)
        {
            const float s = lines[c].read (tapOld) * (1.0f - fadeIn) + lines[c].read (tapNew) * fadeIn;
            out[c][i] = lowPass.process (c, highPass.process (c, s));
        }

        phase = advancePhase (phase, phaseIncrement, 1.0);
    }
}

} // namespace suvel
