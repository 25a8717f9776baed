/*
 * AVX2 and FMA kernels for the amplifier and its oversampler. They cover FIR sums over a mirrored
 * kernel, chains of stereo biquads, an antialiased tanh, the power stage's drive curve, and
 * vectorised log cosh and tanh. There are three biquad forms: one chain, two single filters side
 * by side, or two chains side by side with an optional power entry on the first chain. Each kernel
 * runs its full vector blocks itself and hands any remainder, or any filter count it has no
 * template for, to its `fused` twin, whose per-value arithmetic it repeats. The filter kernels
 * copy coefficients and states into registers on entry and write the states back only on return.
 */
#include "engine/dsp/SimdAvx2.h"

#include <algorithm>

#if SUVEL_AVX2
 #include <immintrin.h>
 // Applies to the marked functions only, so the rest of the program keeps its baseline instruction
 // set.
 #define SUVEL_AVX2_TARGET __attribute__ ((target ("avx2,fma")))

 #if defined(__GLIBC__) && defined(__x86_64__)
  // Only glibc on x86-64 is taken to provide these vector maths symbols; elsewhere logCosh and
  // both tanh kernels become the fused loops.
  #define SUVEL_AVX2_LIBMVEC 1

// glibc's vector maths library for the AVX2 calling convention, within a few ulps like its SSE2 one.
extern "C"
{
    // These are declared under their vector-ABI names so the linker binds libmvec's AVX2 variants,
    // which take four doubles or eight floats per call with no mask.
    SUVEL_AVX2_TARGET __m256d _ZGVdN4v_exp (__m256d);
    SUVEL_AVX2_TARGET __m256d _ZGVdN4v_log1p (__m256d);
    SUVEL_AVX2_TARGET __m256 _ZGVdN8v_tanhf (__m256);
}
 #else
  #define SUVEL_AVX2_LIBMVEC 0
 #endif
#endif

namespace suvel::simd
{

#if SUVEL_AVX2
namespace avx2
{

// Each output adds its taps in the order q = 0, 1, ... with one fused multiply-add per tap,
// exactly as the twin does. Reads reach back to newer[-(numTaps - 1)] and forward to older[count +
// numTaps - 2], so the caller must keep both ranges valid.
SUVEL_AVX2_TARGET void symmetricSums (const float* older, const float* newer, const float* taps, int numTaps, float* out, int count) noexcept
{
    int j = 0;

    // The loop takes sixteen outputs at a time in two independent accumulators, so a tap's two
    // fused multiply-adds do not wait on each other. With count 21, this loop covers j = 0..15,
    // the eight-wide loop does not run, and the scalar loop covers j = 16..20.
    for (; j + 16 <= count; j += 16)
    {
        __m256 sum0 = _mm256_setzero_ps(), sum1 = _mm256_setzero_ps();

        for (int q = 0; q < numTaps; ++q)
        {
            const __m256 tap = _mm256_broadcast_ss (taps + q);
            // As q grows, newer is walked backwards, pairing older[j + q] with newer[j - q]. The
            // add rounds before the fused multiply-add, matching the twin.
            sum0 = _mm256_fmadd_ps (_mm256_add_ps (_mm256_loadu_ps (older + j + q), _mm256_loadu_ps (newer + j - q)), tap, sum0);
            sum1 = _mm256_fmadd_ps (_mm256_add_ps (_mm256_loadu_ps (older + j + 8 + q), _mm256_loadu_ps (newer + j + 8 - q)), tap, sum1);
        }

        _mm256_storeu_ps (out + j, sum0);
        _mm256_storeu_ps (out + j + 8, sum1);
    }

    for (; j + 8 <= count; j += 8)
    {
        __m256 sum = _mm256_setzero_ps();

        for (int q = 0; q < numTaps; ++q)
            sum = _mm256_fmadd_ps (_mm256_add_ps (_mm256_loadu_ps (older + j + q), _mm256_loadu_ps (newer + j - q)),
                                   _mm256_broadcast_ss (taps + q), sum);

        _mm256_storeu_ps (out + j, sum);
    }

    // The rest the same way, one value at a time, so that no output depends on where a block ends.
    for (; j < count; ++j)
    {
        // The scalar fused intrinsics keep the single rounding of the vector lanes, so the tail
        // matches the blocks and the twin.
        __m128 sum = _mm_setzero_ps();

        for (int q = 0; q < numTaps; ++q)
            sum = _mm_fmadd_ss (_mm_add_ss (_mm_load_ss (older + j + q), _mm_load_ss (newer + j - q)), _mm_load_ss (taps + q), sum);

        out[j] = _mm_cvtss_f32 (sum);
    }
}

namespace
{
    /** One filter's coefficients in vectors of two or four lanes, with both a's negated. */
    struct PairCoefficients
    {
        // Each field broadcasts one coefficient to both channels. The feedback ones are stored
        // negated so every state update is one fused multiply-add.
        __m128d b0, b1, b2, minusA1, minusA2;
    };

