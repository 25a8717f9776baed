#include "engine/dsp/StereoDelayLine.h"

#include "engine/dsp/VectorPath.h"

#if SUVEL_SSE2 && SUVEL_WIDE_VECTOR_CODE
 #include <immintrin.h>
#endif

namespace suvel
{

namespace
{
#if SUVEL_SSE2 && SUVEL_WIDE_VECTOR_CODE
    /** readBackPair's common case for two samples at a time, from sample `from`: the taps of samples
        j and j + 1 made in the four lanes, and each sample's two reads side by side. Returns the
        first sample not read: count, one whose pair leaves the common case, or the last of an odd
        run. AVX without FMA, so that no product is fused into a sum: each lane rounds as
        DelayLine::makeTapLanes and the pair's reads do. */
    __attribute__ ((target ("avx"))) int readBackPairsWide (const StereoFrame* frames, int size, int writePosition,
                                                           const double* delaysA, const double* delaysB, int newestAge,
                                                           StereoFrame* outA, StereoFrame* outB, int from, int count) noexcept
    {
        const __m256d zero = _mm256_setzero_pd(), longest = _mm256_set1_pd ((double) (size - 5));
        const __m256d one = _mm256_set1_pd (1.0), two = _mm256_set1_pd (2.0), x0Alone = _mm256_set1_pd (1.0);
        const __m256d signBit = _mm256_set1_pd (-0.0), sixth = _mm256_set1_pd (1.0 / 6.0), half = _mm256_set1_pd (0.5);
        const __m128i ringSize = _mm_set1_epi32 (size), lowestAge = _mm_set1_epi32 (1);
        const __m128i lowestIndex = _mm_set1_epi32 (0), highestIndex = _mm_set1_epi32 (size - 2);
        const float* slots = reinterpret_cast<const float*> (frames);

        int j = from;
        for (; j + 2 <= count; j += 2)
        {
            // Lanes: tap a at j, j + 1, tap b at j, j + 1.
            const __m256d delays = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (delaysA + j)), _mm_loadu_pd (delaysB + j), 1);
            const __m256d d = _mm256_min_pd (_mm256_max_pd (delays, zero), longest);
            const __m256d whole = _mm256_ceil_pd (d);
            const __m128i ages = _mm256_cvttpd_epi32 (whole);

            // One past the newest slot at each sample's moment, then each read's x0.
            int then0 = writePosition - (newestAge - j), then1 = then0 + 1;
            then0 += then0 < 0 ? size : 0;
            then1 += then1 < 0 ? size : 0;
            __m128i index = _mm_sub_epi32 (_mm_setr_epi32 (then0 - 1, then1 - 1, then0 - 1, then1 - 1), ages);
            index = _mm_add_epi32 (index, _mm_and_si128 (_mm_cmplt_epi32 (index, lowestIndex), ringSize));
            const __m128i inside = _mm_and_si128 (_mm_cmpgt_epi32 (ages, lowestAge),
                                                  _mm_and_si128 (_mm_cmpgt_epi32 (index, lowestIndex), _mm_cmplt_epi32 (index, highestIndex)));
            if (_mm_movemask_epi8 (inside) != 0xffff)
                return j;

            const __m256d t = _mm256_sub_pd (whole, d);
            const __m256d tp1 = _mm256_add_pd (t, one), tm1 = _mm256_sub_pd (t, one), tm2 = _mm256_sub_pd (t, two);
            const __m256d onSlot = _mm256_cmp_pd (t, zero, _CMP_EQ_OQ);
            const __m256d w[4] {
                _mm256_blendv_pd (_mm256_mul_pd (_mm256_mul_pd (_mm256_mul_pd (_mm256_xor_pd (t, signBit), tm1), tm2), sixth), zero, onSlot),
                _mm256_blendv_pd (_mm256_mul_pd (_mm256_mul_pd (_mm256_mul_pd (tp1, tm1), tm2), half), x0Alone, onSlot),
                _mm256_blendv_pd (_mm256_xor_pd (_mm256_mul_pd (_mm256_mul_pd (_mm256_mul_pd (tp1, t), tm2), half), signBit), zero, onSlot),
                _mm256_blendv_pd (_mm256_mul_pd (_mm256_mul_pd (_mm256_mul_pd (tp1, t), tm1), sixth), zero, onSlot),
            };

            alignas (16) int32_t at[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (at), index);

