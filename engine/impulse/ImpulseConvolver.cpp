#include "engine/impulse/ImpulseConvolver.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

namespace
{
    bool sounds (const ImpulseKernel* kernel) noexcept
    {
        return kernel != nullptr && kernel->numChannels > 0;
    }

    /** sum += h * x over `size` bins (a multiple of 4), split complex, then the last bin (half the
        sampling rate). Unaliased, so that the compiler vectorises it at any optimisation level. */
    void multiplyAdd (const float* __restrict hr, const float* __restrict hi,
                      const float* __restrict xr, const float* __restrict xi,
                      float* __restrict sumReal, float* __restrict sumImaginary, int size) noexcept
    {
        for (int k = 0; k < size; ++k)
        {
            sumReal[k] += hr[k] * xr[k] - hi[k] * xi[k];
            sumImaginary[k] += hr[k] * xi[k] + hi[k] * xr[k];
        }

        sumReal[size] += hr[size] * xr[size] - hi[size] * xi[size];
        sumImaginary[size] += hr[size] * xi[size] + hi[size] * xr[size];
    }
}

static_assert (isChainStage<ImpulseConvolver>, "the convolver has a stage's shape, to sit in one");

ImpulseConvolver::ImpulseConvolver() = default;

ImpulseConvolver::~ImpulseConvolver()
{
    delete current;
    delete fadingOut;
    delete toRetire;
    delete incoming.exchange (nullptr);
    delete retired.exchange (nullptr);
}

void ImpulseConvolver::prepare (double sampleRate)
{
    fadeLength = std::max (1, (int) std::lround (crossfadeSeconds * sampleRate));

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
    if (toRetire == nullptr && incoming.load (std::memory_order_relaxed) != nullptr)
    {
        toRetire = current;
        current = incoming.exchange (nullptr, std::memory_order_acq_rel);
        passRetired();
    }
}

void ImpulseConvolver::load (std::unique_ptr<ImpulseKernel> kernel)
{
    collectRetired();
    // One the audio thread has not taken yet was never seen by it.
    delete incoming.exchange (kernel.release(), std::memory_order_acq_rel);
}

void ImpulseConvolver::clear()
{
    load (std::make_unique<ImpulseKernel>());
}

void ImpulseConvolver::collectRetired()
{
    delete retired.exchange (nullptr, std::memory_order_acq_rel);
}

void ImpulseConvolver::install (std::unique_ptr<ImpulseKernel> kernel)
{
    delete incoming.exchange (nullptr);
    delete retired.exchange (nullptr);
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
    return ! sounds (current) && ! fading && incoming.load (std::memory_order_relaxed) == nullptr;
}

void ImpulseConvolver::takeIncoming() noexcept
{
    // One crossfade at a time, and the kernel it leaves must have somewhere to go first.
    if (fading || toRetire != nullptr || incoming.load (std::memory_order_relaxed) == nullptr)
        return;

    fadingOut = current;
    current = incoming.exchange (nullptr, std::memory_order_acq_rel);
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
    if (toRetire != nullptr && retired.load (std::memory_order_acquire) == nullptr)
    {
        retired.store (toRetire, std::memory_order_release);
        toRetire = nullptr;
    }
}

void ImpulseConvolver::transformInput (Level& level) noexcept
{
    const int n = 2 * level.size;

    // Both channels in one complex transform: left as the real part, right as the imaginary.
    for (int t = 0; t < n; ++t)
        level.scratch[(size_t) t] = { level.history[0][(size_t) t], level.history[1][(size_t) t] };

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
        leftReal[k] = 0.5f * (a.real() + b.real());
        leftImaginary[k] = 0.5f * (a.imag() + b.imag());
        rightReal[k] = 0.5f * (a.imag() - b.imag());
        rightImaginary[k] = -0.5f * (a.real() - b.real());
    }
}

void ImpulseConvolver::accumulateTail (Level& level, const ImpulseKernel::Level& kernelLevel, int numChannels, int tailIndex) noexcept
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
            multiplyAdd (kernelLevel.real[kc].data() + p * bins, kernelLevel.imaginary[kc].data() + p * bins,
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

    for (int j = 0; j < size; ++j)
    {
        left[j] = scratch[(size_t) (size + j)].real();
        right[j] = scratch[(size_t) (size + j)].imag();
    }
}

float ImpulseConvolver::head (const ImpulseKernel* kernel, int channel, const float* recent) noexcept
{
    const float* taps = kernel->reversedHead[std::min (channel, kernel->numChannels - 1)].data();
    float sums[8] = {};

    for (int j = 0; j < headSize; j += 8)
        for (int lane = 0; lane < 8; ++lane)
            sums[lane] += taps[j + lane] * recent[j + lane];

    return ((sums[0] + sums[1]) + (sums[2] + sums[3])) + ((sums[4] + sums[5]) + (sums[6] + sums[7]));
}

void ImpulseConvolver::process (StereoSlice slice) noexcept
{
    passRetired();

    float* channels[2] = { slice.left, slice.right };

    for (int i = 0; i < slice.numSamples; ++i)
    {
        float out[2] = {};
        int positions[numLevels];

        for (int l = 0; l < numLevels; ++l)
            positions[l] = position & (levels[l].size - 1);

        for (int c = 0; c < 2; ++c)
        {
            const float x = channels[c][i];
            // A non-finite sample would stay in the history for the whole response.
            const float clean = std::isfinite (x) ? x : 0.0f;

            for (int l = 0; l < numLevels; ++l)
                levels[l].history[c][(size_t) (levels[l].size + positions[l])] = clean;

            const float* recent = levels[0].history[c].data() + positions[0] + 1;

            for (int k = 0; k < (fading ? 2 : 1); ++k)
            {
                const auto* kernel = k == 0 ? current : fadingOut;
                float y = 0.0f;

                if (sounds (kernel))
                {
                    y = head (kernel, c, recent);

                    for (int l = 0; l < numLevels; ++l)
                        y += levels[l].tails[k][c][(size_t) positions[l]];
                }

                if (k == 0)
                {
                    out[c] = y;
                }
                else
                {
                    const float gain = 0.5f - 0.5f * (float) std::cos (3.141592653589793 * fadePosition / fadeLength);
                    out[c] = y + gain * (out[c] - y);
                }
            }
        }

        channels[0][i] = out[0];
        channels[1][i] = out[1];

        if (fading && ++fadePosition >= fadeLength)
            endFade();

        position = (position + 1) % longest;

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
