/*
 * Convolves one or two input channels with a kernel in each of up to maxSlots slots, each slot
 * writing its own outputs: a direct head gives each sample with no delay, and levels of
 * frequency-domain partitions add tails computed one partition ahead. When a level's partition
 * fills, its history is transformed once into a ring shared by all slots, multiplied with each
 * playing kernel's partition spectra and transformed back by overlap-save. Kernels posted to a
 * slot's handover are taken at the longest level's boundary and crossfaded in, and the one
 * replaced goes back through the handover. Rings are sized under ringsLock, and run reads
 * ringsMade with acquire.
 */
#include "engine/impulse/ImpulseConvolver.h"

#include "engine/dsp/ConvolutionKernels.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

namespace kernels = convolutionkernels::active;

namespace
{
    // A kernel sounds only if it exists and has at least one channel; the slot and idle tests and
    // every loop that skips silent kernels use this one test.
    bool sounds (const ImpulseKernel* kernel) noexcept
    {
        return kernel != nullptr && kernel->numChannels > 0;
    }
}

static_assert (isChainStage<ImpulseConvolver>, "the convolver has a stage's shape, to sit in one");

// Out-of-range counts are clamped, so 0 gives one slot and anything above maxSlots gives maxSlots.
ImpulseConvolver::ImpulseConvolver (int slotCount)
    : numSlots (std::clamp (slotCount, 1, maxSlots))
{
}

// Each slot owns its three kernel pointers; deleting null does nothing, so slots that never played
// need no check.
ImpulseConvolver::~ImpulseConvolver()
{
    for (auto& slot : slots)
    {
        delete slot.current;
        delete slot.fadingOut;
        delete slot.toRetire;
    }
}

void ImpulseConvolver::prepare (double sampleRate)
{
    prepareFor (sampleRate, (int) std::ceil (maxImpulseResponseSeconds * sampleRate), 2);
}

// Like prepare but with wide vectors requested and the rings left unallocated until a kernel first
// arrives through load or install, unless they were already made.
void ImpulseConvolver::prepareWithRingsOnDemand (double sampleRate)
{
    prepareFor (sampleRate, (int) std::ceil (maxImpulseResponseSeconds * sampleRate), 2, true, true);
}

void ImpulseConvolver::prepareFor (double sampleRate, int longestResponse, int numInputChannels, bool wideVectors,
                                   bool ringsOnDemand)
{
    // Held throughout, so makeRings cannot size rings while the capacities and the ringsMade test
    // are being changed here.
    const std::lock_guard<std::mutex> hold (ringsLock);
    // At least one sample, so the fade always reaches its end and its gain never divides by zero.
    fadeLength = std::max (1, (int) std::lround (crossfadeSeconds * sampleRate));
    numInputs = std::clamp (numInputChannels, 1, 2);
    // Wide loops only when asked for here and in use now; the choice holds until the next prepare.
    wideVectors = wideVectors && wideVectorsInUse();
    loops = convolutionkernels::WideLoops::find (wideVectors);

    for (int l = 0; l < numLevels; ++l)
    {
        auto& level = levels[l];
        // Level l takes partitions of 2^levelOrders[l] samples and transforms of twice that for
        // overlap-save; a real signal's spectrum then needs size + 1 bins.
        level.size = 1 << ImpulseKernel::levelOrders[l];
        const int bins = level.size + 1;
        const int end = l + 1 < numLevels ? (1 << ImpulseKernel::levelOrders[l + 1]) : longestResponse;
        // The partitions reach up to where the next level starts, or to the longest response for
        // the last level: size 64 before a level of 256 gives 255 / 64 = 3, and never fewer than
        // one.
        level.capacity = std::max (1, (end - 1) / level.size);
        level.transform = std::make_unique<FourierTransform> (ImpulseKernel::levelOrders[l] + 1, wideVectors, wideVectors);

        for (int c = 0; c < 2; ++c)
        {
            // Two partitions per channel: the one just finished, then the one being filled.
            level.history[c].assign ((size_t) (2 * level.size), 0.0f);

            // Slots beyond numSlots get empty vectors, so nothing is allocated for them.
            for (int s = 0; s < maxSlots; ++s)
                for (int k = 0; k < 2; ++k)
                    level.tails[s][k][c].assign ((size_t) (s < numSlots ? level.size : 0), 0.0f);
        }

        // With one input channel the right-hand sums stay zero.
        for (int s = 0; s < maxSlots; ++s)
            for (auto& kernelSums : level.accumulator[s])
                for (auto& a : kernelSums)
                    a.assign ((size_t) (s < numSlots ? bins : 0), 0.0f);

        // Complex scratch of 2 * size points, shared by this level's forward and inverse
        // transforms.
        level.scratch.assign ((size_t) (2 * level.size), {});
    }

    // On demand, rings wait for a first kernel; once made, any later prepare sizes them again for
    // the new capacities.
    if (! ringsOnDemand || ringsMade.load())
        sizeRings();

    reset();
}

