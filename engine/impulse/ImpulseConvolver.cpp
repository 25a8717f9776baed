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

    /** sum += h * x over n bins, split complex. Unaliased and a multiple of 4 long, so that the
        compiler vectorises it at any optimisation level. */
    void multiplyAdd (const float* __restrict hr, const float* __restrict hi,
                      const float* __restrict xr, const float* __restrict xi,
                      float* __restrict sumReal, float* __restrict sumImaginary) noexcept
    {
        for (int k = 0; k < ImpulseKernel::partitionSize; ++k)
        {
            sumReal[k] += hr[k] * xr[k] - hi[k] * xi[k];
            sumImaginary[k] += hr[k] * xi[k] + hi[k] * xr[k];
        }

        // The last bin, half the sampling rate.
        constexpr int k = ImpulseKernel::partitionSize;
        sumReal[k] += hr[k] * xr[k] - hi[k] * xi[k];
        sumImaginary[k] += hr[k] * xi[k] + hi[k] * xr[k];
    }
}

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
    capacity = std::max (1, (int) std::ceil (maxImpulseResponseSeconds * sampleRate / partitionSize));
    fadeLength = std::max (1, (int) std::lround (crossfadeSeconds * sampleRate));

    for (int c = 0; c < 2; ++c)
    {
        history[c].assign ((size_t) (2 * partitionSize), 0.0f);
        inputReal[c].assign ((size_t) (capacity * binCount), 0.0f);
        inputImaginary[c].assign ((size_t) (capacity * binCount), 0.0f);
        tails[0][c].assign ((size_t) partitionSize, 0.0f);
        tails[1][c].assign ((size_t) partitionSize, 0.0f);
    }

    for (auto& a : accumulator)
        a.assign ((size_t) binCount, 0.0f);

    scratch.assign ((size_t) (2 * partitionSize), {});
    reset();
}

void ImpulseConvolver::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        std::fill (history[c].begin(), history[c].end(), 0.0f);
        std::fill (inputReal[c].begin(), inputReal[c].end(), 0.0f);
        std::fill (inputImaginary[c].begin(), inputImaginary[c].end(), 0.0f);
        std::fill (tails[0][c].begin(), tails[0][c].end(), 0.0f);
        std::fill (tails[1][c].begin(), tails[1][c].end(), 0.0f);
    }

    position = 0;
    newest = 0;

    if (fading)
        endFade();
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

    if (toRetire != nullptr && retired.load (std::memory_order_acquire) == nullptr)
    {
        retired.store (toRetire, std::memory_order_release);
        toRetire = nullptr;
    }
}

void ImpulseConvolver::transformInput() noexcept
{
    const int n = 2 * partitionSize;

    // Both channels in one complex transform: left as the real part, right as the imaginary.
    for (int t = 0; t < n; ++t)
        scratch[(size_t) t] = { history[0][(size_t) t], history[1][(size_t) t] };

    transform.perform (scratch.data(), false);
    newest = (newest + 1) % capacity;
    float* leftReal = inputReal[0].data() + newest * binCount;
    float* leftImaginary = inputImaginary[0].data() + newest * binCount;
    float* rightReal = inputReal[1].data() + newest * binCount;
    float* rightImaginary = inputImaginary[1].data() + newest * binCount;

    for (int k = 0; k < binCount; ++k)
    {
        const auto a = scratch[(size_t) k];
        const auto b = std::conj (scratch[(size_t) ((n - k) % n)]);
        leftReal[k] = 0.5f * (a.real() + b.real());
        leftImaginary[k] = 0.5f * (a.imag() + b.imag());
        rightReal[k] = 0.5f * (a.imag() - b.imag());
        rightImaginary[k] = -0.5f * (a.real() - b.real());
    }
}

