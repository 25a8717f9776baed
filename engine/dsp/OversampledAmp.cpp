#include "engine/dsp/OversampledAmp.h"

#include "engine/dsp/Simd.h"
#include "engine/dsp/SimdAvx2.h"
#include "engine/dsp/SimdAvx512.h"
#include "engine/dsp/VectorMaths.h"
#include "engine/dsp/VectorPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace suvel
{

namespace
{
    enum AmpFilterSlot { inputHighPass, driveLowPass, couplingHighPass, outputLowPass, outputHighPass };
}

OversampledAmp::OversampledAmp()
{
    // The rest values are taken from the same library calls as the running signal: a compile-time
    // tanh may round differently, and silence must give exactly zero.
    volatile double restInput[2] = { bias[0], bias[1] };
    volatile float secondStageInput = -0.06f;

    for (int v = 0; v < 2; ++v)
        biasOffset[v] = (float) std::tanh (restInput[v]);

    // The second stage's rest value comes from the same tanh as its running signal, on either unit.
    float rest = secondStageInput;
    VectorMaths::tanh (&rest, 1);
    secondStageOffset[0] = secondStageOffset[1] = secondStageOffset[2] = rest;

   #if SUVEL_AVX2
    if (wideVectorsAvailable())
    {
        rest = secondStageInput;
        simd::avx2::tanh (&rest, 1);
        secondStageOffset[1] = secondStageOffset[2] = rest;
    }
   #endif

   #if SUVEL_AVX512
    if (widestVectorsAvailable())
    {
        rest = secondStageInput;
        simd::avx512::tanh (&rest, 1);
        secondStageOffset[2] = rest;
    }
   #endif
}

OversampledAmp::~OversampledAmp() = default;

double OversampledAmp::tanhAntiderivative (double u) noexcept
{
    // Through the same routine as the running signal, so the differences see one rounding.
    double f = 0.0;
    VectorMaths::logCosh (&u, &f, 1);
    return f;
}

void OversampledAmp::prepare (int index, double baseSampleRate)
{
    ratio = 1 << index;
    oversampledRate = baseSampleRate * ratio;
    oversampler.prepare (2, index, maxSliceSize);
    // The shaper's antiderivative form delays by half a sample at the oversampled rate.
    latency = 0.5 / ratio + (double) oversampler.getLatency();

    for (auto& channel : upsampled)
        channel.assign ((size_t) (maxSliceSize * ratio), 0.0f);

    sagAttack = (float) std::exp (-1.0 / (oversampledRate * 0.02));
    sagRelease = (float) std::exp (-1.0 / (oversampledRate * 0.15));

    designFixedFilters();

    for (auto& tone : toneStacks)
        tone.prepare (oversampledRate);
}

void OversampledAmp::setAlignment (int capacity, double delaySamples)
{
    historyLength = std::max (capacity, (int) std::ceil (delaySamples) + 4);

    for (auto& h : history)
        h.assign ((size_t) (historyLength + maxSliceSize), 0.0f);

    // A fixed third-order Lagrange read of the sample delaySamples older than the newest one.
    const double p = -delaySamples;
    const double base = std::floor (p);
    const double t = p - base;
    const double tp1 = t + 1.0, tm1 = t - 1.0, tm2 = t - 2.0;
    alignmentOffset = historyLength + (int) base;
    alignmentWeights[0] = -t * tm1 * tm2 * (1.0 / 6.0);
    alignmentWeights[1] = tp1 * tm1 * tm2 * 0.5;
    alignmentWeights[2] = tp1 * t * tm2 * 0.5;
    alignmentWeights[3] = tp1 * t * tm1 * (1.0 / 6.0);
    alignmentInteger = t == 0.0;
}

void OversampledAmp::align (int n, int numChannels) noexcept
{
    if (historyLength == 0) // no alignment set up yet
        return;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* h = history[ch].data();
        std::copy (baseRateOutput[ch], baseRateOutput[ch] + n, h + historyLength);
        float* out = aligned[ch];

        if (alignmentInteger)
        {
            std::copy (h + alignmentOffset, h + alignmentOffset + n, out);
        }
        else
        {
            const double w0 = alignmentWeights[0], w1 = alignmentWeights[1];
            const double w2 = alignmentWeights[2], w3 = alignmentWeights[3];

            for (int i = 0; i < n; ++i)
            {
                const float* x = h + alignmentOffset + i;
                out[i] = (float) (w0 * x[-1] + w1 * x[0] - w2 * x[1] + w3 * x[2]);
            }
        }

        std::copy (h + n, h + n + historyLength, h);
    }
}

