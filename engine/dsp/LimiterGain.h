#pragma once

#include "engine/dsp/Simd.h"

#include <cstdint>
#include <cstring>

namespace suvel
{

/** The limiter's gain over count samples: it drops to a target below it at once and otherwise
    rises towards the target, gain = release gain + (1 - release) target; gains[j] is the gain
    after targets[j]. Returns the last gain. */
inline float followLimiterGainScalar (const float* targets, float* gains, int count, float gain, float release) noexcept
{
    for (int j = 0; j < count; ++j)
    {
        gain = gain > targets[j] ? targets[j] : release * gain + (1.0f - release) * targets[j];
        gains[j] = gain;
    }

    return gain;
}

inline uint32_t bitsOfGain (float x) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

inline float followLimiterGain (const float* targets, float* gains, int count, float gain, float release) noexcept
{
#if SUVEL_SSE2
    // Both outcomes beside the comparison that picks one: each sample waits on the one before, and
    // a branch would be mispredicted whenever the limiter starts or stops pulling down.
    const __m128 keep = _mm_set_ss (release), take = _mm_set_ss (1.0f - release);
    __m128 now = _mm_set_ss (gain);

    for (int j = 0; j < count; ++j)
    {
        const __m128 target = _mm_load_ss (targets + j);
        const __m128 rising = _mm_add_ss (_mm_mul_ss (keep, now), _mm_mul_ss (take, target));
        const __m128 above = _mm_cmpgt_ss (now, target);
        const __m128 next = _mm_or_ps (_mm_and_ps (above, target), _mm_andnot_ps (above, rising));
        _mm_store_ss (gains + j, next);

        // A gain the step left as it was stays so while the target does (at rest, both are
        // usually 1): the rest of such a run is a copy, without the wait on each step.
        if ((_mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_castps_si128 (next), _mm_castps_si128 (now))) & 0xf) == 0xf)
        {
            const float held = _mm_cvtss_f32 (next);
            const uint32_t target0 = bitsOfGain (targets[j]);
            while (j + 1 < count && bitsOfGain (targets[j + 1]) == target0)
                gains[++j] = held;
        }

        now = next;
    }

    return _mm_cvtss_f32 (now);
#else
    return followLimiterGainScalar (targets, gains, count, gain, release);
#endif
}

} // namespace suvel
