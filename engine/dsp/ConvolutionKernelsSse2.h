/*
 * SSE2 versions of the scalar convolution kernels: FFT passes over interleaved complex floats, the
 * split and merge of a packed spectrum into two real and imaginary pairs, a complex
 * multiply-accumulate over spectrum partitions, interleaving, and direct convolution. Each kernel
 * handles the part that fits its vector width. It then calls the scalar kernel with every pointer
 * advanced and the count reduced to what is left. Nothing here exists unless SUVEL_SSE2 is set.
 */
#pragma once

#include "engine/dsp/ConvolutionKernelsScalar.h"
#include "engine/dsp/Simd.h"

#if SUVEL_SSE2

#include <algorithm>

namespace suvel::convolutionkernels::sse2
{

/*  The loops of ConvolutionKernelsScalar.h four floats (two complex values) at a time with SSE2,
    which every x86-64 processor has. Each lane does the scalar version's operations in its order,
    so the results are the same to the bit; lengths that are not a multiple of the vector fall back
    to the scalar loop for the rest. */

using scalar::twiddleFloatsPerPair;

/** Two complex values times two twiddles from a table block; the conjugates when `flip` is -0. */
inline __m128 multiplyByTwiddles (__m128 x, const float* block, __m128 flip) noexcept
{
    // Swapping real and imaginary parts lets two lane-wise products form a complex product: each
    // lane is x times block[0..3] plus swapped x times block[4..7]. A flip of -0 negates all of
    // block[4..7]; a flip of zero leaves them as they are.
    const __m128 swapped = _mm_shuffle_ps (x, x, _MM_SHUFFLE (2, 3, 0, 1));
    return _mm_add_ps (_mm_mul_ps (x, _mm_loadu_ps (block)), _mm_mul_ps (swapped, _mm_xor_ps (_mm_loadu_ps (block + 4), flip)));
}

// s counts complex values, two per step. For 1+2i and 3+4i, a = (1,2,1,2) and b = (3,4,3,4), so
// the store gives (4,6,-2,-2): their sum, then their difference.
inline void radix2FirstPass (float* values, int size) noexcept
{
    const __m128 sign = _mm_setr_ps (1.0f, 1.0f, -1.0f, -1.0f);

    for (int s = 0; s < size; s += 2)
    {
        const __m128 x = _mm_loadu_ps (values + 2 * s);
        const __m128 a = _mm_movelh_ps (x, x), b = _mm_movehl_ps (x, x);
        _mm_storeu_ps (values + 2 * s, _mm_add_ps (a, _mm_mul_ps (b, sign)));
    }
}

/** y0 +- p, y1 +- (q swapped, signed), each two complex values. */
inline void finishButterflies (float* x0, float* x1, float* x2, float* x3, __m128 y0, __m128 y1, __m128 p, __m128 q,
                               __m128 turn) noexcept
{
    // With the forward turn, q = 3+4i becomes (4,3) after the shuffle and (4,-3) after the xor,
    // which is -i q.
    const __m128 m = _mm_xor_ps (_mm_shuffle_ps (q, q, _MM_SHUFFLE (2, 3, 0, 1)), turn);
    _mm_storeu_ps (x0, _mm_add_ps (y0, p));
    _mm_storeu_ps (x2, _mm_sub_ps (y0, p));
    _mm_storeu_ps (x1, _mm_add_ps (y1, m));
    _mm_storeu_ps (x3, _mm_sub_ps (y1, m));
}

/** The sign pattern that makes the swapped q into -i q (forward) or i q (inverse). */
inline __m128 quarterTurn (bool inverse) noexcept
{
    // Forward: (qi, qr) with the imaginary lane negated is qi - i qr = -i q. The inverse negates
    // the real lane instead, giving i q.
    return inverse ? _mm_setr_ps (-0.0f, 0.0f, -0.0f, 0.0f) : _mm_setr_ps (0.0f, -0.0f, 0.0f, -0.0f);
}

inline void radix4FirstPass (float* values, int size, bool inverse) noexcept
{
    const __m128 turn = quarterTurn (inverse);
    int s = 0;

    // Two butterflies at a time, their lanes gathered as (x0 of one, x0 of the other) and so on.
    for (; s + 8 <= size; s += 8)
    {
        float* x = values + 2 * s;
        const __m128 a = _mm_loadu_ps (x), b = _mm_loadu_ps (x + 4), c = _mm_loadu_ps (x + 8), d = _mm_loadu_ps (x + 12);
        // Sixteen floats are complex values 0 to 7. x0 holds values 0 and 4, x1 holds 1 and 5, x2
        // holds 2 and 6, and x3 holds 3 and 7. So the low halves form the butterfly on values 0 to
        // 3 and the high halves the butterfly on 4 to 7.
        const __m128 x0 = _mm_movelh_ps (a, c), x1 = _mm_movehl_ps (c, a);
        const __m128 x2 = _mm_movelh_ps (b, d), x3 = _mm_movehl_ps (d, b);
        const __m128 y0 = _mm_add_ps (x0, x1), y1 = _mm_sub_ps (x0, x1);
        const __m128 p = _mm_add_ps (x2, x3), q = _mm_sub_ps (x2, x3);
        // Aligned so that _mm_load_ps can read each row back; row j holds output j of both
        // butterflies.
        alignas (16) float out[4][4];
        finishButterflies (out[0], out[1], out[2], out[3], y0, y1, p, q, turn);

        for (int j = 0; j < 4; ++j)
        {
            const __m128 v = _mm_load_ps (out[j]);
            // The low half, the first butterfly's output j, goes to complex j; the high half goes
            // to complex 4 + j.
            _mm_storel_pi (reinterpret_cast<__m64*> (x + 2 * j), v);
            _mm_storeh_pi (reinterpret_cast<__m64*> (x + 8 + 2 * j), v);
        }
    }

    // Whatever is left below eight values, for example all of size 4, goes to the scalar pass.
    if (s < size)
        scalar::radix4FirstPass (values + 2 * s, size - s, inverse);
}

inline void radix4Pass (float* values, int size, int quarter, const float* twiddles, bool inverse) noexcept
{
    const __m128 turn = quarterTurn (inverse);
    // Sign bits in every lane. In multiplyByTwiddles they turn each twiddle into its conjugate for
    // the inverse.
    const __m128 flip = inverse ? _mm_set1_ps (-0.0f) : _mm_setzero_ps();

    // Groups of 4 * quarter complex values, each split into four quarters; the twiddle table
    // restarts at every group.
    for (int s = 0; s < size; s += 4 * quarter)
    {
        float* x = values + 2 * s;
        const float* block = twiddles;

        // k moves two complex values per step. Each step reads three twiddle blocks at 0, 8 and 16
        // floats before block advances by twiddleFloatsPerPair.
        for (int k = 0; k < quarter; k += 2, block += twiddleFloatsPerPair)
        {
            float* x0 = x + 2 * k;
            float* x1 = x0 + 2 * quarter;
            float* x2 = x1 + 2 * quarter;
            float* x3 = x2 + 2 * quarter;
            const __m128 a = _mm_loadu_ps (x0);
            // Inputs 1 to 3 are twiddled before the butterfly; input 0 is not.
            const __m128 t1 = multiplyByTwiddles (_mm_loadu_ps (x1), block, flip);
            const __m128 t2 = multiplyByTwiddles (_mm_loadu_ps (x2), block + 8, flip);
            const __m128 t3 = multiplyByTwiddles (_mm_loadu_ps (x3), block + 16, flip);
            finishButterflies (x0, x1, x2, x3, _mm_add_ps (a, t1), _mm_sub_ps (a, t1), _mm_add_ps (t2, t3),
                               _mm_sub_ps (t2, t3), turn);
        }
    }
}

inline void radix4PassTransposed (float* values, int size, int quarter, const float* twiddles) noexcept
{
    // The turn and flip are fixed to forward, so this pass has no inverse form.
    const __m128 turn = quarterTurn (false);
    const __m128 flip = _mm_setzero_ps();

    for (int s = 0; s < size; s += 4 * quarter)
    {
        float* x = values + 2 * s;
        const float* block = twiddles;

        for (int k = 0; k < quarter; k += 2, block += twiddleFloatsPerPair)
        {
            float* x0 = x + 2 * k;
            float* x1 = x0 + 2 * quarter;
            float* x2 = x1 + 2 * quarter;
            float* x3 = x2 + 2 * quarter;
            const __m128 v0 = _mm_loadu_ps (x0), v1 = _mm_loadu_ps (x1), v2 = _mm_loadu_ps (x2), v3 = _mm_loadu_ps (x3);
            // Butterfly first and twiddles after, the reverse of radix4Pass, with inputs paired 0
            // with 2 and 1 with 3.
            const __m128 a = _mm_add_ps (v0, v2), b = _mm_sub_ps (v0, v2), c = _mm_add_ps (v1, v3), d = _mm_sub_ps (v1, v3);
            const __m128 m = _mm_xor_ps (_mm_shuffle_ps (d, d, _MM_SHUFFLE (2, 3, 0, 1)), turn); // -i d
            // Output 0 takes no twiddle; outputs 1 to 3 take the blocks at 0, 8 and 16 floats on.
            _mm_storeu_ps (x0, _mm_add_ps (a, c));
            _mm_storeu_ps (x1, multiplyByTwiddles (_mm_sub_ps (a, c), block, flip));
            _mm_storeu_ps (x2, multiplyByTwiddles (_mm_add_ps (b, m), block + 8, flip));
            _mm_storeu_ps (x3, multiplyByTwiddles (_mm_sub_ps (b, m), block + 16, flip));
        }
    }
}

inline void radix4LastPass (float* values, int size) noexcept
{
    const __m128 turn = quarterTurn (false);
    int s = 0;

    // Two butterflies at a time, gathered as in radix4FirstPass.
    for (; s + 8 <= size; s += 8)
    {
        float* x = values + 2 * s;
        const __m128 p = _mm_loadu_ps (x), q = _mm_loadu_ps (x + 4), r = _mm_loadu_ps (x + 8), t = _mm_loadu_ps (x + 12);
        // The same gather as radix4FirstPass, with complex 0 and 4 in x0 and so on. The butterfly,
        // though, is radix4PassTransposed's, with no twiddles.
        const __m128 x0 = _mm_movelh_ps (p, r), x1 = _mm_movehl_ps (r, p);
        const __m128 x2 = _mm_movelh_ps (q, t), x3 = _mm_movehl_ps (t, q);
        const __m128 a = _mm_add_ps (x0, x2), b = _mm_sub_ps (x0, x2), c = _mm_add_ps (x1, x3), d = _mm_sub_ps (x1, x3);
        const __m128 m = _mm_xor_ps (_mm_shuffle_ps (d, d, _MM_SHUFFLE (2, 3, 0, 1)), turn);
        const __m128 y0 = _mm_add_ps (a, c), y1 = _mm_sub_ps (a, c), y2 = _mm_add_ps (b, m), y3 = _mm_sub_ps (b, m);
        // movelh takes the first butterfly's results and movehl the second's. So complex 0 to 3
        // get y0 to y3 of one butterfly and 4 to 7 those of the other.
        _mm_storeu_ps (x, _mm_movelh_ps (y0, y1));
        _mm_storeu_ps (x + 4, _mm_movelh_ps (y2, y3));
        _mm_storeu_ps (x + 8, _mm_movehl_ps (y1, y0));
        _mm_storeu_ps (x + 12, _mm_movehl_ps (y3, y2));
    }

    if (s < size)
        scalar::radix4LastPass (values + 2 * s, size - s);
}

/** Two complex values in the other order. */
inline __m128 swapComplex (__m128 v) noexcept
{
    // Lanes (v2, v3, v0, v1): the second complex value comes first.
    return _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 0, 3, 2));
}