            for (int k = 0; k < 2; ++k)
            {
                // Both reads of the sample side by side: (a left, a right, b left, b right) per slot.
                const float* a = slots + 2 * (at[k] - 1);
                const float* b = slots + 2 * (at[k + 2] - 1);
                const __m128 olderA = _mm_loadu_ps (a), newerA = _mm_loadu_ps (a + 4);
                const __m128 olderB = _mm_loadu_ps (b), newerB = _mm_loadu_ps (b + 4);
                __m256d weight[4];
                for (int m = 0; m < 4; ++m)
                    weight[m] = k == 0 ? _mm256_unpacklo_pd (w[m], w[m]) : _mm256_unpackhi_pd (w[m], w[m]);

                const __m256d y = _mm256_add_pd (_mm256_add_pd (_mm256_add_pd (_mm256_mul_pd (weight[0], _mm256_cvtps_pd (_mm_movelh_ps (olderA, olderB))),
                                                                               _mm256_mul_pd (weight[1], _mm256_cvtps_pd (_mm_movehl_ps (olderB, olderA)))),
                                                                 _mm256_mul_pd (weight[2], _mm256_cvtps_pd (_mm_movelh_ps (newerA, newerB)))),
                                                 _mm256_mul_pd (weight[3], _mm256_cvtps_pd (_mm_movehl_ps (newerB, newerA))));
                const __m128 out = _mm256_cvtpd_ps (y);
                _mm_storel_pi (reinterpret_cast<__m64*> (outA + j + k), out);
                _mm_storeh_pi (reinterpret_cast<__m64*> (outB + j + k), out);
            }
        }

        return j;
    }
#endif
} // namespace

void StereoDelayLine::readBackPairRun (const double* delaysA, const double* delaysB, int newestAge, const StereoFrame* overwritten,
                                       int count, StereoFrame* outA, StereoFrame* outB) const noexcept
{
#if SUVEL_SSE2 && SUVEL_WIDE_VECTOR_CODE
    const bool wide = size >= 5 && wideVectorsInUse();
#endif

    for (int j = 0; j < count; ++j)
    {
#if SUVEL_SSE2 && SUVEL_WIDE_VECTOR_CODE
        if (wide)
        {
            j = readBackPairsWide (frames.data(), size, writePosition, delaysA, delaysB, newestAge, outA, outB, j, count);
            if (j >= count)
                break;
        }
#endif

        // A sample the wide pairs left: outside the common case, or the last of an odd run.
        simd::FloatPair a, b;
        readBackPair (delaysA[j], delaysB[j], newestAge - j, overwritten, count, a, b);
        outA[j] = { simd::left (a), simd::right (a) };
        outB[j] = { simd::left (b), simd::right (b) };
    }
}

simd::FloatPair StereoDelayLine::readAcrossEdges (const DelayLine::Tap& tap) const noexcept
{
    if (size < 5)
        return simd::bothFloats (0.0f);

    int i = writePosition - 1 - tap.age;
    if (i < 0)
        i += size;

    const double* w = tap.weights;
    const StereoFrame xm1 = slot (i - 1), x0 = slot (i), x1 = slot (i + 1), x2 = slot (i + 2);
    return simd::makeFloats ((float) (w[0] * xm1.left + w[1] * x0.left + w[2] * x1.left + w[3] * x2.left),
                             (float) (w[0] * xm1.right + w[1] * x0.right + w[2] * x1.right + w[3] * x2.right));
}

void StereoDelayLine::writeKeeping (const StereoFrame* x, int count, StereoFrame* overwritten) noexcept
{
    for (int k = 0, index = writePosition; k < count; ++k, index = index + 1 < size ? index + 1 : 0)
        overwritten[k] = frames[(size_t) index];

    write (x, count);
}

simd::FloatPair StereoDelayLine::readBackAcrossEdges (int then, int i, const DelayLine::Tap& tap, int newestAge,
                                                      const StereoFrame* overwritten, int count) const noexcept
{
    // Across the ring's end, or reaching slots written since that moment (read () takes the oldest
    // frames for points newer than the newest): each slot as it was then.
    float s[8];
    for (int k = 0; k < 4; ++k)
    {
        int index = i - 1 + k;
        index = index < 0 ? index + size : (index >= size ? index - size : index);
        int since = index - then;
        if (since < 0)
            since += size;

        const StereoFrame frame = since < newestAge ? overwritten[count - newestAge + since] : frames[(size_t) index];
        s[2 * k] = frame.left;
        s[2 * k + 1] = frame.right;
    }

    return simd::thirdOrderFrames (s, tap.weights);
}

} // namespace suvel
