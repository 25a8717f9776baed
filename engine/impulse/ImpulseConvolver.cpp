#include "engine/impulse/ImpulseConvolver.h"

#include "engine/dsp/ConvolutionKernels.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

namespace kernels = convolutionkernels::active;

namespace
{
    bool sounds (const ImpulseKernel* kernel) noexcept
    {
        return kernel != nullptr && kernel->numChannels > 0;
    }
}

static_assert (isChainStage<ImpulseConvolver>, "the convolver has a stage's shape, to sit in one");

ImpulseConvolver::ImpulseConvolver() = default;

ImpulseConvolver::~ImpulseConvolver()
{
    delete current;
    delete fadingOut;
    delete toRetire;
}

void ImpulseConvolver::prepare (double sampleRate)
{
    fadeLength = std::max (1, (int) std::lround (crossfadeSeconds * sampleRate));
    loops = convolutionkernels::WideLoops::find();

    for (int l = 0; l < numLevels; ++l)
    {
        auto& level = levels[l];
        level.size = 1 << ImpulseKernel::levelOrders[l];
        const int bins = level.size + 1;
        const int longestResponse = (int) std::ceil (maxImpulseResponseSeconds * sampleRate);
        const int end = l + 1 < numLevels ? (1 << ImpulseKernel::levelOrders[l + 1]) : longestResponse;
        level.capacity = std::max (1, (end - 1) / level.size);
        level.transform = std::make_unique<FourierTransform> (ImpulseKernel::levelOrders[l] + 1);

        for (int c = 0; c < 2; ++c)
        {
            level.history[c].assign ((size_t) (2 * level.size), 0.0f);
            level.inputReal[c].assign ((size_t) (level.capacity * bins), 0.0f);
            level.inputImaginary[c].assign ((size_t) (level.capacity * bins), 0.0f);
            level.tails[0][c].assign ((size_t) level.size, 0.0f);
            level.tails[1][c].assign ((size_t) level.size, 0.0f);
        }

        for (auto& a : level.accumulator)
            a.assign ((size_t) bins, 0.0f);

        level.scratch.assign ((size_t) (2 * level.size), {});
    }

    reset();
}

void ImpulseConvolver::reset() noexcept
{
    for (auto& level : levels)
    {
        for (int c = 0; c < 2; ++c)
        {
            std::fill (level.history[c].begin(), level.history[c].end(), 0.0f);
            std::fill (level.inputReal[c].begin(), level.inputReal[c].end(), 0.0f);
            std::fill (level.inputImaginary[c].begin(), level.inputImaginary[c].end(), 0.0f);
            std::fill (level.tails[0][c].begin(), level.tails[0][c].end(), 0.0f);
            std::fill (level.tails[1][c].begin(), level.tails[1][c].end(), 0.0f);
        }

        level.newest = 0;
    }

    position = 0;

    if (fading)
        endFade();

    // From silence there is nothing to crossfade from: a kernel waiting plays at once.
    if (toRetire == nullptr && handover.hasPending())
    {
        toRetire = current;
        current = handover.take();
        passRetired();
    }
}

void ImpulseConvolver::load (std::unique_ptr<ImpulseKernel> kernel)
{
    handover.post (std::move (kernel));
}

void ImpulseConvolver::clear()
{
    load (std::make_unique<ImpulseKernel>());
}

void ImpulseConvolver::collectRetired()
{
    handover.collectRetired();
}

void ImpulseConvolver::install (std::unique_ptr<ImpulseKernel> kernel)
{
    handover.clear();
    delete fadingOut;
    delete toRetire;
    delete current;
    fadingOut = toRetire = nullptr;
    current = kernel.release();
    fading = false;
}

bool ImpulseConvolver::holdsResponse() const noexcept
{
    return sounds (current);
}

bool ImpulseConvolver::isIdle() const noexcept
{
    return ! sounds (current) && ! fading && ! handover.hasPending();
}

