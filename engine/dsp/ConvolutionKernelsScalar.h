#pragma once

namespace suvel::convolutionkernels::scalar
{

/*  The inner loops of the Fourier transform and the partitioned convolution, in plain C++. They
    run where no vector unit is known, and they are the reference the vector versions are tested
    against: each vector lane does these operations in this order, so both give the same values.
    Complex values are interleaved (real, imaginary) unless named split. */

/** Twiddle tables: for each pair of butterflies k, k + 1 and each of its three twiddles, the real
    parts (each twice) then the imaginary parts signed for a product with the swapped value
    (-im, im, -im, im); 24 floats a pair. */
constexpr int twiddleFloatsPerPair = 24;

/** a * w, w read from a table block at lane `lane` (0 or 1); the conjugate of w when inverse. */
inline void multiplyByTwiddle (float ar, float ai, const float* block, int lane, bool inverse, float& pr, float& pi) noexcept
{
    // Each product's factors read from where a vector lane reads them.
    const float* re = block + 2 * lane;
    const float* im = block + 4 + 2 * lane;
    pr = ar * re[0] + ai * (inverse ? -im[0] : im[0]);
    pi = ai * re[1] + ar * (inverse ? -im[1] : im[1]);
}

/** The first radix-2 pass (twiddle 1) over `size` complex values in bit-reversed order. */
inline void radix2FirstPass (float* values, int size) noexcept
{
    for (int s = 0; s < size; s += 2)
    {
        float* x = values + 2 * s;
        const float ar = x[0], ai = x[1], br = x[2], bi = x[3];
        x[0] = ar + br;
        x[1] = ai + bi;
        x[2] = ar - br;
        x[3] = ai - bi;
    }
}

/** The last step of a radix-4 butterfly: y0 +- p, and y1 -+ i q (forward) or y1 +- i q (inverse). */
inline void finishButterfly (float* x0, float* x1, float* x2, float* x3, float y0r, float y0i, float y1r, float y1i,
                             float pr, float pi, float qr, float qi, bool inverse) noexcept
{
    // The swapped q with one sign flipped: -i q forward, i q inverse.
    const float mr = inverse ? -qi : qi;
    const float mi = inverse ? qr : -qr;
    x0[0] = y0r + pr;
    x0[1] = y0i + pi;
    x2[0] = y0r - pr;
    x2[1] = y0i - pi;
    x1[0] = y1r + mr;
    x1[1] = y1i + mi;
    x3[0] = y1r - mr;
    x3[1] = y1i - mi;
}

/** The first radix-4 pass (every twiddle 1) over `size` complex values in bit-reversed order. */
inline void radix4FirstPass (float* values, int size, bool inverse) noexcept
{
    for (int s = 0; s < size; s += 4)
    {
        float* x = values + 2 * s;
        const float y0r = x[0] + x[2], y0i = x[1] + x[3];
        const float y1r = x[0] - x[2], y1i = x[1] - x[3];
        const float pr = x[4] + x[6], pi = x[5] + x[7];
        const float qr = x[4] - x[6], qi = x[5] - x[7];
        finishButterfly (x, x + 2, x + 4, x + 6, y0r, y0i, y1r, y1i, pr, pi, qr, qi, inverse);
    }
}

/** A radix-4 pass joining four transforms of `quarter` values (even, 2 or more) into each of
    4 * quarter, with the pass's twiddle table. x1 takes w^2k, x2 w^k and x3 w^3k. */
inline void radix4Pass (float* values, int size, int quarter, const float* twiddles, bool inverse) noexcept
{
    for (int s = 0; s < size; s += 4 * quarter)
    {
        float* x = values + 2 * s;

        for (int k = 0; k < quarter; ++k)
        {
            const float* block = twiddles + (k / 2) * twiddleFloatsPerPair;
            const int lane = k & 1;
            float* x0 = x + 2 * k;
            float* x1 = x0 + 2 * quarter;
            float* x2 = x1 + 2 * quarter;
            float* x3 = x2 + 2 * quarter;
            float t1r, t1i, t2r, t2i, t3r, t3i;
            multiplyByTwiddle (x1[0], x1[1], block, lane, inverse, t1r, t1i);
            multiplyByTwiddle (x2[0], x2[1], block + 8, lane, inverse, t2r, t2i);
            multiplyByTwiddle (x3[0], x3[1], block + 16, lane, inverse, t3r, t3i);
            const float y0r = x0[0] + t1r, y0i = x0[1] + t1i;
            const float y1r = x0[0] - t1r, y1i = x0[1] - t1i;
            const float pr = t2r + t3r, pi = t2i + t3i;
            const float qr = t2r - t3r, qi = t2i - t3i;
            finishButterfly (x0, x1, x2, x3, y0r, y0i, y1r, y1i, pr, pi, qr, qi, inverse);
        }
    }
}

/** sum = the sum over p < partitions of h_p * x_p, over `size` bins and the
    one after them, split complex: partition p of each array starts `stride` floats after the one
    before. Each part is summed as two products apart, in partition order, and joined at the end. */
inline void multiplyAddPartitions (const float* __restrict hr, const float* __restrict hi, const float* __restrict xr,
                                   const float* __restrict xi, int stride, int partitions, float* __restrict sumReal,
                                   float* __restrict sumImaginary, int size) noexcept
{
    for (int k = 0; k <= size; ++k)
    {
        float ac = 0.0f, bd = 0.0f, ad = 0.0f, bc = 0.0f;

        for (int p = 0, at = k; p < partitions; ++p, at += stride)
        {
            ac += hr[at] * xr[at];
            bd += hi[at] * xi[at];
            ad += hr[at] * xi[at];
            bc += hi[at] * xr[at];
        }

        sumReal[k] = ac - bd;
        sumImaginary[k] = ad + bc;
    }
}

/** multiplyAddPartitions of two kernels (h, g) against the same input, each sum as that gives it. */
inline void multiplyAddPartitionsPair (const float* hr, const float* hi, const float* gr, const float* gi, const float* xr,
                                       const float* xi, int stride, int partitions, float* const* sums, int size) noexcept
{
    multiplyAddPartitions (hr, hi, xr, xi, stride, partitions, sums[0], sums[1], size);
    multiplyAddPartitions (gr, gi, xr, xi, stride, partitions, sums[2], sums[3], size);
}

/** Two real signals into one complex one, left as the real part. */
inline void interleave (const float* left, const float* right, float* packed, int n) noexcept
{
    for (int t = 0; t < n; ++t)
    {
        packed[2 * t] = left[t];
        packed[2 * t + 1] = right[t];
    }
}

/** The real and imaginary parts of n complex values, apart. */
inline void deinterleave (const float* packed, float* left, float* right, int n) noexcept
{
    for (int j = 0; j < n; ++j)
    {
        left[j] = packed[2 * j];
        right[j] = packed[2 * j + 1];
    }
}

/** out[i] = sum over j of taps[j] * recent[i + j], j < numTaps, summed in tap order. */
inline void directConvolution (const float* taps, int numTaps, const float* recent, float* out, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const float* x = recent + i;
        float s = 0.0f;

        for (int j = 0; j < numTaps; ++j)
            s += taps[j] * x[j];

        out[i] = s;
    }
}

/** directConvolution of two tap sets (h, g) against the same recent samples, each as that gives it. */
inline void directConvolutionPair (const float* h, const float* g, int numTaps, const float* recent, float* outH, float* outG,
                                   int count) noexcept
{
    directConvolution (h, numTaps, recent, outH, count);
    directConvolution (g, numTaps, recent, outG, count);
}

} // namespace suvel::convolutionkernels::scalar