void ImpulseConvolver::sizeRings()
{
    for (auto& level : levels)
    {
        // Twice the capacity: each spectrum is also stored capacity partitions on, so reading
        // every partition from the newest one onward never wraps.
        const auto length = (size_t) (2 * level.capacity * ImpulseKernel::spectrumStride (level.size));

        for (int c = 0; c < 2; ++c)
        {
            level.inputReal[c].assign (length, 0.0f);
            level.inputImaginary[c].assign (length, 0.0f);
        }
    }

    // Release after the vectors are sized, paired with run's acquire, so the audio side never sees
    // the flag before the rings.
    ringsMade.store (true, std::memory_order_release);
}

void ImpulseConvolver::makeRings()
{
    const std::lock_guard<std::mutex> hold (ringsLock);

    // Tested under the lock, so two loads, or a load during a prepare, size the rings once.
    if (! ringsMade.load())
        sizeRings();
}

// The rings are not cleared: filled drops to zero, so spectra from before the reset are never read
// again.
void ImpulseConvolver::reset() noexcept
{
    for (auto& level : levels)
    {
        for (int c = 0; c < 2; ++c)
        {
            std::fill (level.history[c].begin(), level.history[c].end(), 0.0f);

            for (auto& slotTails : level.tails)
                for (auto& kernelTails : slotTails)
                    std::fill (kernelTails[c].begin(), kernelTails[c].end(), 0.0f);
        }

        level.newest = 0;
        level.filled = 0;
    }

    position = 0;

    for (auto& slot : slots)
    {
        // A crossfade in progress ends at once, its outgoing kernel offered for retirement.
        if (slot.fading)
            endFade (slot);

        // From silence there is nothing to crossfade from: a kernel waiting plays at once.
        if (slot.toRetire == nullptr && slot.handover.hasPending())
        {
            // Only when nothing still waits to retire; otherwise the pending kernel stays queued
            // for the next longest-level boundary.
            slot.toRetire = slot.current;
            slot.current = slot.handover.take();
            passRetired (slot);
        }
    }
}

void ImpulseConvolver::load (std::unique_ptr<ImpulseKernel> kernel, int slot)
{
    // Rings first, so they exist before run can take this kernel from the handover.
    makeRings();
    slots[slot].handover.post (std::move (kernel));
}

void ImpulseConvolver::clear (int slot)
{
    // An empty kernel goes through the same handover as any load, so it takes effect at a
    // boundary, crossfaded from what played.
    load (std::make_unique<ImpulseKernel>(), slot);
}

void ImpulseConvolver::collectRetired()
{
    for (auto& slot : slots)
        slot.handover.collectRetired();
}

void ImpulseConvolver::install (std::unique_ptr<ImpulseKernel> kernel, int slotIndex)
{
    // An empty install needs no rings; a real one makes them before it can play.
    if (kernel != nullptr)
        makeRings();

    auto& slot = slots[slotIndex];
    // No crossfade: the handover is cleared and every kernel the slot held is deleted here rather
    // than retired.
    slot.handover.clear();
    delete slot.fadingOut;
    delete slot.toRetire;
    delete slot.current;
    slot.fadingOut = slot.toRetire = nullptr;
    slot.current = kernel.release();
    slot.fading = false;
}

