/*
 * Estimates the input's pitch off the audio thread. pushSamples averages both channels, averages
 * groups of decimation samples and queues each result in a lock-free fifo. run wakes about every
 * 50 ms and moves what is queued into a 4096-sample ring. Once the ring is full and new samples
 * came in, it unrolls the ring oldest first for detectPitch. The results leave through atomics
 * that are zeroed when the tuner is off or input stops.
 */
#include "engine/tuner/PitchTracker.h"

#include "engine/dsp/FiniteSample.h"

#include <cmath>

namespace suvel
{

namespace
{
    constexpr int maxLagLimit = 1201;
    constexpr int lagStorage = maxLagLimit + 2; // lags 0 .. maxLag + 1
}

PitchTracker::PitchTracker()
    : juce::Thread ("Suvel tuner")
{
}

PitchTracker::~PitchTracker()
{
    stopThread (1500);
}

void PitchTracker::prepare (double sampleRate)
{
    // The thread is stopped first, so it is not draining the fifo while the fifo and counters are
    // reset.
    stopThread (1500);
    sampleFifo.reset();
    decimationCount = 0;
    ringWritePos = 0;
    ringFill = 0;
    decimationSum = 0.0f;

    const double rate = sampleRate > 1.0 ? sampleRate : 1.0;
    // 96 kHz gives 2 and a 48 kHz analysis rate; 44.1 kHz gives 1.
    decimation = std::max (1, (int) std::ceil (rate / 48000.0));
    analysisRate = rate / decimation;

    frequencyHz.exchange (0.0f);
    confidence.exchange (0.0f);
    startThread();
}

void PitchTracker::pushSamples (const float* left, const float* right, int numSamples) noexcept
{
    if (! active.load() || numSamples <= 0)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        float v = (left[i] + right[i]) * 0.5f;
        if (! isFiniteSample (v))
            v = 0.0f;

        ++decimationCount;
        decimationSum += v;

        if (decimationCount >= decimation)
        {
            int start1, size1, start2, size2;
            sampleFifo.prepareToWrite (1, start1, size1, start2, size2);
            // A size1 below 1 means the fifo is full: the averaged sample is dropped, and the
            // counters reset anyway.
            if (size1 == 1)
            {
                fifoBuffer[(size_t) start1] = decimationSum / (float) decimation;
                sampleFifo.finishedWrite (1);
            }

            decimationCount = 0;
            decimationSum = 0.0f;
        }
    }
}

void PitchTracker::drainIntoRing (int& numRead) noexcept
{
    int start1, size1, start2, size2;
    sampleFifo.prepareToRead (sampleFifo.getNumReady(), start1, size1, start2, size2);

    auto append = [this] (const float* data, int count)
    {
        for (int k = 0; k < count; ++k)
        {
            ring[(size_t) ringWritePos] = data[k];
            ringWritePos = (ringWritePos + 1) % windowSize;
            ringFill = std::min (ringFill + 1, windowSize);
        }
    };

    append (fifoBuffer.data() + start1, size1);
    append (fifoBuffer.data() + start2, size2);
    numRead = size1 + size2;
    sampleFifo.finishedRead (numRead);
}

void PitchTracker::run()
{
    juce::uint32 lastInput = juce::Time::getMillisecondCounter();

    while (! threadShouldExit())
    {
        int numRead = 0;
        drainIntoRing (numRead);

        const juce::uint32 now = juce::Time::getMillisecondCounter();
        if (numRead > 0)
            lastInput = now;

        // Unsigned subtraction keeps the 250 ms test right across a wrap of the millisecond
        // counter.
        if (! active.load() || (juce::uint32) (now - lastInput) > 250u)
        {
            frequencyHz.exchange (0.0f);
            confidence.exchange (0.0f);
            // Emptying the ring makes the next estimate wait for a full window of fresh samples.
            ringFill = 0;
        }
        else if (ringFill == windowSize && numRead > 0)
        {
            // With the ring full, ringWritePos indexes the oldest sample.
            for (int k = 0; k < windowSize; ++k)
                analysisBuffer[(size_t) k] = ring[(size_t) ((ringWritePos + k) % windowSize)];

            const auto estimate = detectPitch (analysisBuffer.data(), windowSize, analysisRate);
            confidence.exchange ((float) estimate.confidence);
            frequencyHz.exchange ((float) estimate.frequencyHz);
        }

        wait (50);
    }
}

PitchEstimate PitchTracker::detectPitch (const float* x, int count, double rate) noexcept
{
    const PitchEstimate none;

    // At 48 kHz: maxLag 1200 (40 Hz) and minLag 34 (about 1412 Hz).
    const int maxLag = std::min ({ maxLagLimit, (int) std::ceil (rate / 40.0), count / 2 - 1 });
    const int minLag = std::max (2, (int) std::floor (rate / 1400.0));
    if (maxLag <= minLag)
        return none;

    if (count < 256)
        return none;

    double energy = 0.0;
    for (int j = 0; j < count; ++j)
        energy += (double) x[j] * (double) x[j];
    // A mean square below 1e-6, about -60 dBFS RMS, counts as silence.
    if (! std::isfinite (energy) || energy / count < 1.0e-6)
        return none;

    double d[lagStorage] = {};
    double dn[lagStorage] = {};
    // Keeps j + tau at or below count - 1 for the largest lag, maxLag + 1.
    const int window = count - maxLag - 1;

    for (int tau = 1; tau <= maxLag + 1; ++tau)
    {
        double sum = 0.0;
        for (int j = 0; j < window; ++j)
        {
            const double diff = (double) (x[j] - x[j + tau]);
            sum += diff * diff;
        }
        d[tau] = sum;
    }

    dn[0] = 1.0;
    double total = 0.0;
    for (int tau = 1; tau <= maxLag + 1; ++tau)
    {
        total += d[tau];
        // Each difference is divided by the mean of the differences up to its lag; dn[0] is fixed
        // at 1.
        dn[tau] = total > 0.0 ? tau * d[tau] / total : 1.0;
    }

    int tau = minLag;
    while (tau <= maxLag && ! (dn[tau] < 0.15))
        ++tau;
    if (tau > maxLag)
        return none;

    // From the first lag under 0.15 the search walks down to that dip's local minimum, so the
    // confidence ends above 0.85.
    while (tau < maxLag && dn[tau + 1] < dn[tau])
        ++tau;

    const double conf = 1.0 - dn[tau];

    // A parabola through d at tau - 1, tau and tau + 1; its vertex offset is held to half a lag.
    const double m = d[tau - 1] - 2.0 * d[tau] + d[tau + 1];
    double offset = 0.0;
    if (std::abs (m) > 1.0e-20)
        offset = juce::jlimit (-0.5, 0.5, (d[tau - 1] - d[tau + 1]) * 0.5 / m);

    // At 48 kHz, tau 109 with no offset gives about 440.4 Hz.
    const double f = rate / (tau + offset);
    if (! (f >= 40.0 && f <= 1400.0))
        return none;

    return { f, juce::jlimit (0.0, 1.0, conf) };
}

} // namespace suvel
