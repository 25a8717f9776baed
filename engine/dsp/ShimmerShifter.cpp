#include "engine/dsp/ShimmerShifter.h"

#include "engine/dsp/FiniteSample.h"
#include "engine/dsp/MathConstants.h"
#include "engine/dsp/PhaseRotor.h"
#include "engine/dsp/StereoBiquad.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

namespace
{
    constexpr double windowSeconds = 0.08; // 12.5 Hz ramp
    constexpr int maxRun = 256;             // samples written ahead of their reads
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

    // On a full line a run of samples is written ahead of its reads, each read taken as the line
    // stood at its sample, while the deepest read of the run's first sample is not yet overwritten.
    const int runLimit = std::min (maxRun, line.getSize() - 8 - (int) std::ceil (window));

    for (int done = 0; done < n;)
    {
        const int count = line.isFull() && runLimit >= 1 ? std::min (n - done, runLimit) : 1;
        double phases[maxRun];
        float fadeIns[maxRun];
        StereoFrame frames[maxRun], overwritten[maxRun];

        // The ramp and the fade go on sample by sample; the rest of the run waits on neither.
        for (int i = 0; i < count; ++i)
        {
            phases[i] = phase;
            fadeIns[i] = (float) (0.5 - 0.5 * fade.cosine);
            fade.advance();
            phase = advancePhase (phase, phaseIncrement, 1.0);
            frames[i] = { finiteOrZero (inLeft[done + i]), finiteOrZero (inRight[done + i]) };
        }

        const bool ahead = line.isFull();
        if (ahead)
            line.writeKeeping (frames, count, overwritten);
        else
            line.write (frames[0]); // still filling: one sample at a time

        for (int i = 0; i < count; ++i)
        {
            const double p = phases[i];
            const double q = p + 0.5 >= 1.0 ? p + 0.5 - 1.0 : p + 0.5;
            const double delayOld = (1.0 - q) * window, delayNew = (1.0 - p) * window;

            // One set of interpolation weights serves both channels.
            simd::FloatPair older, newer;
            if (ahead)
            {
                line.readBackPair (delayOld, delayNew, count - 1 - i, overwritten, count, older, newer);
            }
            else
            {
                DelayLine::Tap olderTap, newerTap;
                DelayLine::makeTaps (delayOld, delayNew, line.getSize(), olderTap, newerTap);
                older = line.read (olderTap);
                newer = line.read (newerTap);
            }

            simd::storeSides (outLeft, outRight, done + i, older * simd::bothFloats (1.0f - fadeIns[i]) + newer * simd::bothFloats (fadeIns[i]));
        }

        done += count;
    }

    // The band limits in a pass of their own, where nothing else waits on their recursions.
    StereoChain<1> highPassLanes (highPass), lowPassLanes (lowPass);
    for (int i = 0; i < n; ++i)
        simd::storeSides (outLeft, outRight, i, lowPassLanes.step (highPassLanes.step (simd::loadSides (outLeft, outRight, i))));
    highPassLanes.save();
    lowPassLanes.save();
}

} // namespace suvel
