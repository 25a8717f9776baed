#pragma once

#include "engine/dsp/Biquad.h"
#include "engine/dsp/Simd.h"

#include <cmath>
#include <cstring>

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
        redesigned every slice. A design costs more than filtering a short slice, so it is skipped
        when the arguments are bit for bit those of the current coefficients. */
    void design (int type, double sampleRate, double frequency, double q, double gainDb) noexcept
    {
        const DesignArguments arguments { (double) type, sampleRate, frequency, q, gainDb };

        if (hasDesign && std::memcmp (&arguments, &designArguments, sizeof arguments) == 0)
            return;

        Biquad designed;
        designBiquad (designed, type, sampleRate, frequency, q, gainDb);
        setCoefficients (designed);
        designArguments = arguments;
        hasDesign = true;
    }

    /** Takes the coefficients of a designed filter, leaving the state alone. */
    void setCoefficients (const Biquad& designed) noexcept
    {
        b0 = designed.b0;
        b1 = designed.b1;
        b2 = designed.b2;
        a1 = designed.a1;
        a2 = designed.a2;
        hasDesign = false;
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

private:
    struct DesignArguments
    {
        double type, sampleRate, frequency, q, gainDb;
    };

    DesignArguments designArguments {};
    bool hasDesign = false; // whether the coefficients are designBiquad's for designArguments
};

/** numFilters filters in series held for a run over many stereo samples: the coefficients and
    both channels' states are taken in at construction and written back by save(). Each filter hands
    on a float, as in a chain of Biquads, and the arithmetic is that of StereoBiquad::process. */
template <int numFilters>
class StereoChain
{
public:
    explicit StereoChain (StereoBiquad* const (&chain)[numFilters]) noexcept
    {
        for (int f = 0; f < numFilters; ++f)
        {
            filters[f] = chain[f];
            b0[f] = simd::bothDoubles (chain[f]->b0);
            b1[f] = simd::bothDoubles (chain[f]->b1);
            b2[f] = simd::bothDoubles (chain[f]->b2);
            a1[f] = simd::bothDoubles (chain[f]->a1);
            a2[f] = simd::bothDoubles (chain[f]->a2);
            z1[f] = simd::makeDoubles (chain[f]->state[0].z1, chain[f]->state[1].z1);
            z2[f] = simd::makeDoubles (chain[f]->state[0].z2, chain[f]->state[1].z2);
        }
    }

    /** One filter held for a run. */
    explicit StereoChain (StereoBiquad& filter) noexcept : StereoChain ({ &filter })
    {
        static_assert (numFilters == 1);
    }

    /** One stereo sample through every filter. */
    simd::FloatPair step (simd::FloatPair x) noexcept
    {
        for (int f = 0; f < numFilters; ++f)
        {
            const auto in = simd::widen (x);
            const auto y = b0[f] * in + z1[f];
            z1[f] = b1[f] * in - a1[f] * y + z2[f];
            z2[f] = b2[f] * in - a2[f] * y;
            x = simd::narrow (y);
        }

        return x;
    }

    /** One stereo sample through every filter, each handing its double on to the next: rounded to a
        float once, at the end. */
    simd::FloatPair stepInDoubles (simd::FloatPair x) noexcept
    {
        auto in = simd::widen (x);

        for (int f = 0; f < numFilters; ++f)
        {
            const auto y = b0[f] * in + z1[f];
            z1[f] = b1[f] * in - a1[f] * y + z2[f];
            z2[f] = b2[f] * in - a2[f] * y;
            in = y;
        }

        return simd::narrow (in);
    }

    /** Every filter's both channels start from rest. */
    void reset() noexcept
    {
        for (int f = 0; f < numFilters; ++f)
            z1[f] = z2[f] = simd::bothDoubles (0.0);
    }

    /** Writes the states back into the filters. */
    void save() const noexcept
    {
        for (int f = 0; f < numFilters; ++f)
        {
            filters[f]->state[0] = { simd::left (z1[f]), simd::left (z2[f]) };
            filters[f]->state[1] = { simd::right (z1[f]), simd::right (z2[f]) };
        }
    }

private:
    StereoBiquad* filters[numFilters];
    simd::DoublePair b0[numFilters], b1[numFilters], b2[numFilters], a1[numFilters], a2[numFilters];
    simd::DoublePair z1[numFilters], z2[numFilters];
};

/** Runs numFilters filters in series over count stereo samples stored interleaved (left, right,
    left, right ...), in place. Keeping the filters of one chain in one loop lets their independent
    recursions overlap. */
template <int numFilters>
void runChain (StereoBiquad* const (&chain)[numFilters], float* interleaved, int count) noexcept
{
    StereoChain<numFilters> filters (chain);

    for (int j = 0; j < count; ++j)
        simd::storePair (interleaved + 2 * j, filters.step (simd::loadPair (interleaved + 2 * j)));

    filters.save();
}