    // There are four lanes: the left and right channels of two filters.
    struct QuadCoefficients
    {
        __m256d b0, b1, b2, minusA1, minusA2;
    };

    /** p, which the compiler then cannot prove unchanged: in a loop it reads the values p points to
        where they are used instead of holding them in registers. The filter loops keep their
        coefficients so, for the registers to hold every state: a spilled state would put a store and
        a load on its recursion, which sets the pace. */
    template <typename T>
    inline T* fromMemory (T* p) noexcept
    {
        // No instruction is emitted; the optimizer only loses what it knew about p.
        asm ("" : "+r" (p));
        return p;
    }

    /** Two floats (a stereo pair) widened to two doubles, and back. */
    SUVEL_AVX2_TARGET inline __m128d loadWidened (const float* p) noexcept
    {
        // Both floats of a stereo pair are loaded as one 64-bit value and widened, with the left
        // channel in lane 0 and the right in lane 1.
        return _mm_cvtps_pd (_mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p))));
    }

    SUVEL_AVX2_TARGET inline void storeNarrowed (float* p, __m128d x) noexcept
    {
        // Both lanes are rounded to float and written back over the same pair with one 64-bit
        // store.
        _mm_store_sd (reinterpret_cast<double*> (p), _mm_castps_pd (_mm_cvtpd_ps (x)));
    }

    // numFilters is a template constant so the filter loop unrolls and every z1 and z2 can stay in
    // a register for the whole sample loop.
    template <int numFilters>
    SUVEL_AVX2_TARGET void runBiquadsOf (StereoBiquad* const* chain, float* interleaved, int count) noexcept
    {
        PairCoefficients coefficients[numFilters];
        __m128d z1[numFilters], z2[numFilters];

        for (int f = 0; f < numFilters; ++f)
        {
            const auto& c = *chain[f];
            coefficients[f] = { _mm_set1_pd (c.b0), _mm_set1_pd (c.b1), _mm_set1_pd (c.b2), _mm_set1_pd (-c.a1), _mm_set1_pd (-c.a2) };
            // _mm_set_pd takes the high lane first, so state[0] lands in lane 0, beside the left
            // sample.
            z1[f] = _mm_set_pd (c.state[1].z1, c.state[0].z1);
            z2[f] = _mm_set_pd (c.state[1].z2, c.state[0].z2);
        }

        for (int j = 0; j < count; ++j)
        {
            __m128d x = loadWidened (interleaved + 2 * j);
            __m128d y = x;
            // The pointer is taken once per sample, which forces the coefficient loads inside the
            // loop and leaves the registers to the states.
            const auto* c = fromMemory (coefficients);

            for (int f = 0; f < numFilters; ++f)
            {
                // This is the same transposed recursion, with the same operand order, as
                // fused::biquad, so each channel matches the twin value for value.
                y = _mm_fmadd_pd (c[f].b0, x, z1[f]);
                z1[f] = _mm_fmadd_pd (c[f].minusA1, y, _mm_fmadd_pd (c[f].b1, x, z2[f]));
                z2[f] = _mm_fmadd_pd (c[f].minusA2, y, _mm_mul_pd (c[f].b2, x));

                x = y;
            }

            storeNarrowed (interleaved + 2 * j, y);
        }

        // States go back through memory: lane 0 to state[0] and lane 1 to state[1].
        for (int f = 0; f < numFilters; ++f)
        {
            alignas (16) double first[2], second[2];
            _mm_store_pd (first, z1[f]);
            _mm_store_pd (second, z2[f]);
            chain[f]->state[0] = { first[0], second[0] };
            chain[f]->state[1] = { first[1], second[1] };
        }
    }
}