void ImpulseConvolver::takeIncoming() noexcept
{
    // One crossfade at a time, and the kernel it leaves must have somewhere to go first.
    if (fading || toRetire != nullptr || ! handover.hasPending())
        return;

    fadingOut = current;
    current = handover.take();
    fadePosition = 0;
    fading = true;
}

void ImpulseConvolver::endFade() noexcept
{
    fading = false;
    toRetire = fadingOut;
    fadingOut = nullptr;
    passRetired();
}

void ImpulseConvolver::passRetired() noexcept
{
    if (handover.retire (toRetire))
        toRetire = nullptr;
}

void ImpulseConvolver::transformInput (Level& level) noexcept
{
    const int n = 2 * level.size;

    // Both channels in one complex transform: left as the real part, right as the imaginary.
    kernels::interleave (level.history[0].data(), level.history[1].data(), reinterpret_cast<float*> (level.scratch.data()), n);
    level.transform->perform (level.scratch.data(), false);
    level.newest = (level.newest + 1) % level.capacity;
    const int offset = level.newest * (level.size + 1);
    float* leftReal = level.inputReal[0].data() + offset;
    float* leftImaginary = level.inputImaginary[0].data() + offset;
    float* rightReal = level.inputReal[1].data() + offset;
    float* rightImaginary = level.inputImaginary[1].data() + offset;

    for (int k = 0; k <= level.size; ++k)
    {
        const auto a = level.scratch[(size_t) k];
        const auto b = std::conj (level.scratch[(size_t) ((n - k) % n)]);
        // Each spectrum twice over: the kernel's spectra carry the halves.
        leftReal[k] = a.real() + b.real();
        leftImaginary[k] = a.imag() + b.imag();
        rightReal[k] = a.imag() - b.imag();
        rightImaginary[k] = b.real() - a.real();
    }
}

void ImpulseConvolver::accumulateTail (Level& level, const ImpulseKernel::Level& kernelLevel, int numChannels, int tailIndex) const noexcept
{
    const int size = level.size, bins = size + 1;
    const int partitions = std::min (kernelLevel.numPartitions, level.capacity);

    if (partitions == 0)
    {
        for (auto& tail : level.tails[tailIndex])
            std::fill (tail.begin(), tail.end(), 0.0f);

        return;
    }

    for (int c = 0; c < 2; ++c)
    {
        const int kc = std::min (c, numChannels - 1);
        float* sumReal = level.accumulator[2 * c].data();
        float* sumImaginary = level.accumulator[2 * c + 1].data();
        std::fill (sumReal, sumReal + bins, 0.0f);
        std::fill (sumImaginary, sumImaginary + bins, 0.0f);

        for (int p = 0, slot = level.newest; p < partitions; ++p, slot = (slot == 0 ? level.capacity - 1 : slot - 1))
            loops.multiplyAdd (kernelLevel.real[kc].data() + p * bins, kernelLevel.imaginary[kc].data() + p * bins,
                               level.inputReal[c].data() + slot * bins, level.inputImaginary[c].data() + slot * bins,
                               sumReal, sumImaginary, size);
    }

    // Back through one complex transform: left's spectrum plus i times right's, both made whole.
    const int n = 2 * size;
    const float* lr = level.accumulator[0].data();
    const float* li = level.accumulator[1].data();
    const float* rr = level.accumulator[2].data();
    const float* ri = level.accumulator[3].data();
    auto& scratch = level.scratch;

    for (int k = 0; k < bins; ++k)
        scratch[(size_t) k] = { lr[k] - ri[k], li[k] + rr[k] };

    for (int k = bins; k < n; ++k)
    {
        const int m = n - k;
        scratch[(size_t) k] = { lr[m] + ri[m], rr[m] - li[m] };
    }

    level.transform->perform (scratch.data(), true);

    // Overlap-save: the last half is this level's output for the coming partition.
    float* left = level.tails[tailIndex][0].data();
    float* right = level.tails[tailIndex][1].data();

    kernels::deinterleave (reinterpret_cast<const float*> (scratch.data() + size), left, right, size);
}