bool ImpulseConvolver::holdsResponse (int slot) const noexcept
{
    return sounds (slots[slot].current);
}

bool ImpulseConvolver::isIdle (int slotIndex) const noexcept
{
    const auto& slot = slots[slotIndex];
    // Idle means silent now, not fading out, and with nothing posted that could start sounding.
    return ! sounds (slot.current) && ! slot.fading && ! slot.handover.hasPending();
}

bool ImpulseConvolver::isIdle() const noexcept
{
    // Only the slots in use count.
    for (int s = 0; s < numSlots; ++s)
        if (! isIdle (s))
            return false;

    return true;
}

void ImpulseConvolver::takeIncoming (Slot& slot) noexcept
{
    // One crossfade at a time, and the kernel it leaves must have somewhere to go first.
    if (slot.fading || slot.toRetire != nullptr || ! slot.handover.hasPending())
        return;

    // The playing kernel becomes the outgoing one; at fadePosition 0 the gain is zero, so the
    // first sample is still all old kernel.
    slot.fadingOut = slot.current;
    slot.current = slot.handover.take();
    slot.fadePosition = 0;
    slot.fading = true;
}

void ImpulseConvolver::endFade (Slot& slot) noexcept
{
    slot.fading = false;
    // It waits in toRetire if the handover cannot take it yet, and that also holds back the slot's
    // next crossfade.
    slot.toRetire = slot.fadingOut;
    slot.fadingOut = nullptr;
    passRetired (slot);
}

void ImpulseConvolver::passRetired (Slot& slot) noexcept
{
    // A refused retirement keeps the kernel in toRetire, offered again at the start of every run.
    if (slot.handover.retire (slot.toRetire))
        slot.toRetire = nullptr;
}

void ImpulseConvolver::transformInput (Level& level) noexcept
{
    const int n = 2 * level.size, bins = level.size + 1, stride = ImpulseKernel::spectrumStride (level.size);

    // Both channels in one complex transform: left as the real part, right as the imaginary, its
    // bins left in the transform's own order (the kernels' spectra keep the same).
    auto* x = reinterpret_cast<float*> (level.scratch.data());
    // Both history halves of both channels, 2 * size points, go through a single complex
    // transform.
    kernels::interleave (level.history[0].data(), level.history[1].data(), x, n);
    level.transform->forwardToBitReversed (level.scratch.data());
    // The ring fills backwards with wrap: with capacity 3, from the reset's 0 newest goes 2, 1, 0,
    // 2, so older partitions lie after the newest.
    level.newest = (level.newest == 0 ? level.capacity : level.newest) - 1;
    // Partitions written since the reset, at most capacity; accumulateTails reads no more than
    // this.
    level.filled = std::min (level.filled + 1, level.capacity);
    const int offset = level.newest * stride;
    float* leftReal = level.inputReal[0].data() + offset;
    float* leftImaginary = level.inputImaginary[0].data() + offset;
    float* rightReal = level.inputReal[1].data() + offset;
    float* rightImaginary = level.inputImaginary[1].data() + offset;
    kernels::splitPackedSpectrum (x, level.size, leftReal, leftImaginary, rightReal, rightImaginary);

    // Each spectrum also goes capacity partitions on: with capacity 3 and newest 2, the partitions
    // read are 2, then the copies of 0 and 1 at 3 and 4, newest to oldest.
    const int mirror = level.capacity * stride;
    float* spectra[] = { leftReal, leftImaginary, rightReal, rightImaginary };

    // With one input channel the right-hand spectra are silence, never read.
    for (int s = 0; s < 2 * numInputs; ++s)
        std::copy_n (spectra[s], bins, spectra[s] + mirror);
}