inline void splitPackedSpectrum (const float* x, int size, float* leftReal, float* leftImaginary, float* rightReal,
                                 float* rightImaginary) noexcept
{
    // The short runs, and bins 0 and size, as the plain loop does them.
    const int plain = std::min (size, 4);
    scalar::splitPackedSpectrum (x, plain, leftReal, leftImaginary, rightReal, rightImaginary);

    if (plain < size)
    {
        // The short scalar call wrote its top bin at index plain, and that value belongs at index
        // size. It must be copied now, because the loop below overwrites index 4 with bin 4 of the
        // true size.
        leftReal[size] = leftReal[plain], leftImaginary[size] = leftImaginary[plain];
        rightReal[size] = rightReal[plain], rightImaginary[size] = rightImaginary[plain];
    }

    // Four bins at a time: the mirrored positions loaded backwards and turned round.
    for (int half = 4; half < size; half *= 2)
    {
        const float* forward = x + 4 * half;
        const float* backward = x + 2 * (4 * half - 1);

        for (int t = 0, i = half; t < half; t += 4, i += 4)
        {
            const __m128 a0 = _mm_loadu_ps (forward + 2 * t), a1 = _mm_loadu_ps (forward + 2 * t + 4);
            // Loading the two values below the mirror and swapping them lines them up with a0. For
            // half 4 and t 0, a0 holds complex 8 and 9 and b0 holds complex 15 and 14.
            const __m128 b0 = swapComplex (_mm_loadu_ps (backward - 2 * t - 2));
            const __m128 b1 = swapComplex (_mm_loadu_ps (backward - 2 * t - 6));
            const __m128 s0 = _mm_add_ps (a0, b0), s1 = _mm_add_ps (a1, b1);
            const __m128 d0 = _mm_sub_ps (a0, b0), d1 = _mm_sub_ps (a1, b1);
            const __m128 e0 = _mm_sub_ps (b0, a0), e1 = _mm_sub_ps (b1, a1);
            // Even lanes are real parts and odd lanes imaginary. leftReal and rightReal come from
            // a + b, leftImaginary from the imaginary parts of a - b, and rightImaginary from the
            // real parts of b - a.
            _mm_storeu_ps (leftReal + i, _mm_shuffle_ps (s0, s1, _MM_SHUFFLE (2, 0, 2, 0)));
            _mm_storeu_ps (rightReal + i, _mm_shuffle_ps (s0, s1, _MM_SHUFFLE (3, 1, 3, 1)));
            _mm_storeu_ps (leftImaginary + i, _mm_shuffle_ps (d0, d1, _MM_SHUFFLE (3, 1, 3, 1)));
            _mm_storeu_ps (rightImaginary + i, _mm_shuffle_ps (e0, e1, _MM_SHUFFLE (2, 0, 2, 0)));
        }
    }
}