void ImpulseConvolver::head (const ImpulseKernel* kernel, int channel, const float* recent, float* out, int count) const noexcept
{
    // Output i is the taps against recent[i .. i + headSize), summed in tap order one output per
    // lane, so that every output is the same whichever way the slices fall.
    const float* taps = kernel->reversedHead[std::min (channel, kernel->numChannels - 1)].data();
    loops.directConvolution (taps, headSize, recent, out, count);
}

void ImpulseConvolver::process (StereoSlice slice) noexcept
{
    passRetired();

    float* channels[2] = { slice.left, slice.right };

    // In runs that stay within one head partition (so within one partition of every level): the
    // input goes into the histories, then the run's outputs are made together.
    for (int done = 0; done < slice.numSamples;)
    {
        int positions[numLevels];

        for (int l = 0; l < numLevels; ++l)
            positions[l] = position & (levels[l].size - 1);

        const int count = std::min (slice.numSamples - done, headSize - positions[0]);

        for (int c = 0; c < 2; ++c)
        {
            const float* input = channels[c] + done;

            for (int l = 0; l < numLevels; ++l)
            {
                float* history = levels[l].history[c].data() + levels[l].size + positions[l];

                // A non-finite sample would stay in the history for the whole response.
                for (int i = 0; i < count; ++i)
                    history[i] = std::isfinite (input[i]) ? input[i] : 0.0f;
            }
        }

        float outputs[2][2][headSize]; // per kernel (current, fading out) and channel

        for (int k = 0; k < (fading ? 2 : 1); ++k)
        {
            const auto* kernel = k == 0 ? current : fadingOut;

            for (int c = 0; c < 2; ++c)
            {
                float* y = outputs[k][c];

                if (! sounds (kernel))
                {
                    std::fill_n (y, count, 0.0f);
                    continue;
                }

                head (kernel, c, levels[0].history[c].data() + positions[0] + 1, y, count);

                for (int l = 0; l < numLevels; ++l)
                {
                    const float* tail = levels[l].tails[k][c].data() + positions[l];

                    for (int i = 0; i < count; ++i)
                        y[i] += tail[i];
                }
            }
        }

        for (int i = 0; i < count; ++i)
        {
            float out[2] = { outputs[0][0][i], outputs[0][1][i] };

            if (fading)
            {
                const float gain = 0.5f - 0.5f * (float) std::cos (3.141592653589793 * fadePosition / fadeLength);

                for (int c = 0; c < 2; ++c)
                    out[c] = outputs[1][c][i] + gain * (out[c] - outputs[1][c][i]);

                // The kernel fading out was read for the whole run above, before it is passed on.
                if (++fadePosition >= fadeLength)
                    endFade();
            }

            channels[0][done + i] = out[0];
            channels[1][done + i] = out[1];
        }

        done += count;
        position = (position + count) % longest;

        // Each level whose partition is now complete: transform it, and at the longest one's end
        // take a new kernel, so that every level's tail is computed for it from the start.
        int complete = 0;

        while (complete < numLevels && (position & (levels[complete].size - 1)) == 0)
            transformInput (levels[complete++]);

        if (complete == numLevels)
            takeIncoming();

        for (int l = 0; l < complete; ++l)
        {
            auto& level = levels[l];

            for (int k = 0; k < 2; ++k)
            {
                const auto* kernel = k == 0 ? current : (fading ? fadingOut : nullptr);

                if (sounds (kernel))
                    accumulateTail (level, kernel->levels[l], kernel->numChannels, k);
            }

            for (auto& h : level.history)
                std::copy (h.begin() + level.size, h.end(), h.begin());
        }
    }
}

} // namespace suvel