void ImpulseConvolver::accumulateTails (int levelIndex) noexcept
{
    auto& level = levels[levelIndex];
    const int size = level.size, stride = ImpulseKernel::spectrumStride (size);

    // Every kernel playing at this level, each slot's current one and the one it fades from.
    struct Playing
    {
        const ImpulseKernel* kernel;
        int partitions;
        float* sums[4];
        float* tail[2];
    };

    Playing playing[maxSlots * 2];
    int count = 0;

    for (int s = 0; s < numSlots; ++s)
    {
        const auto& slot = slots[s];

        for (int k = 0; k < 2; ++k)
        {
            const auto* kernel = k == 0 ? slot.current : (slot.fading ? slot.fadingOut : nullptr);

            if (! sounds (kernel))
                continue;

            auto& p = playing[count++];
            p.kernel = kernel;
            // Beyond the partitions filled since the reset the products would all be of silence:
            // leaving them out gives the same sums, to the bit.
            p.partitions = std::min (kernel->levels[levelIndex].numPartitions, level.filled);
            p.tail[0] = level.tails[s][k][0].data();
            p.tail[1] = level.tails[s][k][1].data();

            for (int a = 0; a < 4; ++a)
                p.sums[a] = level.accumulator[s][k][a].data();
        }
    }

    // Kernels of as many partitions go by twos, each transformed input read once for both.
    for (int c = 0; c < numInputs; ++c)
    {
        const int newest = level.newest * stride;
        const float* xr = level.inputReal[c].data() + newest;
        const float* xi = level.inputImaginary[c].data() + newest;
        bool done[maxSlots * 2] = {};

        for (int i = 0; i < count; ++i)
        {
            if (done[i] || playing[i].partitions == 0)
                continue;

            const auto& first = playing[i].kernel->levels[levelIndex];
            // A one-channel kernel serves both inputs; a two-channel one gives each input its own
            // spectra.
            const int kc = std::min (c, playing[i].kernel->numChannels - 1);
            int partner = i + 1;

            // The partner is the next unpaired kernel with the same partition count, since the
            // paired loop runs both over one count: counts 4, 4, 2, 4 pair the first two and run
            // the others singly.
            while (partner < count && (done[partner] || playing[partner].partitions != playing[i].partitions))
                ++partner;

            if (partner < count)
            {
                const auto& second = playing[partner].kernel->levels[levelIndex];
                const int pc = std::min (c, playing[partner].kernel->numChannels - 1);
                // Real and imaginary sums for input channel c are entries 2c and 2c + 1 of each
                // kernel's four.
                float* sums[] = { playing[i].sums[2 * c], playing[i].sums[2 * c + 1], playing[partner].sums[2 * c],
                                  playing[partner].sums[2 * c + 1] };
                loops.multiplyAddPartitionsPair (first.real[kc].data(), first.imaginary[kc].data(), second.real[pc].data(),
                                                 second.imaginary[pc].data(), xr, xi, stride, playing[i].partitions, sums, size);
                done[partner] = true;
            }
            else
            {
                loops.multiplyAddPartitions (first.real[kc].data(), first.imaginary[kc].data(), xr, xi, stride,
                                             playing[i].partitions, playing[i].sums[2 * c], playing[i].sums[2 * c + 1], size);
            }
        }
    }

    for (int i = 0; i < count; ++i)
    {
        // A kernel with no partitions at this level still gets a zero tail, since slotOutputs adds
        // every sounding kernel's tail.
        if (playing[i].partitions > 0)
            transformTail (level, playing[i].sums, playing[i].tail);
        else
            for (int c = 0; c < numInputs; ++c)
                std::fill_n (playing[i].tail[c], size, 0.0f);
    }
}

void ImpulseConvolver::transformTail (Level& level, float* const* sums, float* const* tail) const noexcept
{
    // Back through one complex transform: left's spectrum plus i times right's, both made whole.
    const int size = level.size;
    auto& scratch = level.scratch;
    kernels::mergePackedSpectrum (sums[0], sums[1], sums[2], sums[3], size, reinterpret_cast<float*> (scratch.data()));
    level.transform->inverseFromBitReversed (scratch.data());

    // Overlap-save: the last half is this level's output for the coming partition.
    kernels::deinterleave (reinterpret_cast<const float*> (scratch.data() + size), tail[0], tail[1], size);
}

