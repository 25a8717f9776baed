#pragma once

#include <vector>

namespace suvel
{

/** Converts whole signals from one sample rate to another with a Kaiser-windowed sinc kernel,
    for offline use (file renders, impulse responses). Any pair of rates, not only simple ratios.

    The kernel is designed at the lower of the two rates: flat up to 45.3 % of it (20 kHz at
    44.1 kHz, within a few thousandths of a dB) and at least 100 dB down from half of it on, so
    nothing folds back when downsampling and no image remains when upsampling. Zero phase: output
    sample n is the signal at input time n * inputRate / outputRate; samples beyond the ends
    count as silence. At equal rates the signal is passed on as it is, unfiltered. */
class SincResampler
{
public:
    SincResampler (double inputRate, double outputRate);

    /** The number of output samples for an input of `inputLength` samples: the same duration,
        rounded up. */
    int outputLength (int inputLength) const noexcept;

    /** Resamples `length` samples of one channel. Allocates: not for the audio thread. */
    std::vector<float> process (const float* input, int length) const;

private:
    double kernelAt (double distance) const noexcept;

    double ratio = 1.0;       // input samples per output sample
    double kernelScale = 1.0; // kernel time units (samples at the lower rate) per input sample
    double halfWidth = 0.0;   // kernel half-width in input samples

    // Whole rates in a ratio of few phases: output n sits n * step / phases input samples in,
    // and takes bankTaps coefficients of its phase from the bank.
    long long phases = 0, step = 0;
    int bankTaps = 0;
    std::vector<float> bank;

    // Any other ratio: the kernel at tablePhases points per unit, from 0 to its end, plus a guard
    // point, interpolated between them.
    std::vector<float> table;
};

} // namespace suvel