inline void mergePackedSpectrum (const float* lr, const float* li, const float* rr, const float* ri, int size, float* x) noexcept
{
    const int plain = std::min (size, 4);
    scalar::mergePackedSpectrum (lr, li, rr, ri, plain, x);
    // Complex value 1 carries bin size, the bin splitPackedSpectrum copied up from its short
    // scalar run. Setting it after the scalar call makes it hold this value whatever that call
    // left there.
    x[2] = lr[size] - ri[size];
    x[3] = li[size] + rr[size];

    for (int half = 4; half < size; half *= 2)
    {
        float* forward = x + 4 * half;
        float* backward = x + 2 * (4 * half - 1);

        for (int t = 0, i = half; t < half; t += 4, i += 4)
        {
            const __m128 l = _mm_loadu_ps (lr + i), m = _mm_loadu_ps (li + i);
            const __m128 r = _mm_loadu_ps (rr + i), n = _mm_loadu_ps (ri + i);
            // Traced against splitPackedSpectrum, these give twice each packed value: lr - ri =
            // Re(a+b) - Re(b-a) = 2 Re a. Likewise lr + ri = 2 Re b and rr - li = 2 Im b.
            const __m128 fr = _mm_sub_ps (l, n), fi = _mm_add_ps (m, r);
            const __m128 br = _mm_add_ps (l, n), bi = _mm_sub_ps (r, m);
            _mm_storeu_ps (forward + 2 * t, _mm_unpacklo_ps (fr, fi));
            _mm_storeu_ps (forward + 2 * t + 4, _mm_unpackhi_ps (fr, fi));
            // Swapped before storing, so the mirrored values land in descending order, the way
            // split loads them.
            _mm_storeu_ps (backward - 2 * t - 2, swapComplex (_mm_unpacklo_ps (br, bi)));
            _mm_storeu_ps (backward - 2 * t - 6, swapComplex (_mm_unpackhi_ps (br, bi)));
        }
    }
}