// Only one to four filters have unrolled versions; any other count runs the fused loop.
void runBiquads (StereoBiquad* const* chain, int numFilters, float* interleaved, int count) noexcept
{
    switch (numFilters)
    {
        case 1: runBiquadsOf<1> (chain, interleaved, count); break;
        case 2: runBiquadsOf<2> (chain, interleaved, count); break;
        case 3: runBiquadsOf<3> (chain, interleaved, count); break;
        case 4: runBiquadsOf<4> (chain, interleaved, count); break;
        default: fused::runBiquads (chain, numFilters, interleaved, count); break;
    }
}

// Both filters fill one four-lane register, so one pass of the recursion serves both. They share
// count, and each writes only its own buffer.
SUVEL_AVX2_TARGET void runBiquadsSideBySide (StereoBiquad& first, float* firstInterleaved, StereoBiquad& second, float* secondInterleaved, int count) noexcept
{
    // Lanes 0 and 1 hold the first filter's left and right channel, lanes 2 and 3 the second's.
    const __m256d b0 = _mm256_setr_pd (first.b0, first.b0, second.b0, second.b0);
    const __m256d b1 = _mm256_setr_pd (first.b1, first.b1, second.b1, second.b1);
    const __m256d b2 = _mm256_setr_pd (first.b2, first.b2, second.b2, second.b2);
    const __m256d minusA1 = _mm256_setr_pd (-first.a1, -first.a1, -second.a1, -second.a1);
    const __m256d minusA2 = _mm256_setr_pd (-first.a2, -first.a2, -second.a2, -second.a2);
    __m256d z1 = _mm256_setr_pd (first.state[0].z1, first.state[1].z1, second.state[0].z1, second.state[1].z1);
    __m256d z2 = _mm256_setr_pd (first.state[0].z2, first.state[1].z2, second.state[0].z2, second.state[1].z2);

    for (int j = 0; j < count; ++j)
    {
        // One 64-bit load per pair puts the first filter's pair in the low half and the second's
        // in the high half, giving the four floats L1 R1 L2 R2.
        const __m128 pairs = _mm_castpd_ps (_mm_loadh_pd (_mm_load_sd (reinterpret_cast<const double*> (firstInterleaved + 2 * j)),
                                                          reinterpret_cast<const double*> (secondInterleaved + 2 * j)));
        const __m256d x = _mm256_cvtps_pd (pairs);
        const __m256d y = _mm256_fmadd_pd (b0, x, z1);
        z1 = _mm256_fmadd_pd (minusA1, y, _mm256_fmadd_pd (b1, x, z2));
        z2 = _mm256_fmadd_pd (minusA2, y, _mm256_mul_pd (b2, x));
        // The four rounded outputs are split again: the low 64 bits go to the first buffer and the
        // high 64 bits to the second.
        const __m128d out = _mm_castps_pd (_mm256_cvtpd_ps (y));
        _mm_store_sd (reinterpret_cast<double*> (firstInterleaved + 2 * j), out);
        _mm_storeh_pd (reinterpret_cast<double*> (secondInterleaved + 2 * j), out);
    }

    // Lanes 0 and 1 go back to first and lanes 2 and 3 to second, the order used by the setr calls
    // on entry.
    alignas (32) double z1s[4], z2s[4];
    _mm256_store_pd (z1s, z1);
    _mm256_store_pd (z2s, z2);
    first.state[0] = { z1s[0], z2s[0] };
    first.state[1] = { z1s[1], z2s[1] };
    second.state[0] = { z1s[2], z2s[2] };
    second.state[1] = { z1s[3], z2s[3] };
}

