#include "engine/stages/ReverbStage.h"

#include "engine/dsp/FiniteSample.h"
#include "engine/dsp/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

namespace
{
    constexpr double lineBaseMs[ReverbStage::numLines] { 29.7, 37.1, 41.1, 43.7, 53.1, 59.3, 67.7, 73.9 };
    constexpr double diffuserBaseMs[ReverbStage::numDiffusers] { 4.7, 6.1, 8.3, 11.7 };
    constexpr double rightDiffuserStretch = 1.07;
    constexpr double typeLineScale[3] { 0.55, 0.85, 1.25 };
    constexpr float typeDiffuserGain[3] { 0.55f, 0.7f, 0.6f };
    constexpr float leftSign[ReverbStage::numLines] { 1, 1, 1, 1, -1, -1, -1, -1 };
    constexpr float rightSign[ReverbStage::numLines] { 1, -1, 1, -1, 1, -1, 1, -1 };
    constexpr float norm = 0.35355338f; // 1 / sqrt (8): keeps the Hadamard matrix orthogonal
    constexpr float shimmerLevel = 0.35f;

    int clampType (int type) noexcept { return std::clamp (type, 0, 2); }

    inline void butterfly (float& a, float& b) noexcept
    {
        const float sum = a + b;
        b = a - b;
        a = sum;
    }

    /** Unnormalised fast Walsh-Hadamard transform of eight values (butterflies at distances
        1, 2, 4); the 1 / sqrt (8) is applied on the write. */
    inline void hadamard (float* v) noexcept
    {
        butterfly (v[0], v[1]); butterfly (v[2], v[3]); butterfly (v[4], v[5]); butterfly (v[6], v[7]);
        butterfly (v[0], v[2]); butterfly (v[1], v[3]); butterfly (v[4], v[6]); butterfly (v[5], v[7]);
        butterfly (v[0], v[4]); butterfly (v[1], v[5]); butterfly (v[2], v[6]); butterfly (v[3], v[7]);
    }
}

int ReverbStage::lineLengthFor (int type, float size, double sampleRate, int line) noexcept
{
    const double sizeScale = 0.6 + 0.008 * (double) size;
    return (int) (sampleRate * 0.001 * lineBaseMs[line] * typeLineScale[clampType (type)] * sizeScale) | 1;
}

void ReverbStage::prepare (double sampleRate)
{
    rate = sampleRate;
    const int predelayCapacity = (int) (0.21 * rate) + 8;
    const int diffuserCapacity = (int) (0.02 * rate) + 8;
    const int lineCapacity = (int) (0.15 * rate) + 8;

    for (int c = 0; c < 2; ++c)
    {
        predelayLines[c].setSize (predelayCapacity);
        for (auto& d : diffusers[c])
            d.setSize (diffuserCapacity);
    }
    for (auto& line : lines)
        line.setSize (lineCapacity);

    moveLength = std::max (1, (int) std::lround (0.1 * rate));
    moveScale = 1.0f / (float) moveLength;

    // The diffusers' delays and the ducking times depend on the rate alone. A diffuser reads
    // before this sample's write, hence one sample less than its delay.
    for (int j = 0; j < numDiffusers; ++j)
    {
        diffuserTaps[0][j] = diffusers[0][j].makeTap (rate * 0.001 * diffuserBaseMs[j] - 1.0);
        diffuserTaps[1][j] = diffusers[1][j].makeTap (rate * 0.001 * diffuserBaseMs[j] * rightDiffuserStretch - 1.0);
    }

    ducking.prepare (rate);
    shimmer.prepare (rate);
    setup (Settings());
    reset();
}

void ReverbStage::reset() noexcept
{
    shimmer.reset();
    clearTails();
    ducking.reset();
    settingTaken = false;
}

void ReverbStage::clearTails() noexcept
{
    shimmer.clearTails();

    for (int c = 0; c < 2; ++c)
    {
        predelayLines[c].reset();
        for (auto& d : diffusers[c])
            d.reset();
    }
    lowCut.reset();
    for (int k = 0; k < numLines; ++k)
    {
        lines[k].reset();
        lineDamping[k] = 0.0f;
    }

    movePosition = moveLength; // nothing left to move
}

