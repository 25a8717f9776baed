#pragma once

#include "engine/dsp/StereoBiquad.h"

namespace suvel
{

/** One sample of both channels side by side, for stages that put the left and the right channel
    through the same arithmetic at once. Every operation is the scalar one on each channel, so the
    results are exactly those of one channel after the other. With SSE2 the two channels share a
    register; elsewhere they are two floats. */
struct StereoFloat
{
#if SUVEL_SSE2
    __m128 v; // left in lane 0, right in lane 1; lanes 2 and 3 hold zeros or copies

    static StereoFloat of (float left, float right) noexcept { return { _mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right)) }; }
    static StereoFloat all (float x) noexcept { return { _mm_set1_ps (x) }; }
    float left() const noexcept { return _mm_cvtss_f32 (v); }
    float right() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }

    friend StereoFloat operator+ (StereoFloat a, StereoFloat b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend StereoFloat operator- (StereoFloat a, StereoFloat b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend StereoFloat operator* (StereoFloat a, StereoFloat b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
#else
    float l, r;

    static StereoFloat of (float left, float right) noexcept { return { left, right }; }
    static StereoFloat all (float x) noexcept { return { x, x }; }
    float left() const noexcept { return l; }
    float right() const noexcept { return r; }

    friend StereoFloat operator+ (StereoFloat a, StereoFloat b) noexcept { return { a.l + b.l, a.r + b.r }; }
    friend StereoFloat operator- (StereoFloat a, StereoFloat b) noexcept { return { a.l - b.l, a.r - b.r }; }
    friend StereoFloat operator* (StereoFloat a, StereoFloat b) noexcept { return { a.l * b.l, a.r * b.r }; }
#endif

    static StereoFloat load (const float* left, const float* right, int i) noexcept { return of (left[i], right[i]); }

    void store (float* left, float* right, int i) const noexcept
    {
        left[i] = this->left();
        right[i] = this->right();
    }
};

/** A StereoBiquad's coefficients and both channels' states taken into registers for a run of
    samples: process() is StereoBiquad::process on each channel. The states go back into the
    filter with save(). */
class StereoBiquadLanes
{
public:
    explicit StereoBiquadLanes (StereoBiquad& f) noexcept : filter (f)
    {
#if SUVEL_SSE2
        b0 = _mm_set1_pd (f.b0);
        b1 = _mm_set1_pd (f.b1);
        b2 = _mm_set1_pd (f.b2);
        a1 = _mm_set1_pd (f.a1);
        a2 = _mm_set1_pd (f.a2);
        z1 = _mm_set_pd (f.state[1].z1, f.state[0].z1);
        z2 = _mm_set_pd (f.state[1].z2, f.state[0].z2);
#endif
    }

    StereoFloat process (StereoFloat x) noexcept
    {
#if SUVEL_SSE2
        const __m128d in = _mm_cvtps_pd (x.v);
        const __m128d y = _mm_add_pd (_mm_mul_pd (b0, in), z1);
        z1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, in), _mm_mul_pd (a1, y)), z2);
        z2 = _mm_sub_pd (_mm_mul_pd (b2, in), _mm_mul_pd (a2, y));
        return { _mm_cvtpd_ps (y) };
#else
        return { filter.process (0, x.l), filter.process (1, x.r) };
#endif
    }

    /** Both channels start from silence. */
    void reset() noexcept
    {
#if SUVEL_SSE2
        z1 = z2 = _mm_setzero_pd();
#else
        filter.reset();
#endif
    }

    void save() noexcept
    {
#if SUVEL_SSE2
        _mm_storel_pd (&filter.state[0].z1, z1);
        _mm_storeh_pd (&filter.state[1].z1, z1);
        _mm_storel_pd (&filter.state[0].z2, z2);
        _mm_storeh_pd (&filter.state[1].z2, z2);
#endif
    }

private:
    StereoBiquad& filter;
#if SUVEL_SSE2
    __m128d b0, b1, b2, a1, a2, z1, z2;
#endif
};

} // namespace suvel
