#include "engine/dsp/StreamingResampler.h"

#include "engine/dsp/KaiserSinc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace suvel
{
namespace
{
// The response of SincResampler, with a shorter window: in units of the lower rate, pass band to
// 0.4535 (20 kHz at 44.1 kHz) within 0.1 dB, at least 90 dB down from 0.5 on.
constexpr double streamingCutoff = 0.4768;
constexpr int streamingZeroCrossings = 64;
constexpr double streamingKaiserBeta = 9.0;
constexpr int streamingInterpolatedPhases = 1024; // for rates whose ratio has more phases than this

double streamingKernel (double t) noexcept
{
    return kaiserSinc (t, streamingCutoff, streamingZeroCrossings, streamingKaiserBeta);
}

double halfWidthIn (double inputRate, double outputRate) noexcept
{
    return streamingZeroCrossings * inputRate / std::min (inputRate, outputRate);
}
} // namespace

double StreamingResampler::minimumDelay (double inputRate, double outputRate) noexcept
{
    return std::ceil (halfWidthIn (inputRate, outputRate)) + 2.0;
}

void StreamingResampler::prepare (double inputRate, double outputRate, double delay, int maxInputBlock)
{
    const double scale = std::min (inputRate, outputRate) / inputRate; // kernel units per input sample
    halfTaps = (int) std::ceil (halfWidthIn (inputRate, outputRate));
    taps = 2 * halfTaps + 2;
    delay = std::max (delay, minimumDelay (inputRate, outputRate));

    // Whole rates in a ratio of few phases have exact rows; others interpolate between rows.
    phases = streamingInterpolatedPhases;
    const auto in = std::llround (inputRate), out = std::llround (outputRate);
    if ((double) in == inputRate && (double) out == outputRate && in > 0 && out > 0)
        if (const auto p = out / std::gcd (in, out); p <= streamingInterpolatedPhases)
            phases = (int) p;

    bank.assign ((size_t) (phases + 1) * (size_t) taps, 0.0f);

    for (int p = 0; p <= phases; ++p)
        for (int j = 0; j < taps; ++j)
        {
            // Tap j is input sample whole - halfTaps + j; the output sits at whole + p / phases.
            const double distance = (double) (j - halfTaps) - (double) p / phases;
            bank[(size_t) p * (size_t) taps + (size_t) j] = (float) (streamingKernel (distance * scale) * scale);
        }

    const double step = inputRate / outputRate;
    stepWhole = (int64_t) std::floor (step);
    stepFraction = step - (double) stepWhole;
    initialWhole = (int64_t) std::floor (-delay);
    initialFraction = -delay - (double) initialWhole;

    maxInput = std::max (1, maxInputBlock);
    maxOutputBlock = (int) std::ceil (maxInput / step) + 2;
    // Before the first input the buffer holds the silence the first outputs reach back to.
    silentStart = std::min<int64_t> (-taps, initialWhole - halfTaps);
    buffer.assign ((size_t) (-silentStart + taps + maxInput + 2), 0.0f);
    reset();
}

void StreamingResampler::reset() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    received = 0;
    whole = initialWhole;
    fraction = initialFraction;
    // Samples before the first input are silence: the buffer starts with taps of them.
    bufferStart = silentStart;
    buffered = (int) -silentStart;
}

void StreamingResampler::copyFrom (const StreamingResampler& other) noexcept
{
    if (other.buffer.size() != buffer.size())
        return;

    std::copy (other.buffer.begin(), other.buffer.end(), buffer.begin());
    received = other.received;
    bufferStart = other.bufferStart;
    buffered = other.buffered;
    whole = other.whole;
    fraction = other.fraction;
}

int StreamingResampler::process (const float* input, int n, float* output, int maxOutputs) noexcept
{
    if (bank.empty())
        return 0;

    n = std::clamp (n, 0, std::min (maxInput, (int) buffer.size() - buffered));
    std::copy_n (input, n, buffer.data() + buffered);
    buffered += n;
    received += n;

    int made = 0;

    // Output at whole + fraction needs inputs whole - halfTaps .. whole + halfTaps + 1.
    while (made < maxOutputs && whole + halfTaps + 2 <= received)
    {
        const double position = fraction * phases;
        const int row = std::min ((int) position, phases - 1);
        const float t = (float) (position - row);
        const float* a = bank.data() + (size_t) row * (size_t) taps;
        const float* b = a + taps;
        const float* x = buffer.data() + (whole - halfTaps - bufferStart);

        float sumA = 0.0f, sumB = 0.0f;
        for (int j = 0; j < taps; ++j)
        {
            sumA += a[j] * x[j];
            sumB += b[j] * x[j];
        }

        output[made++] = t == 0.0f ? sumA : sumA + (sumB - sumA) * t;

        whole += stepWhole;
        fraction += stepFraction;
        if (fraction >= 1.0)
        {
            fraction -= 1.0;
            ++whole;
        }
    }

    // Keep what the next output reaches back to.
    const int64_t firstNeeded = std::max (bufferStart, whole - halfTaps);
    const int drop = (int) std::min<int64_t> (firstNeeded - bufferStart, buffered);
    if (drop > 0)
    {
        std::memmove (buffer.data(), buffer.data() + drop, (size_t) (buffered - drop) * sizeof (float));
        buffered -= drop;
        bufferStart += drop;
    }

    return made;
}

} // namespace suvel
