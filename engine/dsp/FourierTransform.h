#pragma once

#include <complex>
#include <vector>

namespace suvel
{

/** An in-place radix-2 complex FFT of a fixed power-of-two size, on interleaved complex floats.
    Tables are built once; perform allocates nothing and takes no lock, so it may run on the
    audio thread. The inverse is scaled by 1 / size, so forward then inverse gives the input back. */
class FourierTransform
{
public:
    explicit FourierTransform (int order);

    int getSize() const noexcept { return size; }

    void perform (std::complex<float>* data, bool inverse) const noexcept;

private:
    int size = 1;
    std::vector<int> swaps; // bit-reversed pairs, flattened
    // Each stage's twiddles e^(-2 pi i k / (2 half)), k < half, one stage after another, laid out
    // for two butterflies at a time: the real parts twice over, then the imaginary parts signed
    // for a product with the swapped pair (-im, im).
    std::vector<float> stageReal, stageImaginary;
};

} // namespace suvel