namespace
{
    /** Lanes 0 and 1 run the first chain's filter f, lanes 2 and 3 the second's; past the second
        chain's end its lanes run on zero coefficients and their results are not used. */
    template <int numFirst, bool withEntry>
    SUVEL_AVX2_TARGET void runChainsOf (StereoBiquad* const* first, float* firstInterleaved,
                                        StereoBiquad* const* second, int numSecond, float* secondInterleaved, int count,
                                        const PowerEntry* entry) noexcept
    {
        // The arrays are sized by the longer chain, and filter f of each chain shares entry f.
        QuadCoefficients coefficients[numFirst];
        __m256d z1[numFirst], z2[numFirst];

        for (int f = 0; f < numFirst; ++f)
        {
            const auto& a = *first[f];
            StereoBiquad unused;
            unused.b0 = 0.0;
            // Lanes past the second chain's end run on unused, and their states are never stored
            // back.
            const auto& b = f < numSecond ? *second[f] : unused;
            coefficients[f] = { _mm256_setr_pd (a.b0, a.b0, b.b0, b.b0), _mm256_setr_pd (a.b1, a.b1, b.b1, b.b1),
                                _mm256_setr_pd (a.b2, a.b2, b.b2, b.b2), _mm256_setr_pd (-a.a1, -a.a1, -b.a1, -b.a1),
                                _mm256_setr_pd (-a.a2, -a.a2, -b.a2, -b.a2) };
            z1[f] = _mm256_setr_pd (a.state[0].z1, a.state[1].z1, b.state[0].z1, b.state[1].z1);
            z2[f] = _mm256_setr_pd (a.state[0].z2, a.state[1].z2, b.state[0].z2, b.state[1].z2);
        }

        // The follower is held here for the run, so that its level stays in a register.
        LevelFollower follower = withEntry ? *entry->follower : LevelFollower (0.0f, 0.0f, 0.0f);
        // When withEntry is false, master and levels are null and the loop never reads them.
        const PowerEntry power { withEntry ? entry->master : nullptr, withEntry ? entry->levels : nullptr, &follower };

        for (int j = 0; j < count; ++j)
        {
            const __m128 pairs = _mm_castpd_ps (_mm_loadh_pd (_mm_load_sd (reinterpret_cast<const double*> (firstInterleaved + 2 * j)),
                                                              reinterpret_cast<const double*> (secondInterleaved + 2 * j)));
            __m256d x = _mm256_cvtps_pd (pairs);
            __m256d y = x, secondOut = x;
            const auto* c = fromMemory (coefficients);

            for (int f = 0; f < numFirst; ++f)
            {
                y = _mm256_fmadd_pd (c[f].b0, x, z1[f]);
                z1[f] = _mm256_fmadd_pd (c[f].minusA1, y, _mm256_fmadd_pd (c[f].b1, x, z2[f]));
                z2[f] = _mm256_fmadd_pd (c[f].minusA2, y, _mm256_mul_pd (c[f].b2, x));

                // The second chain's output is taken at its own last filter; later filters still
                // run on its lanes but those values are dropped. With numSecond 2 and numFirst 4,
                // secondOut is y after f = 1.
                if (f == numSecond - 1)
                    secondOut = y;

                x = y;
            }

            // Mask 0xc takes lanes 2 and 3 from secondOut, giving the first chain's final L and R
            // in lanes 0 and 1 and the second chain's in lanes 2 and 3, rounded to four floats.
            __m128 outs = _mm256_cvtpd_ps (_mm256_blend_pd (y, secondOut, 0xc));

            if constexpr (withEntry)
            {
                // PowerEntry::take on the first chain's pair: products and a comparison only.
                const __m128 scaled = _mm_mul_ps (outs, _mm_set1_ps (power.master[j]));
                // Only the first chain's two lanes feed the level; the squares in lanes 2 and 3
                // are ignored.
                const __m128 squares = _mm_mul_ps (scaled, scaled);
                // right > left ? right : left, which is std::max (left, right) for NaNs too.
                const __m128 larger = _mm_max_ss (_mm_shuffle_ps (squares, squares, _MM_SHUFFLE (1, 1, 1, 1)), squares);
                // levels[j] gets the larger of the two scaled channels' squares.
                _mm_store_ss (power.levels + j, larger);
                power.followBehind (j);
                // Mask 0xc keeps the second chain's lanes unscaled, so only the first chain's pair
                // leaves multiplied by master[j].
                outs = _mm_blend_ps (scaled, outs, 0xc);
            }

            const __m128d out = _mm_castps_pd (outs);
            _mm_store_sd (reinterpret_cast<double*> (firstInterleaved + 2 * j), out);
            // The low 64 bits go to the first buffer and the high 64 bits to the second, as in
            // runBiquadsSideBySide.
            _mm_storeh_pd (reinterpret_cast<double*> (secondInterleaved + 2 * j), out);
        }

        if constexpr (withEntry)
        {
            // finish runs on the local entry, whose follower is the copy, before that copy
            // replaces the caller's follower.
            power.finish (count);
            *entry->follower = follower;
        }

        for (int f = 0; f < numFirst; ++f)
        {
            alignas (32) double z1s[4], z2s[4];
            _mm256_store_pd (z1s, z1[f]);
            _mm256_store_pd (z2s, z2[f]);
            first[f]->state[0] = { z1s[0], z2s[0] };
            first[f]->state[1] = { z1s[1], z2s[1] };

            // The second chain's states are written only for its own filters, so padding lanes
            // never reach a real filter.
            if (f < numSecond)
            {
                second[f]->state[0] = { z1s[2], z2s[2] };
                second[f]->state[1] = { z1s[3], z2s[3] };
            }
        }
    }
}