void ReverbStage::setup (const Settings& s) noexcept
{
    mix = s.mix;
    enabled = s.enabled;
    inputScale = s.enabled.end * (1.0f - s.bypassAmount);

    const int type = clampType (s.type);

    int wanted[numLines];
    bool moved = diffuserGain != typeDiffuserGain[type];
    for (int k = 0; k < numLines; ++k)
    {
        wanted[k] = lineLengthFor (type, s.size, rate, k);
        moved = moved || wanted[k] != lineLength[k];
    }

    // A new setting starts a move only once the previous one is over.
    if (! settingTaken || (moved && movePosition >= moveLength))
    {
        for (int k = 0; k < numLines; ++k)
        {
            previousLength[k] = settingTaken ? lineLength[k] : wanted[k];
            lineLength[k] = wanted[k];
        }
        previousDiffuserGain = settingTaken ? diffuserGain : typeDiffuserGain[type];
        diffuserGain = typeDiffuserGain[type];
        movePosition = settingTaken ? 0 : moveLength;
        settingTaken = true;
    }

    const auto gainFor = [this, &s] (int length) {
        return (float) std::min (0.9995, std::pow (10.0, -3.0 * length / rate / (double) s.decay));
    };
    for (int k = 0; k < numLines; ++k)
    {
        lineGain[k] = gainFor (lineLength[k]);
        previousGain[k] = movePosition < moveLength ? gainFor (previousLength[k]) : lineGain[k];
    }

    damping = (float) std::exp (-twoPi * std::min (0.45 * rate, (double) s.highCut) / rate);

    for (int c = 0; c < 2; ++c)
        predelayTaps[c] = predelayLines[c].makeTap (rate * 0.001 * (double) s.predelay);
    lowCut.design (biquadHighPass, rate, s.lowCut, butterworthQ, 0.0);

    shimmerGain = shimmerLevel * s.shimmer * 0.01f;
    ducking.setDepth (s.duck);
}

void ReverbStage::diffuse (int channel, float* y, const float* gains, int n) noexcept
{
    for (int j = 0; j < numDiffusers; ++j)
    {
        auto& line = diffusers[channel][j];
        const auto& tap = diffuserTaps[channel][j];

        // Each allpass reads its line before writing it, further back than a run of this length,
        // so a run's reads all come from before it.
        int done = 0;
        for (int runLimit = tap.age - 1; done < n && runLimit >= 1;)
        {
            const int count = std::min (n - done, runLimit);
            float* x = y + done;
            const float* g = gains + done;
            float read[maxSliceSize], written[maxSliceSize];
            line.readRun (tap, 0, read, count);
            for (int i = 0; i < count; ++i)
            {
                const float out = read[i] - g[i] * x[i];
                written[i] = x[i] + g[i] * out;
                x[i] = out;
            }
            line.write (written, count);
            done += count;
        }

        // Delays shorter than two samples, at very low rates only: one sample at a time.
        for (; done < n; ++done)
        {
            const float out = line.read (tap) - gains[done] * y[done];
            line.write (y[done] + gains[done] * out);
            y[done] = out;
        }
    }
}

