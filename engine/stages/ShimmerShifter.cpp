/*
 * Shifts the input up an octave with two delay taps whose delays fall from one window to zero,
 * half a cycle apart, crossfaded so that each tap is silent when its delay jumps back. prepare
 * sizes the lines, then setup derives the 80 ms window and phase step from the rate and designs
 * the band filters, then reset clears lines, filters and phase. process writes both lines and
 * reads the crossfade sample by sample, then filters its own output in a second pass.
 */
#include "engine/stages/ShimmerShifter.h"

#include "engine/dsp/FiniteSample.h"
#include "engine/dsp/MathConstants.h"
#include "engine/dsp/PhaseRotor.h"
#include "engine/dsp/StereoLanes.h"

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
    // 100 ms plus 8 samples holds the 80 ms longest delay with margin.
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
    // At 48 kHz the window is 3840 samples, so each delay drops by one sample per sample and the
    // read moves twice as fast as the write: an octave up.
    phaseIncrement = 1.0 / window;
}

namespace
{
    /** read (tapOld) x (1 - fadeIn) + read (tapNew) x fadeIn on two lines written in step, both
        channels at once. */
    StereoFloat readCrossfade (const DelayLine (&lines)[2], const DelayLine::Tap& tapOld, const DelayLine::Tap& tapNew,
                               float fadeIn) noexcept
    {
        StereoFloat reads[2];
        const DelayLine::Tap* taps[2] { &tapOld, &tapNew };

        for (int k = 0; k < 2; ++k)
        {
            const auto& tap = *taps[k];
#if SUVEL_SSE2
            const float* left = lines[0].tapSlots (tap);
            const float* right = lines[1].tapSlots (tap);
            // A null from either line sends this tap to the scalar read below.
            if (left != nullptr && right != nullptr)
            {
                // Pairs (left, right) of each interpolation point, summed in read (tap)'s order.
                const __m128 a = _mm_loadu_ps (left), b = _mm_loadu_ps (right);
                // unpacklo gives left0 right0 left1 right1 and unpackhi the same for points 2 and
                // 3; movehl brings each second pair down for the conversion to double.
                const __m128 low = _mm_unpacklo_ps (a, b), high = _mm_unpackhi_ps (a, b);
                const double* w = tap.weights;
                const __m128d y = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (w[0]), _mm_cvtps_pd (low)),
                                                                      _mm_mul_pd (_mm_set1_pd (w[1]), _mm_cvtps_pd (_mm_movehl_ps (low, low)))),
                                                          _mm_mul_pd (_mm_set1_pd (w[2]), _mm_cvtps_pd (high))),
                                              _mm_mul_pd (_mm_set1_pd (w[3]), _mm_cvtps_pd (_mm_movehl_ps (high, high))));
                reads[k] = { _mm_cvtpd_ps (y) };
                continue;
            }
#endif
            reads[k] = StereoFloat::of (lines[0].read (tap), lines[1].read (tap));
        }

        return reads[0] * StereoFloat::all (1.0f - fadeIn) + reads[1] * StereoFloat::all (fadeIn);
    }
}

void ShimmerShifter::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept
{
    PhaseRotor fade;
    fade.start (twoPi * phase, twoPi * phaseIncrement);

    for (int i = 0; i < n; ++i)
    {
        const double p = phase;
        // 0 at p = 0, where delayNew jumps back to a full window, and 1 at p = 0.5, where q wraps
        // to 0 and the old tap jumps.
        const auto fadeIn = (float) (0.5 - 0.5 * fade.cosine);
        fade.advance();
        const double q = p + 0.5 >= 1.0 ? p + 0.5 - 1.0 : p + 0.5;
        const double delayOld = (1.0 - q) * window;
        const double delayNew = (1.0 - p) * window;

        // Non-finite input is written as zero, so it never reaches the lines.
        lines[0].write (finiteOrZero (inLeft[i]));
        lines[1].write (finiteOrZero (inRight[i]));

        // Both lines are written in step, so one set of interpolation weights serves both.
        readCrossfade (lines, lines[0].makeTap (delayOld), lines[0].makeTap (delayNew), fadeIn).store (outLeft, outRight, i);
        phase = advancePhase (phase, phaseIncrement, 1.0);
    }

    // The band limits in a pass of their own, where nothing else waits on their recursions.
    StereoBiquadLanes highPassLanes (highPass), lowPassLanes (lowPass);
    // Each output sample goes through the 250 Hz high-pass, then the 8 kHz low-pass, in place.
    for (int i = 0; i < n; ++i)
        lowPassLanes.process (highPassLanes.process (StereoFloat::load (outLeft, outRight, i))).store (outLeft, outRight, i);
    highPassLanes.save();
    lowPassLanes.save();
}

} // namespace suvel
