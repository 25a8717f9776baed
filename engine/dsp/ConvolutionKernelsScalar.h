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

/** The transpose of radix4Pass (forward): one pass of a decimation-in-frequency transform, which
    takes values in natural order to bins in bit-reversed order when its passes run from the
    largest quarter down. x1 takes w^2k, x2 w^k and x3 w^3k, after the butterfly. */
inline void radix4PassTransposed (float* values, int size, int quarter, const float* twiddles) noexcept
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
            const float ar = x0[0] + x2[0], ai = x0[1] + x2[1], br = x0[0] - x2[0], bi = x0[1] - x2[1];
            const float cr = x1[0] + x3[0], ci = x1[1] + x3[1], dr = x1[0] - x3[0], di = x1[1] - x3[1];
            x0[0] = ar + cr;
            x0[1] = ai + ci;
            multiplyByTwiddle (ar - cr, ai - ci, block, lane, false, x1[0], x1[1]);
            multiplyByTwiddle (br + di, bi - dr, block + 8, lane, false, x2[0], x2[1]);
            multiplyByTwiddle (br - di, bi + dr, block + 16, lane, false, x3[0], x3[1]);
        }
    }
}

/** The transpose of radix4FirstPass (forward), every twiddle 1: the last radix-4 pass of a
    decimation-in-frequency transform. */
inline void radix4LastPass (float* values, int size) noexcept
{
    for (int s = 0; s < size; s += 4)
    {
        float* x = values + 2 * s;
        const float ar = x[0] + x[4], ai = x[1] + x[5], br = x[0] - x[4], bi = x[1] - x[5];
        const float cr = x[2] + x[6], ci = x[3] + x[7], dr = x[2] - x[6], di = x[3] - x[7];
        x[0] = ar + cr;
        x[1] = ai + ci;
        x[2] = ar - cr;
        x[3] = ai - ci;
        x[4] = br + di;
        x[5] = bi - dr;
        x[6] = br - di;
        x[7] = bi + dr;
    }
}

/*  Two real signals' spectra from the transform of one packed as real and imaginary parts, its
    2 * size bins in bit-reversed order. There bin k and bin 2 size - k, whose halves part the two
    signals, sit mirrored within each run of positions [2^q, 2^(q+1)): position j with
    3 * 2^q - 1 - j. The half spectra (size + 1 bins, split complex) keep the runs' first halves
    one after another, the run of 2h positions from index h, with bin 0 first and bin size last:
    any order does for products bin by bin, as long as kernels and input share it. Each spectrum
    comes twice over (the kernels' carry the halves). */
inline void splitPackedSpectrum (const float* x, int size, float* leftReal, float* leftImaginary, float* rightReal,
                                 float* rightImaginary) noexcept
{
    // Bins 0 and size each pair with themselves. Adding the negated imaginary part is subtracting
    // it, to the bit.
    leftReal[0] = x[0] + x[0];
    leftImaginary[0] = x[1] - x[1];
    rightReal[0] = x[1] + x[1];
    rightImaginary[0] = x[0] - x[0];
    leftReal[size] = x[2] + x[2];
    leftImaginary[size] = x[3] - x[3];
    rightReal[size] = x[3] + x[3];
    rightImaginary[size] = x[2] - x[2];

    for (int half = 1; half < size; half *= 2)
    {
        const float* forward = x + 4 * half;
        const float* backward = x + 2 * (4 * half - 1);

        for (int t = 0, i = half; t < half; ++t, ++i)
        {
            const float ar = forward[2 * t], ai = forward[2 * t + 1], br = backward[-2 * t], bi = backward[1 - 2 * t];
            leftReal[i] = ar + br;
            leftImaginary[i] = ai - bi;
            rightReal[i] = ai + bi;
            rightImaginary[i] = br - ar;
        }
    }
}

/** The transform to invert (bit-reversed order, as splitPackedSpectrum reads it) of left's
    spectrum plus i times right's, from their half spectra: both made whole. */
inline void mergePackedSpectrum (const float* lr, const float* li, const float* rr, const float* ri, int size, float* x) noexcept
{
    x[0] = lr[0] - ri[0];
    x[1] = li[0] + rr[0];
    x[2] = lr[size] - ri[size];
    x[3] = li[size] + rr[size];

    for (int half = 1; half < size; half *= 2)
    {
        float* forward = x + 4 * half;
        float* backward = x + 2 * (4 * half - 1);

        for (int t = 0, i = half; t < half; ++t, ++i)
        {
            forward[2 * t] = lr[i] - ri[i];
            forward[2 * t + 1] = li[i] + rr[i];
            backward[-2 * t] = lr[i] + ri[i];
            backward[1 - 2 * t] = rr[i] - li[i];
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