void OversampledAmp::reset() noexcept
{
    oversampler.reset();

    for (auto& chain : filters)
        for (auto& filter : chain)
            filter.reset();

    for (auto& tone : toneStacks)
        tone.reset();

    for (int v = 0; v < 2; ++v)
    {
        sag[v] = 0.0f;

        for (int ch = 0; ch < 2; ++ch)
        {
            shaperInput[v][ch] = bias[v];
            shaperIntegral[v][ch] = tanhAntiderivative (bias[v]);
        }
    }

    // Before anything is written the history reads as silence.
    for (auto& h : history)
        std::fill (h.begin(), h.end(), 0.0f);
}

void OversampledAmp::copyLeftToRight() noexcept
{
    oversampler.copyChannel (0, 1);

    for (auto& chain : filters)
        for (auto& filter : chain)
            filter.state[1] = filter.state[0];

    for (auto& tone : toneStacks)
        tone.copyLeftToRight();

    for (int v = 0; v < 2; ++v)
    {
        shaperInput[v][1] = shaperInput[v][0];
        shaperIntegral[v][1] = shaperIntegral[v][0];
    }

    std::copy_n (history[0].begin(), historyLength, history[1].begin());
}

bool OversampledAmp::channelsMatch() const noexcept
{
    const auto same = [] (const auto& a, const auto& b) { return std::memcmp (&a, &b, sizeof a) == 0; };

    for (const auto& chain : filters)
        for (const auto& filter : chain)
            if (! same (filter.state[0], filter.state[1]))
                return false;

    for (const auto& tone : toneStacks)
        if (! tone.channelsMatch())
            return false;

    for (int v = 0; v < 2; ++v)
        if (! same (shaperInput[v][0], shaperInput[v][1]) || ! same (shaperIntegral[v][0], shaperIntegral[v][1]))
            return false;

    return oversampler.channelsMatch (0, 1)
        && std::memcmp (history[0].data(), history[1].data(), (size_t) historyLength * sizeof (float)) == 0;
}

void OversampledAmp::designFixedFilters() noexcept
{
    const double rate = oversampledRate;
    Biquad design;

    designBiquad (design, biquadHighPass, rate, 45.0, butterworthQ, 0.0);
    filters[clean][inputHighPass].setCoefficients (design);
    designBiquad (design, biquadHighPass, rate, 85.0, butterworthQ, 0.0);
    filters[drive][inputHighPass].setCoefficients (design);
    designBiquad (design, biquadLowPass, rate, 7000.0, butterworthQ, 0.0);
    filters[drive][driveLowPass].setCoefficients (design);

    // The power-stage filters are the same for both voicings.
    designBiquad (design, biquadHighPass, rate, 10.0, butterworthQ, 0.0);
    setBothVoicings (couplingHighPass, design);
    setBothVoicings (outputHighPass, design);
    designBiquad (design, biquadLowPass, rate, 18000.0, butterworthQ, 0.0);
    setBothVoicings (outputLowPass, design);
}

void OversampledAmp::setBothVoicings (int slot, const Biquad& design) noexcept
{
    filters[clean][slot].setCoefficients (design);
    filters[drive][slot].setCoefficients (design);
}

void OversampledAmp::designToneFilters (const SliceSettings& s) noexcept
{
    for (auto& tone : toneStacks)
        tone.setControls ({ s.bassDb, s.middleDb, s.trebleDb, s.presenceDb });
}

