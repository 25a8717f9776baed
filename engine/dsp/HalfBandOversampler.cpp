#include "engine/dsp/HalfBandOversampler.h"

#include "engine/dsp/Simd.h"
#include "engine/dsp/SimdAvx2.h"
#include "engine/dsp/SimdAvx512.h"
#include "engine/dsp/VectorPath.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cstring>

namespace suvel
{

namespace
{
    /** The even taps of a designed half-band filter up to its centre, the centre tap and the order. */
    int designHalfBand (float transitionWidth, float stopbandDb, std::vector<float>& evenTaps, float& centreTap, int& order)
    {
        const auto design = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth, stopbandDb);
        const auto* taps = design->getRawCoefficients();
        order = (int) design->getFilterOrder();
        const int centre = order / 2;

        evenTaps.clear();
        for (int k = 0; k < centre; k += 2)
            evenTaps.push_back (taps[k]);

        centreTap = taps[centre];
        return centre;
    }

    /** The sums on the widest vector unit in use; the wide one fuses each product with its sum. */
    void symmetricSums (const float* older, const float* newer, const float* taps, int numTaps, float* out, int count) noexcept
    {
       #if SUVEL_AVX512
        if (widestVectorsInUse())
        {
            simd::avx512::symmetricSums (older, newer, taps, numTaps, out, count);
            return;
        }
       #endif

       #if SUVEL_AVX2
        if (wideVectorsInUse())
        {
            simd::avx2::symmetricSums (older, newer, taps, numTaps, out, count);
            return;
        }
       #endif

        simd::symmetricSums (older, newer, taps, numTaps, out, count);
    }

    /** Keeps the last `keep` samples of history + block in front, for the next block of n. */
    void keepHistory (std::vector<float>& history, int keep, int n) noexcept
    {
        std::copy (history.begin() + n, history.begin() + n + keep, history.begin());
    }
}

void HalfBandOversampler::prepare (int numChannels, int maxBlock, const Design& design)
{
    upCentre = designHalfBand (design.transitionWidthUp, design.stopbandDbUp, upTaps, upCentreTap, upOrder);
    downCentre = designHalfBand (design.transitionWidthDown, design.stopbandDbDown, downTaps, downCentreTap, downOrder);
    maxBlockSize = std::max (1, maxBlock);
    widestVectorsAvailable(); // the processor checks run once, here rather than on the audio thread

    channels.resize ((size_t) std::max (0, numChannels));

    for (auto& channel : channels)
    {
        channel.upHistory.assign ((size_t) (upCentre + maxBlockSize), 0.0f);
        channel.evenHistory.assign ((size_t) (downCentre + maxBlockSize), 0.0f);
        channel.oddHistory.assign ((size_t) ((downCentre + 1) / 2 + maxBlockSize), 0.0f);
    }

    reset();
}

void HalfBandOversampler::reset() noexcept
{
    for (auto& channel : channels)
    {
        std::fill (channel.upHistory.begin(), channel.upHistory.end(), 0.0f);
        std::fill (channel.evenHistory.begin(), channel.evenHistory.end(), 0.0f);
        std::fill (channel.oddHistory.begin(), channel.oddHistory.end(), 0.0f);
    }
}

void HalfBandOversampler::copyChannel (int from, int to) noexcept
{
    if (from == to || std::max (from, to) >= (int) channels.size() || std::min (from, to) < 0)
        return;

    // Only the kept history is state; what lies beyond it is scratch for the next block.
    const auto& source = channels[(size_t) from];
    auto& target = channels[(size_t) to];
    std::copy_n (source.upHistory.begin(), upCentre, target.upHistory.begin());
    std::copy_n (source.evenHistory.begin(), downCentre, target.evenHistory.begin());
    std::copy_n (source.oddHistory.begin(), (downCentre + 1) / 2, target.oddHistory.begin());
}

bool HalfBandOversampler::channelsMatch (int a, int b) const noexcept
{
    if (std::max (a, b) >= (int) channels.size() || std::min (a, b) < 0)
        return false;

    const auto same = [] (const std::vector<float>& x, const std::vector<float>& y, int count)
    {
        return std::memcmp (x.data(), y.data(), (size_t) count * sizeof (float)) == 0;
    };

    const auto& first = channels[(size_t) a];
    const auto& second = channels[(size_t) b];
    return same (first.upHistory, second.upHistory, upCentre)
        && same (first.evenHistory, second.evenHistory, downCentre)
        && same (first.oddHistory, second.oddHistory, (downCentre + 1) / 2);
}

void HalfBandOversampler::upsample (int channel, const float* input, float* output, int n) noexcept
{
    n = std::min (n, maxBlockSize);

    if (n < 1 || channel < 0 || channel >= (int) channels.size())
        return;

    // history[upCentre + i] is input i; the framework doubles the input before filtering.
    auto& history = channels[(size_t) channel].upHistory;
    float* h = history.data();
    float* current = h + upCentre;

    for (int i = 0; i < n; ++i)
        current[i] = 2.0f * input[i];

    // Even outputs: the symmetric sum over the even taps. Odd outputs: the centre tap alone.
    float even[512];
    const int delay = (upCentre + 1) / 2; // history offset of the input the centre tap meets

    for (int first = 0; first < n; first += 512)
    {
        const int count = std::min (512, n - first);
        symmetricSums (h + first, current + first, upTaps.data(), (int) upTaps.size(), even, count);

        for (int j = 0; j < count; ++j)
        {
            output[2 * (first + j)] = even[j];
            output[2 * (first + j) + 1] = h[first + j + delay] * upCentreTap;
        }
    }

    keepHistory (history, upCentre, n);
}

void HalfBandOversampler::downsample (int channel, const float* input, float* output, int n) noexcept
{
    n = std::min (n, maxBlockSize);

    if (n < 1 || channel < 0 || channel >= (int) channels.size())
        return;

    auto& state = channels[(size_t) channel];
    const int oddDelay = (downCentre + 1) / 2;
    float* even = state.evenHistory.data();
    float* odd = state.oddHistory.data();

    for (int i = 0; i < n; ++i)
    {
        even[downCentre + i] = input[2 * i];
        odd[oddDelay + i] = input[2 * i + 1];
    }

    symmetricSums (even, even + downCentre, downTaps.data(), (int) downTaps.size(), output, n);

    // The centre tap meets the odd input oddDelay samples back, added last as in the framework.
    for (int i = 0; i < n; ++i)
        output[i] += odd[i] * downCentreTap;

    keepHistory (state.evenHistory, downCentre, n);
    keepHistory (state.oddHistory, oddDelay, n);
}

} // namespace suvel