namespace
{
    // Turns the runtime numFirst into a template argument; longer chains go to the fused twin.
    template <bool withEntry>
    void runChainsWith (StereoBiquad* const* first, int numFirst, float* firstInterleaved,
                        StereoBiquad* const* second, int numSecond, float* secondInterleaved, int count, const PowerEntry* entry) noexcept
    {
        switch (numFirst)
        {
            case 1: runChainsOf<1, withEntry> (first, firstInterleaved, second, numSecond, secondInterleaved, count, entry); break;
            case 2: runChainsOf<2, withEntry> (first, firstInterleaved, second, numSecond, secondInterleaved, count, entry); break;
            case 3: runChainsOf<3, withEntry> (first, firstInterleaved, second, numSecond, secondInterleaved, count, entry); break;
            case 4: runChainsOf<4, withEntry> (first, firstInterleaved, second, numSecond, secondInterleaved, count, entry); break;
            default: fused::runChainsSideBySide (first, numFirst, firstInterleaved, second, numSecond, secondInterleaved, count, entry); break;
        }
    }
}

void runChainsSideBySide (StereoBiquad* const* first, int numFirst, float* firstInterleaved,
                          StereoBiquad* const* second, int numSecond, float* secondInterleaved, int count,
                          const PowerEntry* entry) noexcept
{
    // The paired kernel needs the second chain to fit in the first chain's lanes. An empty second
    // chain, or one longer than the first, goes to the fused loop, which runs each chain
    // separately. entry decides at compile time whether the power code is in the loop.
    if (numSecond < 1 || numSecond > numFirst)
        fused::runChainsSideBySide (first, numFirst, firstInterleaved, second, numSecond, secondInterleaved, count, entry);
    else if (entry != nullptr)
        runChainsWith<true> (first, numFirst, firstInterleaved, second, numSecond, secondInterleaved, count, entry);
    else
        runChainsWith<false> (first, numFirst, firstInterleaved, second, numSecond, secondInterleaved, count, entry);
}