template <int numFilters>
void OversampledAmp::runFilters (StereoBiquad* const (&chain)[numFilters], float* interleaved, int count) const noexcept
{
   #if SUVEL_AVX2
    if (wide)
    {
        simd::avx2::runBiquads (chain, numFilters, interleaved, count);
        return;
    }
   #endif

    // Each filter hands its double on to the next, as on the wide unit (SimdAvx2.h).
    runChainInDoubles (chain, interleaved, count);
}

void OversampledAmp::logCosh (const double* u, double* out, int count) const noexcept
{
   #if SUVEL_AVX512
    if (widest)
    {
        simd::avx512::logCosh (u, out, count);
        return;
    }
   #endif

   #if SUVEL_AVX2
    if (wide)
    {
        simd::avx2::logCosh (u, out, count);
        return;
    }
   #endif

    VectorMaths::logCosh (u, out, count);
}

void OversampledAmp::tanhInPlace (float* io, int count, bool mono) const noexcept
{
   #if SUVEL_AVX512
    if (widest)
    {
        if (mono)
            simd::avx512::tanhOfFirstInPairs (io, count);
        else
            simd::avx512::tanh (io, 2 * count);

        return;
    }
   #endif

   #if SUVEL_AVX2
    if (wide)
    {
        if (mono)
            simd::avx2::tanhOfFirstInPairs (io, count);
        else
            simd::avx2::tanh (io, 2 * count);

        return;
    }
   #endif

    if (mono)
        VectorMaths::tanhOfFirstInPairs (io, count);
    else
        VectorMaths::tanh (io, 2 * count);
}

void OversampledAmp::runTwoFilters (StereoBiquad& first, float* firstIo, int firstCount,
                                    StereoBiquad& second, float* secondIo, int secondCount, bool mono) const noexcept
{
    const int together = firstIo != nullptr && secondIo != nullptr ? std::min (firstCount, secondCount) : 0;

    if (together > 0)
    {
       #if SUVEL_AVX2
        if (wide)
            simd::avx2::runBiquadsSideBySide (first, firstIo, second, secondIo, together);
        else
       #endif
        if (mono)
        {
            StereoBiquad* const firstChain[] = { &first };
            StereoBiquad* const secondChain[] = { &second };
            runMonoChainsSideBySide (firstChain, firstIo, secondChain, secondIo, together);
        }
        else
        {
            runSideBySide (first, firstIo, second, secondIo, together);
        }
    }

    if (firstIo != nullptr && firstCount > together)
    {
        StereoBiquad* const chain[] = { &first };
        runFilters (chain, firstIo + 2 * together, firstCount - together);
    }

    if (secondIo != nullptr && secondCount > together)
    {
        StereoBiquad* const chain[] = { &second };
        runFilters (chain, secondIo + 2 * together, secondCount - together);
    }
}

void OversampledAmp::startChunk (ChunkWork& w, int first, int m, int total, const float* left, const float* right, const SliceSettings& s) const noexcept
{
    const float count = (float) total;
    const float voicingStep = s.voicingEnd - s.voicingStart;
    w.first = first;
    w.size = m;

    for (int j = 0; j < m; ++j)
        w.position[j] = (float) (first + j + 1) / count; // the ramps' progress, shared by all of them

    for (int j = 0; j < m; ++j)
        w.weight[j] = s.voicingStart + voicingStep * w.position[j];

    // Clean is skipped where the weight is exactly 1 and Drive where it is exactly 0. The ramp
    // is monotonic, so each voicing runs on one contiguous stretch of the chunk: from its first
    // sample that is not skipped to its last.
    const float skippedAt[2] = { 1.0f, 0.0f };

    for (int v = 0; v < 2; ++v)
    {
        int begin = 0, end = m;

        while (begin < m && w.weight[begin] == skippedAt[v])
            ++begin;

        while (end > begin && w.weight[end - 1] == skippedAt[v])
            --end;

        if (begin == end)
            begin = end = m;

        w.begin[v] = begin;
        w.end[v] = end;
        float* voiced = w.voiced[v];
        std::fill (voiced, voiced + 2 * begin, 0.0f);
        std::fill (voiced + 2 * end, voiced + 2 * m, 0.0f);
        const float* l = left + first;
        const float* r = right + first;

        for (int j = begin; j < end; ++j)
        {
            voiced[2 * j] = l[j];
            voiced[2 * j + 1] = r[j];
        }
    }
}