void ImpulseConvolver::accumulateTail (const ImpulseKernel* kernel, float* tail) noexcept
{
    // tail points at two partitions of output, left then right.
    const int partitions = std::min (kernel->numPartitions, capacity);

    for (int c = 0; c < 2; ++c)
    {
        const auto& channel = kernel->channels[std::min (c, kernel->numChannels - 1)];
        float* sumReal = accumulator[2 * c].data();
        float* sumImaginary = accumulator[2 * c + 1].data();
        std::fill (sumReal, sumReal + binCount, 0.0f);
        std::fill (sumImaginary, sumImaginary + binCount, 0.0f);

        for (int p = 0, slot = newest; p < partitions; ++p, slot = (slot == 0 ? capacity - 1 : slot - 1))
        {
            const float* hr = channel.real.data() + p * binCount;
            const float* hi = channel.imaginary.data() + p * binCount;
            const float* xr = inputReal[c].data() + slot * binCount;
            const float* xi = inputImaginary[c].data() + slot * binCount;
            multiplyAdd (hr, hi, xr, xi, sumReal, sumImaginary);
        }
    }

    // Back to one complex transform: left's spectrum plus i times right's, both made whole.
    const int n = 2 * partitionSize;
    const float* lr = accumulator[0].data();
    const float* li = accumulator[1].data();
    const float* rr = accumulator[2].data();
    const float* ri = accumulator[3].data();

    for (int k = 0; k < binCount; ++k)
        scratch[(size_t) k] = { lr[k] - ri[k], li[k] + rr[k] };

    for (int k = binCount; k < n; ++k)
    {
        const int m = n - k;
        scratch[(size_t) k] = { lr[m] + ri[m], rr[m] - li[m] };
    }

    transform.perform (scratch.data(), true);

    // Overlap-save: the last half is the tail's output for the coming partition.
    for (int j = 0; j < partitionSize; ++j)
    {
        tail[j] = scratch[(size_t) (partitionSize + j)].real();
        tail[partitionSize + j] = scratch[(size_t) (partitionSize + j)].imag();
    }
}

float ImpulseConvolver::head (const ImpulseKernel* kernel, int channel, const float* recent) const noexcept
{
    const float* taps = kernel->channels[std::min (channel, kernel->numChannels - 1)].reversedHead.data();
    float sums[8] = {};

    for (int j = 0; j < partitionSize; j += 8)
        for (int lane = 0; lane < 8; ++lane)
            sums[lane] += taps[j + lane] * recent[j + lane];

    return ((sums[0] + sums[1]) + (sums[2] + sums[3])) + ((sums[4] + sums[5]) + (sums[6] + sums[7]));
}

void ImpulseConvolver::process (StereoSlice slice) noexcept
{
    if (toRetire != nullptr && retired.load (std::memory_order_acquire) == nullptr)
    {
        retired.store (toRetire, std::memory_order_release);
        toRetire = nullptr;
    }

    if (position == 0)
        takeIncoming();

    float* channels[2] = { slice.left, slice.right };

    for (int i = 0; i < slice.numSamples; ++i)
    {
        float out[2] = {};

        for (int c = 0; c < 2; ++c)
        {
            const float x = channels[c][i];
            // A non-finite sample would stay in the history for the whole response.
            history[c][(size_t) (partitionSize + position)] = std::isfinite (x) ? x : 0.0f;
            const float* recent = history[c].data() + position + 1;

            if (sounds (current))
                out[c] = head (current, c, recent) + tails[0][c][(size_t) position];

            if (fading)
            {
                const float before = sounds (fadingOut) ? head (fadingOut, c, recent) + tails[1][c][(size_t) position] : 0.0f;
                const float gain = 0.5f - 0.5f * (float) std::cos (3.141592653589793 * fadePosition / fadeLength);
                out[c] = before + gain * (out[c] - before);
            }
        }

        channels[0][i] = out[0];
        channels[1][i] = out[1];

        if (fading && ++fadePosition >= fadeLength)
            endFade();

        if (++position == partitionSize)
        {
            position = 0;
            transformInput();
            takeIncoming();

            for (int k = 0; k < 2; ++k)
            {
                const auto* kernel = k == 0 ? current : (fading ? fadingOut : nullptr);

                if (sounds (kernel))
                {
                    float both[2 * partitionSize];
                    accumulateTail (kernel, both);
                    std::copy (both, both + partitionSize, tails[k][0].begin());
                    std::copy (both + partitionSize, both + 2 * partitionSize, tails[k][1].begin());
                }
            }

            for (int c = 0; c < 2; ++c)
                std::copy (history[c].begin() + partitionSize, history[c].end(), history[c].begin());
        }
    }
}

} // namespace suvel