// Blocks of four outputs divide the antiderivative difference by the input difference lanes
// samples back. Indices down to -lanes must be readable.
SUVEL_AVX2_TARGET void antialiasedTanh (const double* u, const double* f, int lanes, int count, float offset, float* out, int outStride) noexcept
{
    // Clearing the sign bit with andnot gives |d| for the threshold test.
    const __m256d signBit = _mm256_set1_pd (-0.0), threshold = _mm256_set1_pd (1.0e-5);
    const __m128 offsets = _mm_set1_ps (offset);
    int k = 0;

    for (; k + 4 <= count; k += 4)
    {
        const __m256d u1 = _mm256_loadu_pd (u + k), u0 = _mm256_loadu_pd (u + k - lanes);
        const __m256d difference = _mm256_sub_pd (u1, u0);
        const __m256d quotient = _mm256_div_pd (_mm256_sub_pd (_mm256_loadu_pd (f + k), _mm256_loadu_pd (f + k - lanes)), difference);
        // Bit i is set when lane i has |d| > 1e-5. The ordered compare clears it for a NaN
        // difference, which then takes the tanh path, as the twin's comparison does.
        const int apart = _mm256_movemask_pd (_mm256_cmp_pd (_mm256_andnot_pd (signBit, difference), threshold, _CMP_GT_OQ));
        __m128 values = _mm256_cvtpd_ps (quotient);

        // A mask of 0xf means all four lanes are far enough apart, so every quotient stands.
        if (apart != 0xf)
        {
            // Inputs too close for the quotient to be accurate: tanh of their mean, rarely needed.
            alignas (16) float lane[4];
            _mm_store_ps (lane, values);

            for (int i = 0; i < 4; ++i)
                if ((apart & (1 << i)) == 0)
                    lane[i] = (float) std::tanh ((u[k + i] + u[k + i - lanes]) * 0.5);

            values = _mm_load_ps (lane);
        }

        // The offset is subtracted in float after rounding, in the same order as the twin's
        // (float) shaped - offset.
        values = _mm_sub_ps (values, offsets);

        if (outStride == 1)
        {
            _mm_storeu_ps (out + k, values);
        }
        else
        {
            // With outStride 2, each value is written twice: unpacklo gives v0 v0 v1 v1 and
            // unpackhi gives v2 v2 v3 v3, filling eight floats from out + 2k.
            _mm_storeu_ps (out + 2 * k, _mm_unpacklo_ps (values, values));
            _mm_storeu_ps (out + 2 * k + 4, _mm_unpackhi_ps (values, values));
        }
    }

    // All three pointers advance by k, so the twin's u[-lanes] is this call's u[k - lanes]. With
    // count 10, this loop covers k = 0..7 and the twin does the last two.
    fused::antialiasedTanh (u + k, f + k, lanes, count - k, offset, out + k * outStride, outStride);
}

SUVEL_AVX2_TARGET void powerDrive (const float* level, float* drive, int count) noexcept
{
    // For example, level 1 gives root 1 and 1.2 / 1.15 = 1.0435, while level 9 gives root 3,
    // limited to 2, and 1.2 / 1.3 = 0.923.
    const __m256 limit = _mm256_set1_ps (2.0f), slope = _mm256_set1_ps (0.15f), one = _mm256_set1_ps (1.0f);
    const __m256 top = _mm256_set1_ps (1.2f);
    int k = 0;

    for (; k + 8 <= count; k += 8)
    {
        // x < 2 ? x : 2, as std::min (2.0f, x) takes it, also for a NaN.
        const __m256 root = _mm256_min_ps (_mm256_sqrt_ps (_mm256_loadu_ps (level + k)), limit);
        // The single-rounding fmadd and the IEEE division match multiplyAdd and / in the twin.
        _mm256_storeu_ps (drive + k, _mm256_div_ps (top, _mm256_fmadd_ps (slope, root, one)));
    }

    // Fewer than eight levels remain here; the twin handles them one at a time.
    fused::powerDrive (level + k, drive + k, count - k);
}

 #if SUVEL_AVX2_LIBMVEC
namespace
{
    SUVEL_AVX2_TARGET inline __m256d logCoshOf (__m256d x) noexcept
    {
        // log cosh is even, so the sign is cleared first.
        const __m256d a = _mm256_andnot_pd (_mm256_set1_pd (-0.0), x);
        const __m256d log2 = _mm256_set1_pd (ln2);
        // exp (-2a) lies in (0, 1], so log1p adds at most log 2. At u = 0 it adds exactly log 2
        // and the result is 0.
        const __m256d full = _mm256_sub_pd (_mm256_add_pd (a, _ZGVdN4v_log1p (_ZGVdN4v_exp (_mm256_mul_pd (_mm256_set1_pd (-2.0), a)))), log2);
        // From |u| = 20 on, log1p (exp (-2|u|)) is below half an ulp of |u| and cannot change the sum.
        return _mm256_blendv_pd (full, _mm256_sub_pd (a, log2), _mm256_cmp_pd (a, _mm256_set1_pd (20.0), _CMP_GE_OQ));
    }
}