void OversampledAmp::mixChunk (const ChunkWork& w, float* left, float* right, bool mono) noexcept
{
    if (! w.runs (clean))
    {
        // Every weight is 1 and Clean's samples are zeros: the mix below gives 0 + d.
        for (int j = 0; j < w.size; ++j)
            left[w.first + j] = w.voiced[drive][2 * j] + 0.0f;

        if (! mono)
            for (int j = 0; j < w.size; ++j)
                right[w.first + j] = w.voiced[drive][2 * j + 1] + 0.0f;

        return;
    }

    for (int j = 0; j < w.size; ++j)
    {
        const float* c = w.voiced[clean] + 2 * j;
        const float* d = w.voiced[drive] + 2 * j;
        left[w.first + j] = c[0] + (d[0] - c[0]) * w.weight[j];
    }

    if (! mono)
    {
        for (int j = 0; j < w.size; ++j)
        {
            const float* c = w.voiced[clean] + 2 * j;
            const float* d = w.voiced[drive] + 2 * j;
            right[w.first + j] = c[1] + (d[1] - c[1]) * w.weight[j];
        }
    }
}

void OversampledAmp::process (const float* inLeft, const float* inRight, int n, const SliceSettings& s, bool mono) noexcept
{
    voicingRan[clean] = voicingRan[drive] = false;
    wide = wideVectorsInUse();
    widest = wide && widestVectorsAvailable();

    if (n < 1 || upsampled[0].empty())
        return;

    n = std::min (n, maxSliceSize);
    const int numChannels = mono ? 1 : 2;
    const float* inputs[2] = { inLeft, inRight };

    for (int ch = 0; ch < numChannels; ++ch)
        oversampler.upsample (ch, inputs[ch], upsampled[ch].data(), n);

    const int total = n * ratio;
    float* left = upsampled[0].data();
    float* right = upsampled[mono ? 0 : 1].data();

    designToneFilters (s);

    // Drive's input high-pass and its low-pass after the shaper are single recursions, each bound
    // by its own latency: the high-pass of one chunk runs beside the low-pass of the chunk before,
    // whose Drive voicing and mix finish one step late. Every filter still sees its samples in order.
    ChunkWork* previous = nullptr;
    auto& driveInputFilter = filters[drive][inputHighPass];
    auto& driveLowPassFilter = filters[drive][driveLowPass];

    for (int first = 0, index = 0; first < total; first += chunk, ++index)
    {
        auto& now = work[index & 1];
        startChunk (now, first, std::min (chunk, total - first), total, left, right, s);

        if (now.runs (clean))
        {
            StereoBiquad* const input[] = { &filters[clean][inputHighPass] };
            runFilters (input, now.io (clean), now.count (clean));
            shapeVoicing (clean, now.io (clean), now.position + now.begin[clean], now.count (clean), s, mono);
            finishVoicing (clean, now.io (clean), now.position + now.begin[clean], now.count (clean), s, mono);
            voicingRan[clean] = true;
        }

        const bool previousDrive = previous != nullptr && previous->runs (drive);
        runTwoFilters (driveInputFilter, now.runs (drive) ? now.io (drive) : nullptr, now.count (drive),
                       driveLowPassFilter, previousDrive ? previous->io (drive) : nullptr, previousDrive ? previous->count (drive) : 0, mono);

        if (now.runs (drive))
        {
            shapeVoicing (drive, now.io (drive), now.position + now.begin[drive], now.count (drive), s, mono);
            voicingRan[drive] = true;
        }

        if (previous != nullptr)
        {
            if (previousDrive)
                finishVoicing (drive, previous->io (drive), previous->position + previous->begin[drive], previous->count (drive), s, mono);

            mixChunk (*previous, left, right, mono);
        }

        previous = &now;
    }

    if (previous != nullptr)
    {
        if (previous->runs (drive))
        {
            StereoBiquad* const lowPass[] = { &driveLowPassFilter };
            runFilters (lowPass, previous->io (drive), previous->count (drive));
            finishVoicing (drive, previous->io (drive), previous->position + previous->begin[drive], previous->count (drive), s, mono);
        }

        mixChunk (*previous, left, right, mono);
    }

    for (int ch = 0; ch < numChannels; ++ch)
        oversampler.downsample (ch, upsampled[ch].data(), baseRateOutput[ch], n);

    align (n, numChannels);
}