// Per bin, the sum over partitions of h times x, with partition p starting p * stride floats in.
// The results overwrite sumReal and sumImaginary rather than adding to them.
inline void multiplyAddPartitions (const float* __restrict hr, const float* __restrict hi, const float* __restrict xr,
                                   const float* __restrict xi, int stride, int partitions, float* __restrict sumReal,
                                   float* __restrict sumImaginary, int size) noexcept
{
    int k = 0;

    // Eight bins at a time, each partial sum in a register of its own across the partitions.
    for (; k + 8 <= size; k += 8)
    {
        // The products ac, bd, ad and bc are summed separately over all partitions. They are
        // combined only at the end, as real = Σac - Σbd and imaginary = Σad + Σbc.
        __m128 ac0 = _mm_setzero_ps(), bd0 = ac0, ad0 = ac0, bc0 = ac0, ac1 = ac0, bd1 = ac0, ad1 = ac0, bc1 = ac0;

        for (int p = 0, at = k; p < partitions; ++p, at += stride)
        {
            const __m128 a0 = _mm_loadu_ps (hr + at), b0 = _mm_loadu_ps (hi + at);
            const __m128 c0 = _mm_loadu_ps (xr + at), d0 = _mm_loadu_ps (xi + at);
            const __m128 a1 = _mm_loadu_ps (hr + at + 4), b1 = _mm_loadu_ps (hi + at + 4);
            const __m128 c1 = _mm_loadu_ps (xr + at + 4), d1 = _mm_loadu_ps (xi + at + 4);
            ac0 = _mm_add_ps (ac0, _mm_mul_ps (a0, c0));
            bd0 = _mm_add_ps (bd0, _mm_mul_ps (b0, d0));
            ad0 = _mm_add_ps (ad0, _mm_mul_ps (a0, d0));
            bc0 = _mm_add_ps (bc0, _mm_mul_ps (b0, c0));
            ac1 = _mm_add_ps (ac1, _mm_mul_ps (a1, c1));
            bd1 = _mm_add_ps (bd1, _mm_mul_ps (b1, d1));
            ad1 = _mm_add_ps (ad1, _mm_mul_ps (a1, d1));
            bc1 = _mm_add_ps (bc1, _mm_mul_ps (b1, c1));
        }

        _mm_storeu_ps (sumReal + k, _mm_sub_ps (ac0, bd0));
        _mm_storeu_ps (sumImaginary + k, _mm_add_ps (ad0, bc0));
        _mm_storeu_ps (sumReal + k + 4, _mm_sub_ps (ac1, bd1));
        _mm_storeu_ps (sumImaginary + k + 4, _mm_add_ps (ad1, bc1));
    }

    // The last size - k bins, at most seven, go to the scalar loop, which is called even when none
    // are left.
    scalar::multiplyAddPartitions (hr + k, hi + k, xr + k, xi + k, stride, partitions, sumReal + k, sumImaginary + k, size - k);
}

