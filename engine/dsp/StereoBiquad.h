#pragma once

#include "engine/dsp/Biquad.h"
#include "engine/dsp/VectorMaths.h"


namespace suvel
{

/** Two Biquads with shared coefficients for the left and right channel. The arithmetic is that of
    Biquad::process (transposed direct form II in double precision, float in and out); runChain()
    does it for both channels at once and for several filters in series per sample. */
struct StereoBiquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1[2] = { 0.0, 0.0 };
    double z2[2] = { 0.0, 0.0 };

    /** Takes the coefficients of a designed filter; the state stays, so a running filter can be
        redesigned every slice. */
    void setCoefficients (const Biquad& design) noexcept
    {
        b0 = design.b0;
        b1 = design.b1;
        b2 = design.b2;
        a1 = design.a1;
        a2 = design.a2;
    }

    void clear() noexcept { z1[0] = z1[1] = z2[0] = z2[1] = 0.0; }
};

/** Runs numFilters filters in series over count stereo samples stored interleaved (left, right,
    left, right ...), in place. Each filter hands on a float, as in a chain of Biquads. Keeping the
    filters of one chain in one loop lets their independent recursions overlap. */
template <int numFilters>
void runChain (StereoBiquad* const (&chain)[numFilters], float* interleaved, int count) noexcept
{
#if SUVEL_SSE2
    __m128d b0[numFilters], b1[numFilters], b2[numFilters], a1[numFilters], a2[numFilters];
    __m128d z1[numFilters], z2[numFilters];

    for (int f = 0; f < numFilters; ++f)
    {
        b0[f] = _mm_set1_pd (chain[f]->b0);
        b1[f] = _mm_set1_pd (chain[f]->b1);
        b2[f] = _mm_set1_pd (chain[f]->b2);
        a1[f] = _mm_set1_pd (chain[f]->a1);
        a2[f] = _mm_set1_pd (chain[f]->a2);
        z1[f] = _mm_loadu_pd (chain[f]->z1);
        z2[f] = _mm_loadu_pd (chain[f]->z2);
    }

    for (int j = 0; j < count; ++j)
    {
        auto* pair = reinterpret_cast<__m64*> (interleaved + 2 * j); // __m64 may alias the floats
        __m128 x = _mm_loadl_pi (_mm_setzero_ps(), pair);

        for (int f = 0; f < numFilters; ++f)
        {
            const __m128d in = _mm_cvtps_pd (x);
            const __m128d y = _mm_add_pd (_mm_mul_pd (b0[f], in), z1[f]);
            z1[f] = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1[f], in), _mm_mul_pd (a1[f], y)), z2[f]);
            z2[f] = _mm_sub_pd (_mm_mul_pd (b2[f], in), _mm_mul_pd (a2[f], y));
            x = _mm_cvtpd_ps (y);
        }

        _mm_storel_pi (pair, x);
    }

    for (int f = 0; f < numFilters; ++f)
    {
        _mm_storeu_pd (chain[f]->z1, z1[f]);
        _mm_storeu_pd (chain[f]->z2, z2[f]);
    }
#else
    for (int j = 0; j < count; ++j)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            float x = interleaved[2 * j + ch];

            for (int f = 0; f < numFilters; ++f)
            {
                auto& s = *chain[f];
                const double in = x;
                const double y = s.b0 * in + s.z1[ch];
                s.z1[ch] = s.b1 * in - s.a1 * y + s.z2[ch];
                s.z2[ch] = s.b2 * in - s.a2 * y;
                x = (float) y;
            }

            interleaved[2 * j + ch] = x;
        }
    }
#endif
}

} // namespace suvel
