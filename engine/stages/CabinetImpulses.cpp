#include "engine/stages/CabinetImpulses.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

namespace
{
    float towards (float value, float target, float step) noexcept
    {
        return value < target ? std::min (target, value + step) : std::max (target, value - step);
    }
}

void CabinetImpulses::prepare (double sampleRate)
{
    // The convolver is run only while it has something to play, and reset as it falls silent.
    convolver.prepareWithRingsOnDemand (sampleRate);

    step = (float) (1.0 / std::max (1.0, std::round (ImpulseConvolver::crossfadeSeconds * sampleRate)));
    reset();
}

void CabinetImpulses::reset() noexcept
{
    convolver.reset();

    for (auto& w : slotWeight)
        w = 0.0f;

    shareWeight = 0.0f;
    adoptTargets = true;
}

void CabinetImpulses::load (int slot, std::unique_ptr<ImpulseKernel> kernel)
{
    convolver.load (std::move (kernel), slot);
}

void CabinetImpulses::clear (int slot)
{
    convolver.clear (slot);
}

void CabinetImpulses::install (int slot, std::unique_ptr<ImpulseKernel> kernel)
{
    convolver.install (std::move (kernel), slot);
    convolver.reset();
    adoptTargets = true;
}

void CabinetImpulses::collectRetired()
{
    convolver.collectRetired();
}

bool CabinetImpulses::isActive() const noexcept
{
    return shareWeight > 0.0f || ! convolver.isIdle();
}

void CabinetImpulses::process (const float* left, const float* right, float* irLeft, float* irRight, float* weight,
                               int n, bool chosen, float balance) noexcept
{
    bool holds[numSlots];
    float slotOut[numSlots][2][maxSliceSize];

    for (int s = 0; s < numSlots; ++s)
        holds[s] = convolver.holdsResponse (s);

    if (! convolver.isIdle())
    {
        const StereoSlice outputs[numSlots] = { { slotOut[0][0], slotOut[0][1], n }, { slotOut[1][0], slotOut[1][1], n } };
        convolver.processSlots (left, right, outputs);

        // Once neither slot has anything to play the convolver is not run until a response
        // arrives: it then starts from a clean history, and fades the response in at its first
        // partition boundary.
        if (convolver.isIdle())
            convolver.reset();
    }
    else
    {
        for (auto& out : slotOut)
            for (auto& side : out)
                std::fill_n (side, n, 0.0f);
    }

    // Two responses share by the balance, one plays alone; with none the weights stay where they
    // were while the share of the responses falls to nothing.
    float slotTarget[numSlots] = { slotWeight[0], slotWeight[1] };

    if (holds[0] && holds[1])
        slotTarget[0] = 1.0f - balance, slotTarget[1] = balance;
    else if (holds[0] || holds[1])
        slotTarget[0] = holds[0] ? 1.0f : 0.0f, slotTarget[1] = holds[1] ? 1.0f : 0.0f;

    const float shareTarget = chosen && (holds[0] || holds[1]) ? 1.0f : 0.0f;

    if (adoptTargets)
    {
        slotWeight[0] = slotTarget[0];
        slotWeight[1] = slotTarget[1];
        shareWeight = shareTarget;
        adoptTargets = false;
    }

    // Settled (the common case): every weight stays where it is, so the mix runs in vectors, the
    // same values as the ramp below would give.
    if (slotWeight[0] == slotTarget[0] && slotWeight[1] == slotTarget[1] && shareWeight == shareTarget)
    {
        const float first = slotWeight[0], second = slotWeight[1];

        for (int i = 0; i < n; ++i)
        {
            irLeft[i] = first * slotOut[0][0][i] + second * slotOut[1][0][i];
            irRight[i] = first * slotOut[0][1][i] + second * slotOut[1][1][i];
        }

        std::fill_n (weight, n, shareWeight);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        slotWeight[0] = towards (slotWeight[0], slotTarget[0], step);
        slotWeight[1] = towards (slotWeight[1], slotTarget[1], step);
        shareWeight = towards (shareWeight, shareTarget, step);
        irLeft[i] = slotWeight[0] * slotOut[0][0][i] + slotWeight[1] * slotOut[1][0][i];
        irRight[i] = slotWeight[0] * slotOut[0][1][i] + slotWeight[1] * slotOut[1][1][i];
        weight[i] = shareWeight;
    }
}

} // namespace suvel