void ImpulseConvolver::directHeads (int at, int count, Heads* heads) const noexcept
{
    const ImpulseKernel* kernels[maxSlots * 2];
    float* outputs[maxSlots * 2][2];
    int playing = 0;

    for (int s = 0; s < numSlots; ++s)
    {
        const auto& slot = slots[s];

        for (int k = 0; k < (slot.fading ? 2 : 1); ++k)
        {
            const auto* kernel = k == 0 ? slot.current : slot.fadingOut;

            if (sounds (kernel))
            {
                kernels[playing] = kernel;
                outputs[playing][0] = heads[s][k][0];
                outputs[playing++][1] = heads[s][k][1];
            }
            else
            {
                // A silent kernel's head is zero; slotOutputs adds no tail for it, so its output
                // stays zero.
                for (int c = 0; c < numInputs; ++c)
                    std::fill_n (heads[s][k][c], count, 0.0f);
            }
        }
    }

    // Output i is the head taps against the history ending at its sample, summed in tap order one
    // output per lane, so that every output is the same however slices fall; by twos, each sample
    // read once for both kernels.
    for (int c = 0; c < numInputs; ++c)
    {
        // The history keeps the previous partition before the current one, so windows near the
        // partition's start reach back across the boundary without wrapping.
        const float* recent = levels[0].history[c].data() + at + 1;

        // Kernels go by twos in the order gathered, across slots; an odd one left over runs alone.
        for (int i = 0; i < playing; i += 2)
        {
            const float* taps = kernels[i]->reversedHead[std::min (c, kernels[i]->numChannels - 1)].data();

            if (i + 1 < playing)
            {
                const float* other = kernels[i + 1]->reversedHead[std::min (c, kernels[i + 1]->numChannels - 1)].data();
                loops.directConvolutionPair (taps, other, headSize, recent, outputs[i][c], outputs[i + 1][c], count);
            }
            else
            {
                loops.directConvolution (taps, headSize, recent, outputs[i][c], count);
            }
        }
    }
}

void ImpulseConvolver::slotOutputs (Slot& slot, int slotIndex, const int* positions, int count, Heads& outputs,
                                    float* left, float* right) noexcept
{
    float* out[2] = { left, right };

    // A silent slot that is not fading writes zeros and skips the tails.
    if (! slot.fading && ! sounds (slot.current))
    {
        for (int c = 0; c < numInputs; ++c)
            std::fill_n (out[c], count, 0.0f);

        return;
    }

    for (int k = 0; k < (slot.fading ? 2 : 1); ++k)
    {
        const auto* kernel = k == 0 ? slot.current : slot.fadingOut;

        for (int c = 0; c < numInputs; ++c)
        {
            float* y = outputs[k][c];

            if (! sounds (kernel))
                continue;

            for (int l = 0; l < numLevels; ++l)
            {
                // Each tail was made at its level's last boundary for the partition now playing;
                // positions[l] is how far into that partition this run starts.
                const float* tail = levels[l].tails[slotIndex][k][c].data() + positions[l];

                for (int i = 0; i < count; ++i)
                    y[i] += tail[i];
            }
        }
    }

    if (! slot.fading)
    {
        for (int c = 0; c < numInputs; ++c)
            std::copy_n (outputs[0][c], count, out[c]);

        return;
    }

    for (int i = 0; i < count; ++i)
    {
        if (slot.fading)
        {
            // Raised cosine from 0 toward 1 at fadeLength: with fadeLength 480, sample 240 gets
            // gain 0.5, half of each kernel.
            const float gain = 0.5f - 0.5f * (float) std::cos (3.141592653589793 * slot.fadePosition / fadeLength);

            for (int c = 0; c < numInputs; ++c)
                out[c][i] = outputs[1][c][i] + gain * (outputs[0][c][i] - outputs[1][c][i]);

            // The kernel fading out was read for the whole run above, before it is passed on.
            if (++slot.fadePosition >= fadeLength)
                endFade (slot);
        }
        else
        {
            // Once the fade ends mid-run, the rest of the run takes the incoming kernel alone.
            for (int c = 0; c < numInputs; ++c)
                out[c][i] = outputs[0][c][i];
        }
    }
}