void OversampledAmp::shapeChannel (int v, int ch, const double* u, const double* integral, int stride, float* io, int count) noexcept
{
    double u0 = shaperInput[v][ch], f0 = shaperIntegral[v][ch];

    for (int j = 0; j < count; ++j)
    {
        const double u1 = u[stride * j], f1 = integral[stride * j];
        const double shaped = std::abs (u1 - u0) > 1.0e-5 ? (f1 - f0) / (u1 - u0) : std::tanh ((u1 + u0) * 0.5);
        io[2 * j] = (float) shaped - biasOffset[v];
        u0 = u1;
        f0 = f1;
    }

    shaperInput[v][ch] = u0;
    shaperIntegral[v][ch] = f0;
}

void OversampledAmp::shapeVoicing (int v, float* io, const float* position, int count, const SliceSettings& s, bool mono) noexcept
{
    // The shaper: first-order antiderivative antialiasing of tanh around the voicing's bias, in
    // double precision. The antiderivatives are independent of each other, the differences are not.
    // The first `lanes` values hold each channel's previous input and antiderivative.
    double u[2 * (chunk + 1)], integral[2 * (chunk + 1)];
    const float driveStep = s.driveEnd[v] - s.driveStart[v];
    const int lanes = mono ? 1 : 2;

    for (int ch = 0; ch < lanes; ++ch)
    {
        u[ch] = shaperInput[v][ch];
        integral[ch] = shaperIntegral[v][ch];
    }

    double* const uNow = u + lanes;
    double* const integralNow = integral + lanes;

    for (int j = 0; j < count; ++j)
    {
        const float driveGain = s.driveStart[v] + driveStep * position[j];

        for (int ch = 0; ch < lanes; ++ch)
            uNow[lanes * j + ch] = (double) (io[2 * j + ch] * driveGain) + bias[v];
    }

    logCosh (uNow, integralNow, lanes * count);

   #if SUVEL_AVX2
    if (wide)
    {
        simd::avx2::antialiasedTanh (uNow, integralNow, lanes, lanes * count, biasOffset[v], io, mono ? 2 : 1);

        for (int ch = 0; ch < lanes; ++ch)
        {
            shaperInput[v][ch] = u[lanes * count + ch];
            shaperIntegral[v][ch] = integral[lanes * count + ch];
        }
    }
    else
   #endif
    {
        for (int ch = 0; ch < lanes; ++ch)
            shapeChannel (v, ch, uNow + ch, integralNow + ch, lanes, io + ch, count);

        if (mono)
            for (int j = 0; j < count; ++j)
                io[2 * j + 1] = io[2 * j];
    }

}