// Full blocks of four go straight through. A remainder is copied into a padded buffer so the
// vector call never reads or writes past count.
SUVEL_AVX2_TARGET void logCosh (const double* u, double* out, int count) noexcept
{
    int k = 0;
    for (; k + 4 <= count; k += 4)
        _mm256_storeu_pd (out + k, logCoshOf (_mm256_loadu_pd (u + k)));

    if (k < count)
    {
        // The zero padding gives the unused lanes finite inputs, and their results are discarded.
        alignas (32) double rest[4] = { 0.0, 0.0, 0.0, 0.0 };
        std::copy (u + k, u + count, rest);
        _mm256_store_pd (rest, logCoshOf (_mm256_load_pd (rest)));
        std::copy (rest, rest + (count - k), out + k);
    }
}

// The kernel runs eight floats per libmvec call. The last partial block is padded with zeros and
// only count - k values are copied back.
SUVEL_AVX2_TARGET void tanh (float* x, int count) noexcept
{
    int k = 0;
    for (; k + 8 <= count; k += 8)
        _mm256_storeu_ps (x + k, _ZGVdN8v_tanhf (_mm256_loadu_ps (x + k)));

    if (k < count)
    {
        alignas (32) float rest[8] = {};
        std::copy (x + k, x + count, rest);
        _mm256_store_ps (rest, _ZGVdN8v_tanhf (_mm256_load_ps (rest)));
        std::copy (rest, rest + (count - k), x + k);
    }
}

SUVEL_AVX2_TARGET void tanhOfFirstInPairs (float* x, int count) noexcept
{
    // Gathers the even lanes of eight floats into the low 128 bits and the odd lanes into the high
    // 128 bits.
    const __m256i firstOfEachPair = _mm256_setr_epi32 (0, 2, 4, 6, 1, 3, 5, 7);
    int k = 0;

    for (; k + 8 <= count; k += 8)
    {
        float* p = x + 2 * k;
        // The eight first values of sixteen, in order: even lanes of each half, halves joined.
        const __m256 low = _mm256_permutevar8x32_ps (_mm256_loadu_ps (p), firstOfEachPair);
        const __m256 high = _mm256_permutevar8x32_ps (_mm256_loadu_ps (p + 8), firstOfEachPair);
        // 0x20 joins the two low halves: the first members of pairs 0 to 3 from low, then pairs 4
        // to 7 from high.
        const __m256 t = _ZGVdN8v_tanhf (_mm256_permute2f128_ps (low, high, 0x20));
        // Each value twice: t0 t0 t1 t1 ... across both results.
        const __m256 lowPairs = _mm256_unpacklo_ps (t, t), highPairs = _mm256_unpackhi_ps (t, t);
        // unpack works within 128-bit halves, giving t0 t0 t1 t1 | t4 t4 t5 t5 and t2 t2 t3 t3 |
        // t6 t6 t7 t7. 0x20 joins the low halves (t0..t3 doubled) and 0x31 joins the high halves
        // (t4..t7).
        _mm256_storeu_ps (p, _mm256_permute2f128_ps (lowPairs, highPairs, 0x20));
        _mm256_storeu_ps (p + 8, _mm256_permute2f128_ps (lowPairs, highPairs, 0x31));
    }

    if (k < count)
    {
        // The remainder, at most seven values, is gathered into a zeroed buffer, run through one
        // call, and written to both members of each pair.
        alignas (32) float rest[8] = {};
        for (int j = k; j < count; ++j)
            rest[j - k] = x[2 * j];

        _mm256_store_ps (rest, _ZGVdN8v_tanhf (_mm256_load_ps (rest)));

        for (int j = k; j < count; ++j)
            x[2 * j] = x[2 * j + 1] = rest[j - k];
    }
}
 #else
// Without libmvec, the three maths kernels are the fused loops.
void logCosh (const double* u, double* out, int count) noexcept { fused::logCosh (u, out, count); }
void tanh (float* x, int count) noexcept { fused::tanh (x, count); }
void tanhOfFirstInPairs (float* x, int count) noexcept { fused::tanhOfFirstInPairs (x, count); }
 #endif

} // namespace avx2
#endif

} // namespace suvel::simd
