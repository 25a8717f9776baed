#include "engine/dsp/SincResampler.h"

#include "engine/dsp/KaiserSinc.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace suvel
{
namespace
{
// In units of the lower rate: pass band edge 0.4535 (20 kHz at 44.1 kHz), stop band from 0.5.
constexpr double cutoff = 0.4768;       // half-amplitude point, between the two edges
constexpr int kernelZeroCrossings = 80; // half-width in samples at the lower rate, for a 0.0465 transition
constexpr double kaiserBeta = 10.5;     // about 105 dB of stop band
constexpr int tablePhases = 4096;       // table points per sample: interpolation error far below the stop band
constexpr long long maxBankPhases = 2048;

/** The kernel at a distance in samples of the lower rate. */
double kernel (double t) noexcept
{
    return kaiserSinc (t, cutoff, kernelZeroCrossings, kaiserBeta);
}

/** Eight running sums, so the compiler may keep them in vector registers. */
float dot (const float* a, const float* b, int n) noexcept
{
    float sums[8] {};
    int i = 0;

    for (; i + 8 <= n; i += 8)
        for (int lane = 0; lane < 8; ++lane)
            sums[lane] += a[i + lane] * b[i + lane];

    for (; i < n; ++i)
        sums[0] += a[i] * b[i];

    return ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
}
} // namespace

SincResampler::SincResampler (double inputRate, double outputRate)
{
    ratio = inputRate / outputRate;
    kernelScale = std::min (inputRate, outputRate) / inputRate;
    halfWidth = kernelZeroCrossings / kernelScale;

    // Whole rates in a ratio of few phases (44.1 kHz to 48 kHz has 160): exact coefficients per phase.
    const auto in = std::llround (inputRate), out = std::llround (outputRate);

    if (in > 0 && out > 0 && (double) in == inputRate && (double) out == outputRate && ratio != 1.0)
    {
        const auto common = std::gcd (in, out);

        if (out / common <= maxBankPhases)
        {
            phases = out / common;
            step = in / common;
            bankTaps = 2 * ((int) std::floor (halfWidth) + 1);
            bank.resize ((size_t) (phases * bankTaps));

            for (long long p = 0; p < phases; ++p)
                for (int j = 0; j < bankTaps; ++j)
                {
                    const double distance = (double) p / (double) phases - (j - (bankTaps / 2 - 1));
                    bank[(size_t) (p * bankTaps + j)] = (float) (kernel (distance * kernelScale) * kernelScale);
                }

            return;
        }
    }

    const int points = kernelZeroCrossings * tablePhases;
    table.resize ((size_t) points + 2, 0.0f);

    for (int i = 0; i <= points; ++i)
        table[(size_t) i] = (float) kernel ((double) i / tablePhases);
}

int SincResampler::outputLength (int inputLength) const noexcept
{
    return (int) std::ceil ((double) inputLength / ratio - 1.0e-9);
}

double SincResampler::kernelAt (double distance) const noexcept
{
    const double position = std::abs (distance) * kernelScale * tablePhases;
    const auto index = (size_t) position;

    if (index + 1 >= table.size())
        return 0.0;

    const double fraction = position - (double) index;
    return table[index] + (table[index + 1] - table[index]) * fraction;
}

std::vector<float> SincResampler::process (const float* input, int length) const
{
    if (ratio == 1.0)
        return std::vector<float> (input, input + length);

    std::vector<float> output ((size_t) outputLength (length));

    if (! bank.empty())
    {
        for (size_t n = 0; n < output.size(); ++n)
        {
            const long long position = (long long) n * step;
            const long long first = position / phases - (bankTaps / 2 - 1);
            const float* coefficients = bank.data() + (position % phases) * bankTaps;

            // Near the ends only the taps over the input count.
            const long long from = std::max (0LL, -first), to = std::min ((long long) bankTaps, (long long) length - first);
            output[n] = to > from ? dot (input + first + from, coefficients + from, (int) (to - from)) : 0.0f;
        }

        return output;
    }

    for (size_t n = 0; n < output.size(); ++n)
    {
        const double centre = (double) n * ratio;
        const int first = std::max (0, (int) std::ceil (centre - halfWidth));
        const int last = std::min (length - 1, (int) std::floor (centre + halfWidth));
        double sum = 0.0;

        for (int k = first; k <= last; ++k)
            sum += input[k] * kernelAt (centre - k);

        output[n] = (float) (sum * kernelScale);
    }

    return output;
}

} // namespace suvel