template <bool moving>
void ReverbStage::runNetwork (const float* inLeft, const float* inRight, const float* moveWeight, float* outLeft,
                              float* outRight, int n) noexcept
{
    // Each line is read before it is written, at least as far back as the shortest line is long,
    // so the network goes in runs no longer than that: all reads first, then all writes.
    int runLimit = maxSliceSize;
    for (int k = 0; k < numLines; ++k)
        runLimit = std::min ({ runLimit, lineLength[k], moving ? previousLength[k] : runLimit });
    runLimit = std::max (1, runLimit);

    const float keep = damping, take = 1.0f - damping;

    for (int done = 0; done < n;)
    {
        const int count = std::min (n - done, runLimit);
        const float* w = moveWeight + done;
        float (*d)[maxSliceSize] = networkRead;
        float (*v)[maxSliceSize] = networkFeedback;

        for (int k = 0; k < numLines; ++k)
        {
            lines[k].readIntegerRun (lineLength[k] - 1, 0, d[k], count);
            if (moving)
            {
                // During a move each line is read at its old and its new length; both reads and
                // their gains are faded together, so the output and the feedback stay smooth.
                float from[maxSliceSize];
                lines[k].readIntegerRun (previousLength[k] - 1, 0, from, count);
                for (int i = 0; i < count; ++i)
                    d[k][i] = from[i] + (d[k][i] - from[i]) * w[i];
            }
        }

        // The eight damping filters in registers: their recursions run side by side.
        float damped[numLines];
        std::copy (lineDamping, lineDamping + numLines, damped);
        for (int i = 0; i < count; ++i)
        {
            for (int k = 0; k < numLines; ++k)
            {
                const float g = moving ? previousGain[k] + (lineGain[k] - previousGain[k]) * w[i] : lineGain[k];
                damped[k] = keep * damped[k] + take * d[k][i];
                v[k][i] = damped[k] * g;
            }
        }
        std::copy (damped, damped + numLines, lineDamping);

        // The outputs take the undamped reads.
        float* oL = outLeft + done;
        float* oR = outRight + done;
        for (int i = 0; i < count; ++i)
            oL[i] = oR[i] = 0.0f;
        for (int k = 0; k < numLines; ++k)
        {
            for (int i = 0; i < count; ++i)
            {
                oL[i] += leftSign[k] * d[k][i] * norm;
                oR[i] += rightSign[k] * d[k][i] * norm;
            }
        }

        for (int i = 0; i < count; ++i)
        {
            float column[numLines];
            for (int k = 0; k < numLines; ++k)
                column[k] = v[k][i];
            hadamard (column);
            for (int k = 0; k < numLines; ++k)
                v[k][i] = column[k];
        }

        const float* l = inLeft + done;
        const float* r = inRight + done;
        for (int k = 0; k < numLines; ++k)
        {
            for (int i = 0; i < count; ++i)
                v[k][i] = (v[k][i] + leftSign[k] * l[i] + rightSign[k] * r[i]) * norm;
            lines[k].write (v[k], count);
        }

        done += count;
    }
}

void ReverbStage::process (StereoSlice slice) noexcept
{
    const int n = std::min (slice.numSamples, maxSliceSize);
    float* left = slice.left;
    float* right = slice.right;
    shimmer.process (left, right, shimmerSignal[0], shimmerSignal[1], n); // from what enters the reverb

    // A non-finite sample would stay in the network for ever.
    float in[2][maxSliceSize];
    for (int i = 0; i < n; ++i)
    {
        in[0][i] = finiteOrZero ((left[i] + shimmerSignal[0][i] * shimmerGain) * inputScale);
        in[1][i] = finiteOrZero ((right[i] + shimmerSignal[1][i] * shimmerGain) * inputScale);
    }

    // A move runs until its fade is over; the rest of the slice takes the plain path.
    const int movingCount = std::clamp (moveLength - movePosition, 0, n);
    float moveWeight[maxSliceSize], gains[maxSliceSize];
    for (int i = 0; i < movingCount; ++i)
    {
        moveWeight[i] = (float) (movePosition + i) * moveScale;
        gains[i] = previousDiffuserGain + (diffuserGain - previousDiffuserGain) * moveWeight[i];
    }
    std::fill (gains + movingCount, gains + n, diffuserGain);

    // Predelay and low cut, then the diffusers, each channel on its own.
    for (int c = 0; c < 2; ++c)
        predelayLines[c].writeAndRead (in[c], predelayTaps[c], in[c], n);

    StereoChain<1> lowCutLanes (lowCut);
    for (int i = 0; i < n; ++i)
        simd::storeSides (in[0], in[1], i, lowCutLanes.step (simd::loadSides (in[0], in[1], i)));
    lowCutLanes.save();

    for (int c = 0; c < 2; ++c)
        diffuse (c, in[c], gains, n);

    float outLeft[maxSliceSize], outRight[maxSliceSize];
    runNetwork<true> (in[0], in[1], moveWeight, outLeft, outRight, movingCount);
    runNetwork<false> (in[0] + movingCount, in[1] + movingCount, moveWeight, outLeft + movingCount,
                       outRight + movingCount, n - movingCount);
    movePosition += movingCount;

    float duckGain[maxSliceSize];
    ducking.process (left, right, duckGain, n);

    for (int i = 0; i < n; ++i)
    {
        const float position = slicePosition (i, n);
        const float m = mix.at (position) * 0.01f;
        const float dry = 1.0f - enabled.at (position) * m;
        left[i] = dry * left[i] + m * outLeft[i] * duckGain[i];
        right[i] = dry * right[i] + m * outRight[i] * duckGain[i];
    }
}

} // namespace suvel
