#include "engine/dsp/SincResampler.h"

#include "engine/dsp/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace suvel
{
namespace
{
// In units of the lower rate: pass band edge 0.4535 (20 kHz at 44.1 kHz), stop band from 0.5.
constexpr double cutoff = 0.4768;       // half-amplitude point, between the two edges
constexpr int kernelZeroCrossings = 80; // half-width in samples at the lower rate, for a 0.0465 transition
constexpr double kaiserBeta = 10.5;     // about 105 dB of stop band
constexpr int tablePhases = 4096;       // table points per sample: interpolation error far below the stop band

double besselI0 (double x) noexcept
{
    double sum = 1.0, term = 1.0;
    const double quarterSquare = 0.25 * x * x;

    for (int k = 1; k < 200 && term > 1.0e-21 * sum; ++k)
    {
        term *= quarterSquare / ((double) k * k);
        sum += term;
    }

    return sum;
}
} // namespace

SincResampler::SincResampler (double inputRate, double outputRate)
{
    ratio = inputRate / outputRate;
    kernelScale = std::min (inputRate, outputRate) / inputRate;
    halfWidth = kernelZeroCrossings / kernelScale;

    const int points = kernelZeroCrossings * tablePhases;
    table.resize ((size_t) points + 2, 0.0f);
    const double windowNorm = besselI0 (kaiserBeta);

    for (int i = 0; i <= points; ++i)
    {
        const double t = (double) i / tablePhases;
        const double x = twoPi * cutoff * t;
        const double sinc = i == 0 ? 1.0 : std::sin (x) / x;
        const double r = t / kernelZeroCrossings;
        const double window = besselI0 (kaiserBeta * std::sqrt (std::max (0.0, 1.0 - r * r))) / windowNorm;
        table[(size_t) i] = (float) (2.0 * cutoff * sinc * window);
    }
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