/** runChain with each filter handing its double on to the next (StereoChain::stepInDoubles). */
template <int numFilters>
void runChainInDoubles (StereoBiquad* const (&chain)[numFilters], float* interleaved, int count) noexcept
{
    StereoChain<numFilters> filters (chain);

    for (int j = 0; j < count; ++j)
        simd::storePair (interleaved + 2 * j, filters.stepInDoubles (simd::loadPair (interleaved + 2 * j)));

    filters.save();
}

/** Two unrelated filters, each over its own count stereo samples stored interleaved, in place, in
    one loop: each recursion waits on its own latency, so the two overlap. The arithmetic is that of
    runChain on each. */
inline void runSideBySide (StereoBiquad& first, float* firstInterleaved, StereoBiquad& second, float* secondInterleaved, int count) noexcept
{
    StereoChain<1> a (first), b (second);

    for (int j = 0; j < count; ++j)
    {
        const auto x = simd::loadPair (firstInterleaved + 2 * j), y = simd::loadPair (secondInterleaved + 2 * j);
        simd::storePair (firstInterleaved + 2 * j, a.step (x));
        simd::storePair (secondInterleaved + 2 * j, b.step (y));
    }

    a.save();
    b.save();
}

/** Two unrelated chains of filters (numSecond <= numFirst) over their own count stereo pairs each,
    in place, for signals whose two channels are the same and filters whose two channels' states
    are the same: the left channel of the first chain runs in one lane and that of the second in the
    other, and each right value and right state then takes its left one. The arithmetic is that of
    runChainInDoubles on each. With entry each output of the first chain goes through it (the pairs stay equal). */
template <int numFirst, int numSecond>
void runMonoChainsSideBySide (StereoBiquad* const (&first)[numFirst], float* firstInterleaved,
                              StereoBiquad* const (&second)[numSecond], float* secondInterleaved, int count,
                              const simd::PowerEntry* entry = nullptr) noexcept
{
    static_assert (numSecond >= 1 && numSecond <= numFirst);
    simd::DoublePair b0[numFirst], b1[numFirst], b2[numFirst], a1[numFirst], a2[numFirst], z1[numFirst], z2[numFirst];

    // Past the second chain's end its lane runs on zero coefficients, and its results are not used.
    for (int f = 0; f < numFirst; ++f)
    {
        const auto& a = *first[f];
        StereoBiquad unused;
        unused.b0 = 0.0;
        const auto& b = f < numSecond ? *second[f] : unused;
        b0[f] = simd::makeDoubles (a.b0, b.b0);
        b1[f] = simd::makeDoubles (a.b1, b.b1);
        b2[f] = simd::makeDoubles (a.b2, b.b2);
        a1[f] = simd::makeDoubles (a.a1, b.a1);
        a2[f] = simd::makeDoubles (a.a2, b.a2);
        z1[f] = simd::makeDoubles (a.state[0].z1, b.state[0].z1);
        z2[f] = simd::makeDoubles (a.state[0].z2, b.state[0].z2);
    }

    // The follower is held here for the run, so that its level stays in a register.
    simd::LevelFollower follower = entry != nullptr ? *entry->follower : simd::LevelFollower (0.0f, 0.0f, 0.0f);
    const simd::PowerEntry power { entry != nullptr ? entry->master : nullptr, entry != nullptr ? entry->levels : nullptr, &follower };

    for (int j = 0; j < count; ++j)
    {
        auto in = simd::widen (simd::makeFloats (firstInterleaved[2 * j], secondInterleaved[2 * j]));
        auto secondOut = in;

        for (int f = 0; f < numFirst; ++f)
        {
            const auto y = b0[f] * in + z1[f];
            z1[f] = b1[f] * in - a1[f] * y + z2[f];
            z2[f] = b2[f] * in - a2[f] * y;
            in = y;

            if (f == numSecond - 1)
                secondOut = y;
        }

        const auto x = simd::narrow (in);
        float firstOut = simd::left (x);

        if (entry != nullptr)
        {
            float same = firstOut;
            power.take (j, firstOut, same);
        }

        firstInterleaved[2 * j] = firstInterleaved[2 * j + 1] = firstOut;
        secondInterleaved[2 * j] = secondInterleaved[2 * j + 1] = simd::right (simd::narrow (secondOut));
    }

    if (entry != nullptr)
    {
        power.finish (count);
        *entry->follower = follower;
    }

    for (int f = 0; f < numFirst; ++f)
    {
        first[f]->state[0] = first[f]->state[1] = { simd::left (z1[f]), simd::left (z2[f]) };

        if (f < numSecond)
            second[f]->state[0] = second[f]->state[1] = { simd::right (z1[f]), simd::right (z2[f]) };
    }
}

} // namespace suvel
