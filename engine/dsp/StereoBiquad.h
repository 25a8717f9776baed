#pragma once

#include "engine/dsp/Biquad.h"
#include "engine/dsp/VectorMaths.h"

#include <cmath>

namespace suvel
{

/** One filter for both channels of a stage: the coefficients are shared, each channel has its own
    state (index 0 left, 1 right). The arithmetic is that of Biquad::process (transposed direct form
    II in double precision, float in and out), per sample and channel with process(), or for both
    channels and several filters in series at once with runChain().

    Each channel's z1 and z2 sit together, not the two channels' z1 side by side: with the latter,
    GCC 12's straight-line vectoriser pairs the channels of a chain and drops the float rounding
    between its filters. */
struct StereoBiquad
{
    struct State
    {
        double z1 = 0.0, z2 = 0.0;
    };

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    State state[2];

    /** Designs the response with designBiquad; the state stays, so a running filter can be
        redesigned every slice. */
    void design (int type, double sampleRate, double frequency, double q, double gainDb) noexcept
    {
        Biquad designed;
        designBiquad (designed, type, sampleRate, frequency, q, gainDb);
        setCoefficients (designed);
    }

    /** Takes the coefficients of a designed filter, leaving the state alone. */
    void setCoefficients (const Biquad& designed) noexcept
    {
        b0 = designed.b0;
        b1 = designed.b1;
        b2 = designed.b2;
        a1 = designed.a1;
        a2 = designed.a2;
    }

    /** One sample of one channel. */
    float process (int channel, float x) noexcept
    {
        auto& s = state[channel];
        const double in = x;
        const double y = b0 * in + s.z1;
        s.z1 = b1 * in - a1 * y + s.z2;
        s.z2 = b2 * in - a2 * y;
        return (float) y;
    }

    /** Both channels start from silence. */
    void reset() noexcept { state[0] = state[1] = State(); }

    /** Whether a NaN or an overflow got into a channel's state, where it would stay for good. */
    bool isBroken (int channel) const noexcept { return ! std::isfinite (state[channel].z1) || ! std::isfinite (state[channel].z2); }
    bool isBroken() const noexcept { return isBroken (0) || isBroken (1); }

    /** Starts every broken channel afresh and leaves the other alone. */
    void resetBrokenChannels() noexcept
    {
        for (int c = 0; c < 2; ++c)
            if (isBroken (c))
                state[c] = State();
    }

    /** Whether both channels' states lie within +-level. */
    bool isQuieterThan (double level) const noexcept
    {
        for (const auto& s : state)
            if (! (std::abs (s.z1) < level && std::abs (s.z2) < level))
                return false;

        return true;
    }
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
        z1[f] = _mm_set_pd (chain[f]->state[1].z1, chain[f]->state[0].z1);
        z2[f] = _mm_set_pd (chain[f]->state[1].z2, chain[f]->state[0].z2);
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
        _mm_storel_pd (&chain[f]->state[0].z1, z1[f]);
        _mm_storeh_pd (&chain[f]->state[1].z1, z1[f]);
        _mm_storel_pd (&chain[f]->state[0].z2, z2[f]);
        _mm_storeh_pd (&chain[f]->state[1].z2, z2[f]);
    }
#else
    for (int j = 0; j < count; ++j)
        for (int ch = 0; ch < 2; ++ch)
        {
            float x = interleaved[2 * j + ch];

            for (int f = 0; f < numFilters; ++f)
                x = chain[f]->process (ch, x);

            interleaved[2 * j + ch] = x;
        }
#endif
}

} // namespace suvel
