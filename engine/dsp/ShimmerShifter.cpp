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
        double delaysOld[maxRun], delaysNew[maxRun];
        float fadeIns[maxRun];
        StereoFrame frames[maxRun], overwritten[maxRun];

        // The ramp and the fade go on sample by sample; the rest of the run waits on neither.
        for (int i = 0; i < count; ++i)
        {
            const double p = phase;
            const double q = p + 0.5 >= 1.0 ? p + 0.5 - 1.0 : p + 0.5;
            delaysOld[i] = (1.0 - q) * window;
            delaysNew[i] = (1.0 - p) * window;
            fadeIns[i] = (float) (0.5 - 0.5 * fade.cosine);
            fade.advance();
            phase = advancePhase (phase, phaseIncrement, 1.0);
            frames[i] = { finiteOrZero (inLeft[done + i]), finiteOrZero (inRight[done + i]) };
        }

        // One set of interpolation weights serves both channels.
        StereoFrame older[maxRun], newer[maxRun];
        if (line.isFull())
        {
            line.writeKeeping (frames, count, overwritten);
            line.readBackPairRun (delaysOld, delaysNew, count - 1, overwritten, count, older, newer);
        }
        else
        {
            line.write (frames[0]); // still filling: one sample at a time
            DelayLine::Tap olderTap, newerTap;
            DelayLine::makeTaps (delaysOld[0], delaysNew[0], line.getSize(), olderTap, newerTap);
            const auto olderPair = line.read (olderTap), newerPair = line.read (newerTap);
            older[0] = { simd::left (olderPair), simd::right (olderPair) };
            newer[0] = { simd::left (newerPair), simd::right (newerPair) };
        }

        for (int i = 0; i < count; ++i)
        {
            const float fadeOut = 1.0f - fadeIns[i];
            outLeft[done + i] = older[i].left * fadeOut + newer[i].left * fadeIns[i];
            outRight[done + i] = older[i].right * fadeOut + newer[i].right * fadeIns[i];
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