inline void multiplyAddPartitionsPair (const float* hr, const float* hi, const float* gr, const float* gi, const float* xr,
                                       const float* xi, int stride, int partitions, float* const* sums, int size) noexcept
{
    // sums holds four arrays: the real and imaginary parts of h times x, then those of g times x,
    // both against the same x.
    multiplyAddPartitions (hr, hi, xr, xi, stride, partitions, sums[0], sums[1], size);
    multiplyAddPartitions (gr, gi, xr, xi, stride, partitions, sums[2], sums[3], size);
}

inline void interleave (const float* left, const float* right, float* packed, int n) noexcept
{
    int t = 0;

    for (; t + 4 <= n; t += 4)
    {
        const __m128 l = _mm_loadu_ps (left + t), r = _mm_loadu_ps (right + t);
        // unpacklo gives (l0, r0, l1, r1) and unpackhi gives (l2, r2, l3, r3).
        _mm_storeu_ps (packed + 2 * t, _mm_unpacklo_ps (l, r));
        _mm_storeu_ps (packed + 2 * t + 4, _mm_unpackhi_ps (l, r));
    }

    scalar::interleave (left + t, right + t, packed + 2 * t, n - t);
}

inline void deinterleave (const float* packed, float* left, float* right, int n) noexcept
{
    int j = 0;

    for (; j + 4 <= n; j += 4)
    {
        const __m128 a = _mm_loadu_ps (packed + 2 * j), b = _mm_loadu_ps (packed + 2 * j + 4);
        // The even floats of each eight go to left and the odd ones to right, undoing interleave.
        _mm_storeu_ps (left + j, _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)));
        _mm_storeu_ps (right + j, _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)));
    }

    scalar::deinterleave (packed + 2 * j, left + j, right + j, n - j);
}

