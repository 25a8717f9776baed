#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace suvel
{

/** One pitch estimate; {0, 0} means no pitch. */
struct PitchEstimate
{
    double frequencyHz = 0.0;
    double confidence = 0.0;
};

/** The tuner's pitch detector: a thread of its own ("Suvel tuner") that collects the input
    fed from the audio thread through a lock-free single-producer single-consumer queue,
    estimates the fundamental of the newest 4096 analysis samples with YIN at most every
    50 ms, and publishes frequency and confidence as atomics. */
class PitchTracker : public juce::Thread
{
public:
    static constexpr int fifoCapacity = 16384;
    static constexpr int windowSize = 4096;

    PitchTracker();
    ~PitchTracker() override;

    /** Restarts the thread for a sample rate. Call while no audio block runs. */
    void prepare (double sampleRate);

    /** Audio thread: feeds the mean of both channels; ignored while the tuner is off.
        Never blocks: when the queue is full the analysis sample is dropped. */
    void pushSamples (const float* left, const float* right, int numSamples) noexcept;

    void run() override;

    /** YIN estimate over `count` samples at `sampleRate`: 40..1400 Hz with a confidence above
        0.85, or {0, 0}. Pure function. */
    static PitchEstimate detectPitch (const float* samples, int count, double sampleRate) noexcept;

    int getDecimation() const noexcept { return decimation; }
    double getAnalysisRate() const noexcept { return analysisRate; }

    std::atomic<bool> active { false };   // analysis wanted; written by the tuner panel
    std::atomic<float> frequencyHz { 0.0f };
    std::atomic<float> confidence { 0.0f };

private:
    void drainIntoRing (int& numRead) noexcept;

    juce::AbstractFifo sampleFifo { fifoCapacity };
    std::array<float, fifoCapacity> fifoBuffer {};
    std::array<float, windowSize> ring {};
    std::array<float, windowSize> analysisBuffer {};
    int decimation = 1;
    int decimationCount = 0;
    int ringWritePos = 0;
    int ringFill = 0;
    float decimationSum = 0.0f;
    double analysisRate = 48000.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchTracker)
};

} // namespace suvel