void ImpulseConvolver::run (const float* const* inputs, const StereoSlice* outputs, int numSamples) noexcept
{
    // Without rings nothing was ever handed over: silence, as from an idle convolver.
    if (! ringsMade.load (std::memory_order_acquire))
    {
        for (int s = 0; s < numSlots; ++s)
            for (float* side : { outputs[s].left, numInputs > 1 ? outputs[s].right : nullptr })
                if (side != nullptr)
                    std::fill_n (side, numSamples, 0.0f);

        return;
    }

    // Kernels refused for retirement before are offered again ahead of any new crossfade.
    for (int s = 0; s < numSlots; ++s)
        passRetired (slots[s]);

    // In runs that stay within one head partition (so within one partition of every level): the
    // input goes into the histories, then the run's outputs are made together.
    for (int done = 0; done < numSamples;)
    {
        int positions[numLevels];

        for (int l = 0; l < numLevels; ++l)
            positions[l] = position & (levels[l].size - 1);

        // Runs end at each level-0 boundary; every level's size is a power of two, so a boundary
        // of any larger level is also a level-0 boundary.
        const int count = std::min (numSamples - done, headSize - positions[0]);

        for (int c = 0; c < numInputs; ++c)
        {
            const float* input = inputs[c] + done;

            for (int l = 0; l < numLevels; ++l)
            {
                // Writes go into the second half at this level's offset; the first half keeps the
                // previous partition.
                float* history = levels[l].history[c].data() + levels[l].size + positions[l];

                // A non-finite sample would stay in the history for the whole response.
                for (int i = 0; i < count; ++i)
                    history[i] = std::isfinite (input[i]) ? input[i] : 0.0f;
            }
        }

        Heads heads[maxSlots];
        // Outputs come after the write, so each head output includes its own input sample.
        directHeads (positions[0], count, heads);

        for (int s = 0; s < numSlots; ++s)
            slotOutputs (slots[s], s, positions, count, heads[s], outputs[s].left + done,
                         numInputs > 1 ? outputs[s].right + done : nullptr);

        done += count;
        position = (position + count) % longest;

        // Each level whose partition is now complete: transform it once for every slot, and at the
        // longest one's end take new kernels, so that every level's tail is computed for them from
        // the start.
        int complete = 0;

        // The test stops at the first level not at a boundary, so complete counts the levels from
        // level 0 that are.
        while (complete < numLevels && (position & (levels[complete].size - 1)) == 0)
            transformInput (levels[complete++]);

        if (complete == numLevels)
            for (int s = 0; s < numSlots; ++s)
                takeIncoming (slots[s]);

        for (int l = 0; l < complete; ++l)
        {
            auto& level = levels[l];
            accumulateTails (l);

            for (int c = 0; c < numInputs; ++c)
                std::copy (level.history[c].begin() + level.size, level.history[c].end(), level.history[c].begin());
        }
    }
}

void ImpulseConvolver::process (StereoSlice slice) noexcept
{
    jassert (numSlots == 1 && numInputs == 2);
    const float* inputs[2] = { slice.left, slice.right };
    run (inputs, &slice, slice.numSamples);
}

void ImpulseConvolver::processSlots (const float* left, const float* right, const StereoSlice* outputs) noexcept
{
    jassert (numInputs == 2);
    const float* inputs[2] = { left, right };
    // The slots share one stereo input; the sample count comes from the first slot's outputs.
    run (inputs, outputs, outputs[0].numSamples);
}

void ImpulseConvolver::processMono (float* samples, int numSamples) noexcept
{
    jassert (numSlots == 1 && numInputs == 1);
    const float* inputs[2] = { samples, nullptr };
    const StereoSlice output { samples, nullptr, numSamples };
    // In place works: each run copies its input into the histories before writing any output over
    // it.
    run (inputs, &output, numSamples);
}

} // namespace suvel
