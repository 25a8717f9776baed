#pragma once

#include <complex>
#include <vector>

namespace suvel
{

/** An in-place complex FFT of a fixed power-of-two size, on interleaved complex floats: radix-4
    passes, after one radix-2 pass where the order is odd. Tables are built once; perform
    allocates nothing and takes no lock, so it may run on the audio thread. Neither direction is
    scaled: forward then inverse gives the input times the size, and users fold 1 / size into
    values they prepare once (a convolution kernel's spectrum, say) instead of every block. */
class FourierTransform
{
public:
    /** `wideVectors`: its passes may use AVX2 where the processor has it, and `widestVectors` with
        it AVX-512 where that is there too; the values are the same either way, to the bit. */
    explicit FourierTransform (int order, bool wideVectors = false, bool widestVectors = false);

    int getSize() const noexcept { return size; }

    void perform (std::complex<float>* data, bool inverse) const noexcept;

    /** The forward transform with its bins left in bit-reversed order (bin k at the position whose
        bits are k's reversed), and the inverse from bins in that order: for products bin by bin,
        which need no order, the two together skip both reorderings. */
    void forwardToBitReversed (std::complex<float>* data) const noexcept;
    void inverseFromBitReversed (std::complex<float>* data) const noexcept;

private:
    void runPasses (float* values, bool inverse) const noexcept;
    void radix2FirstPass (float* values) const noexcept;

    int size = 1;
    bool radix2First = false;
    std::vector<int> swaps; // bit-reversed pairs, flattened
    // Each radix-4 pass's twiddles, one pass after another, laid out as
    // convolutionkernels::scalar::radix4Pass reads them.
    std::vector<float> twiddles;
    // The same twiddles four butterflies a block (convolutionkernels::avx2::radix4Pass), when the
    // AVX2 passes run, and eight a block in the passes whose quarter is a multiple of 8 when the
    // AVX-512 ones run (widestPasses): empty otherwise.
    std::vector<float> wideTwiddles;
    bool widestPasses = false;
};

} // namespace suvel