// out[i] = the sum over j of taps[j] * recent[i + j], with taps not reversed. So recent must hold
// count + numTaps - 1 floats.
inline void directConvolution (const float* taps, int numTaps, const float* recent, float* out, int count) noexcept
{
    int i = 0;

    // Sixteen outputs at a time, one a lane, so each tap is loaded once for all of them.
    for (; i + 16 <= count; i += 16)
    {
        const float* x = recent + i;
        __m128 s0 = _mm_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;

        for (int j = 0; j < numTaps; ++j)
        {
            const __m128 h = _mm_set1_ps (taps[j]);
            s0 = _mm_add_ps (s0, _mm_mul_ps (h, _mm_loadu_ps (x + j)));
            s1 = _mm_add_ps (s1, _mm_mul_ps (h, _mm_loadu_ps (x + j + 4)));
            s2 = _mm_add_ps (s2, _mm_mul_ps (h, _mm_loadu_ps (x + j + 8)));
            s3 = _mm_add_ps (s3, _mm_mul_ps (h, _mm_loadu_ps (x + j + 12)));
        }

        _mm_storeu_ps (out + i, s0);
        _mm_storeu_ps (out + i + 4, s1);
        _mm_storeu_ps (out + i + 8, s2);
        _mm_storeu_ps (out + i + 12, s3);
    }

    // Then four outputs at a time, and the scalar loop for the rest: a count of 23 goes as 16,
    // then 4, then 3.
    for (; i + 4 <= count; i += 4)
    {
        const float* x = recent + i;
        __m128 s = _mm_setzero_ps();

        for (int j = 0; j < numTaps; ++j)
            s = _mm_add_ps (s, _mm_mul_ps (_mm_set1_ps (taps[j]), _mm_loadu_ps (x + j)));

        _mm_storeu_ps (out + i, s);
    }

    scalar::directConvolution (taps, numTaps, recent + i, out + i, count - i);
}

inline void directConvolutionPair (const float* h, const float* g, int numTaps, const float* recent, float* outH, float* outG,
                                   int count) noexcept
{
    // Both filters read the same recent samples, and each output array is filled by its own full
    // pass.
    directConvolution (h, numTaps, recent, outH, count);
    directConvolution (g, numTaps, recent, outG, count);
}

} // namespace suvel::convolutionkernels::sse2

#endif
