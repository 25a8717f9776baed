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

    // The level follower gives no attenuation below -36 dBFS and the full amount from -12 dBFS.
    constexpr float duckFloor = 0.015848932f;   // -36 dBFS
    constexpr float duckCeiling = 0.25118864f;  // -12 dBFS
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
    shimmer.prepare (rate);
    setup (Settings());
    reset();
}

void ReverbStage::reset() noexcept
{
    shimmer.reset();
    clearTails();
    duckEnvelope = 0.0f;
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
    shimmer.setup();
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

    // Read before this sample's write, hence one sample less than the delay.
    for (int j = 0; j < numDiffusers; ++j)
    {
        diffuserTaps[0][j] = diffusers[0][j].makeTap (rate * 0.001 * diffuserBaseMs[j] - 1.0);
        diffuserTaps[1][j] = diffusers[1][j].makeTap (rate * 0.001 * diffuserBaseMs[j] * rightDiffuserStretch - 1.0);
    }

    for (int c = 0; c < 2; ++c)
        predelayTaps[c] = predelayLines[c].makeTap (rate * 0.001 * (double) s.predelay);
    lowCut.design (biquadHighPass, rate, s.lowCut, butterworthQ, 0.0);

    shimmerGain = shimmerLevel * s.shimmer * 0.01f;
    duckDb = s.duck;
    duckAttack = (float) std::exp (-1.0 / (rate * 0.005));
    duckRelease = (float) std::exp (-1.0 / (rate * 0.15));
    fullDuckGain = std::pow (10.0f, -duckDb * 0.05f);
    // 10^(-duck x 0.05 x (20 log10 e + 36) / 24) rewritten as one power of the envelope e.
    duckExponent = -duckDb / 24.0f;
    duckScale = std::pow (10.0f, -duckDb * 0.05f * 1.5f);
}

float ReverbStage::diffuse (int channel, float y, float gain) noexcept
{
    auto& pre = predelayLines[channel];
    pre.write (y);
    y = lowCut.process (channel, pre.read (predelayTaps[channel]));

    for (int j = 0; j < numDiffusers; ++j)
    {
        auto& line = diffusers[channel][j];
        const float d = line.read (diffuserTaps[channel][j]);
        const float out = d - gain * y;
        line.write (y + gain * out);
        y = out;
    }
    return y;
}

template <bool moving>
void ReverbStage::processSample (float& left, float& right, float shimmerLeft, float shimmerRight, float mixPercent,
                                 float enabledAmount) noexcept
{
    const float l = left, r = right;

    // A non-finite sample would stay in the network for ever.
    const float inLeft0 = finiteOrZero ((l + shimmerLeft * shimmerGain) * inputScale);
    const float inRight0 = finiteOrZero ((r + shimmerRight * shimmerGain) * inputScale);

    // During a move each line is read at its old and its new length; both reads, their gains
    // and the diffuser gain are faded together, so the output and the feedback stay smooth.
    const float w = moving ? (float) movePosition * moveScale : 1.0f;
    const float gain = moving ? previousDiffuserGain + (diffuserGain - previousDiffuserGain) * w : diffuserGain;

    const float inLeft = diffuse (0, inLeft0, gain);
    const float inRight = diffuse (1, inRight0, gain);

    float v[numLines];
    float outLeft = 0.0f, outRight = 0.0f;
    for (int k = 0; k < numLines; ++k)
    {
        float d = lines[k].readInteger (lineLength[k] - 1);
        float g = lineGain[k];
        if (moving)
        {
            const float from = lines[k].readInteger (previousLength[k] - 1);
            d = from + (d - from) * w;
            g = previousGain[k] + (g - previousGain[k]) * w;
        }
        lineDamping[k] = damping * lineDamping[k] + (1.0f - damping) * d;
        v[k] = lineDamping[k] * g;
        outLeft += leftSign[k] * d * norm;
        outRight += rightSign[k] * d * norm;
    }

    hadamard (v);

    for (int k = 0; k < numLines; ++k)
        lines[k].write ((v[k] + leftSign[k] * inLeft + rightSign[k] * inRight) * norm);

    if (moving)
        ++movePosition;

    const float level = std::max (std::abs (l), std::abs (r));
    if (std::isfinite (level))
    {
        const float coefficient = level > duckEnvelope ? duckAttack : duckRelease;
        duckEnvelope = coefficient * duckEnvelope + (1.0f - coefficient) * level;
    }

    float duckGain = 1.0f;
    if (duckDb != 0.0f && duckEnvelope > duckFloor)
    {
        if (duckEnvelope >= duckCeiling)
            duckGain = fullDuckGain;
        else
            duckGain = duckScale * std::pow (duckEnvelope, duckExponent);
    }

    const float m = mixPercent * 0.01f;
    const float dry = 1.0f - enabledAmount * m;
    left = dry * l + m * outLeft * duckGain;
    right = dry * r + m * outRight * duckGain;
}

void ReverbStage::process (StereoSlice slice) noexcept
{
    const int n = std::min (slice.numSamples, maxSliceSize);
    float* left = slice.left;
    float* right = slice.right;
    const float* shimmerLeft = shimmerSignal[0];
    const float* shimmerRight = shimmerSignal[1];
    shimmer.process (left, right, shimmerSignal[0], shimmerSignal[1], n); // from what enters the reverb

    int i = 0;

    // A move runs until its fade is over; the rest of the slice takes the plain path.
    for (; i < n && movePosition < moveLength; ++i)
    {
        const float position = slicePosition (i, n);
        processSample<true> (left[i], right[i], shimmerLeft[i], shimmerRight[i], mix.at (position), enabled.at (position));
    }

    for (; i < n; ++i)
    {
        const float position = slicePosition (i, n);
        processSample<false> (left[i], right[i], shimmerLeft[i], shimmerRight[i], mix.at (position), enabled.at (position));
    }
}

} // namespace suvel