void OversampledAmp::finishVoicing (int v, float* io, const float* position, int count, const SliceSettings& s, bool mono) noexcept
{
    auto& chain = filters[v];
    auto& tone = toneStacks[v];

    // The filters run on both channels side by side at no extra cost, so they run on both in mono
    // too (the pairs stay equal); the elementwise maths runs once per pair there.
    if (v == clean)
    {
        for (int k = 0; k < 2 * count; ++k)
            io[k] /= 1.5f;
    }
    else
    {
        // A second, harder stage behind a 7 kHz low-pass, which the caller has run.
        for (int k = 0; k < 2 * count; ++k)
            io[k] = 2.5f * io[k] - 0.06f;

        tanhInPlace (io, count, mono);
        const float offset = secondStageOffset[widest ? 2 : wide ? 1 : 0];

        for (int k = 0; k < 2 * count; ++k)
            io[k] = (io[k] - offset) / 2.5f;
    }

    StereoBiquad* const toneStack[] = { &chain[couplingHighPass], &tone.getFilter (ToneStack::bass),
                                        &tone.getFilter (ToneStack::middle), &tone.getFilter (ToneStack::treble) };
    StereoBiquad* const output[] = { &tone.getFilter (ToneStack::presence), &chain[outputLowPass], &chain[outputHighPass] };

    if (wide || mono)
    {
        // The filters are bound by their arithmetic, not their recursions, and fill only half a
        // register (on the wide unit; in mono on the baseline, where both lanes would hold the
        // same): the tone stack of each piece runs beside the output filters of the piece before,
        // in one register, and takes the power stage's entry with it, so that the supply's
        // follower, a recursion one sample at a time, runs beside their arithmetic. Every filter
        // still sees its samples in order, and a piece is a whole number of the vector maths'
        // groups, so every value stays what one pass gives.
        constexpr int piece = 64;
        simd::LevelFollower follower (sag[v], sagAttack, sagRelease);
        runFilters (toneStack, io, std::min (piece, count));
        enterPowerStage (io, position, std::min (piece, count), s, follower);

        for (int start = 0; start < count; start += piece)
        {
            const int length = std::min (piece, count - start);
            float* here = io + 2 * start;
            leavePowerStage (here, length, mono);
            const int next = start + piece;
            const int nextLength = std::max (0, std::min (piece, count - next));

            if (nextLength > 0)
            {
                fillMasters (position + next, nextLength, s);
                const simd::PowerEntry entry { masterWork, levelWork, &follower };

               #if SUVEL_AVX2
                if (wide)
                    simd::avx2::runChainsSideBySide (toneStack, 4, io + 2 * next, output, 3, here, nextLength, &entry);
                else
               #endif
                    runMonoChainsSideBySide (toneStack, io + 2 * next, output, here, nextLength, &entry);
            }

            if (length > nextLength)
                runFilters (output, here + 2 * nextLength, length - nextLength);
        }

        sag[v] = follower.level();
        return;
    }

    runFilters (toneStack, io, count);
    simd::LevelFollower follower (sag[v], sagAttack, sagRelease);
    enterPowerStage (io, position, count, s, follower);
    sag[v] = follower.level();
    leavePowerStage (io, count, mono);
    runFilters (output, io, count);
}

void OversampledAmp::fillMasters (const float* position, int count, const SliceSettings& s) noexcept
{
    const float masterStep = s.masterEnd - s.masterStart;

    for (int j = 0; j < count; ++j)
        masterWork[j] = s.masterStart + masterStep * position[j];
}

void OversampledAmp::enterPowerStage (float* io, const float* position, int count, const SliceSettings& s, simd::LevelFollower& follower) noexcept
{
    fillMasters (position, count, s);
    // A copy of the follower keeps its level in a register over the loop.
    simd::LevelFollower held = follower;
    const simd::PowerEntry entry { masterWork, levelWork, &held };

    for (int j = 0; j < count; ++j)
        entry.take (j, io[2 * j], io[2 * j + 1]);

    entry.finish (count);
    follower = held;
}

void OversampledAmp::leavePowerStage (float* io, int count, bool mono) noexcept
{
    // The supply sags with the squared level and lowers the drive into the tanh.
    const float* const levels = levelWork;
    float* const powerDrive = powerDriveWork;

   #if SUVEL_AVX2
    if (wide)
        simd::avx2::powerDrive (levels, powerDrive, count);
    else
   #endif
    {
        for (int j = 0; j < count; ++j)
            powerDrive[j] = 1.2f / (1.0f + 0.15f * std::min (2.0f, std::sqrt (levels[j])));
    }

    for (int j = 0; j < count; ++j)
    {
        io[2 * j] *= powerDrive[j];
        io[2 * j + 1] *= powerDrive[j];
    }

    tanhInPlace (io, count, mono);

    for (int k = 0; k < 2 * count; ++k)
        io[k] /= 1.2f;
}

} // namespace suvel
