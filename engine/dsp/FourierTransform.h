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
    std::vector<int> bitReversed;
    std::vector<std::complex<float>> twiddles; // e^(-2 pi i k / size), k < size / 2
};

} // namespace suvel
