#pragma once

#include "engine/capture/CaptureDescription.h"
#include "engine/capture/CaptureModel.h"
#include "engine/dsp/BlockDelay.h"
#include "engine/dsp/ToneStack.h"
#include "engine/dsp/StreamingResampler.h"
#include "engine/stages/StageContract.h"

#include <memory>

namespace suvel
{

/** The amplifier section's capture path for one engine: the input level, a capture per channel
    at the rate it was trained at (resampled around it at any other session rate), the modeled
    amp's tone stack after it and the output gain, aligned to the modeled amps' latency.

    prepare reads nothing and allocates everything, pre-warming the capture, off the audio thread;
    reset and process then allocate nothing and take no lock. A reset leaves the captures' own
    state as it is: pre-warming again would take far longer than a block. */
class CapturePlayer
{
public:
    /** Fixed level offsets, in dB, that the capture file's own levels ask for. */
    struct Offsets
    {
        double inputDb = 0.0, outputDb = 0.0;
    };

    /** The offsets for a capture: the output brought from the file's loudness to the modeled
        amp's typical level when normalising; the input moved by the interface level the file was
        captured at when calibrating. */
    static Offsets levelOffsets (const CaptureDescription& description, bool normaliseLoudness, bool calibrateInput) noexcept;

    /** The output level a normalised capture plays at, in dB RMS of the trainer's loudness signal:
        with Master at its default (-6 dB), about the modeled amp's level at its defaults (the example
        captures come within 2 dB of it on a guitar DI). */
    static constexpr double normalisedLoudnessDb = -12.0;
    /** The interface level, in dBu, that a full-scale sine stands for when calibrating the input. */
    static constexpr double interfaceLevelDbu = 12.0;

    /** The rate a capture plays at: the file's, or 48 kHz when it does not say. */
    static double captureRate (const CaptureDescription& description) noexcept;

    /** The added latency of the resampling at this session rate, in session samples (0 at the
        capture's own rate). */
    static int resamplingLatency (double captureRate, double sessionRate) noexcept;

    /** Builds and pre-warms both channels' captures for blocks of up to maxSliceSize samples at
        sessionRate, the output delayed to alignLatency samples when the path is shorter. Allocates. */
    void prepare (const CaptureDescription& description, double sessionRate, int alignLatency, Offsets offsets);

    /** Samples by which the path is later than alignLatency (the resampling's latency beyond it). */
    int getAddedLatency() const noexcept { return addedLatency; }
    double getCaptureRate() const noexcept { return rate; }

    void reset() noexcept;

    void setMonoShortcut (bool allowed) noexcept { monoAllowed = allowed; }
    bool didRunMono() const noexcept { return ranMono; }

    struct SliceSettings
    {
        SliceRamp inputGain { 1.0f, 1.0f };  // linear, before the capture
        SliceRamp outputGain { 1.0f, 1.0f }; // linear, after the tone stack
        double bassDb = 0.0, middleDb = 0.0, trebleDb = 0.0, presenceDb = 0.0;
    };

    /** n <= maxSliceSize samples of both channels; the output is in getOutput(). With mono the
        inputs are the same and only the left channel computes (getOutput (0)). */
    void process (const float* inLeft, const float* inRight, int n, const SliceSettings& settings) noexcept;

    const float* getOutput (int channel) const noexcept { return output[channel]; }

    /** Delays the dry paths around the capture by the added latency, in place, so that they stay
        aligned with it: the engine's four (the output mix's dry side and the bypass, both
        channels, first 0), the amplifier's two (its switch's dry side, first 4). */
    void delayDryPaths (float* const* paths, int count, int first, int n) noexcept;

private:
    void copyLeftToRight() noexcept;

    std::unique_ptr<CaptureModel> models[2];
    StreamingResampler toCapture[2], fromCapture[2];
    ToneStack toneStack;
    BlockDelay alignment[2];
    BlockDelay dryDelays[6];
    std::vector<float> captureBuffer;
    float output[2][maxSliceSize] {};
    double sessionRate = 48000.0, rate = 48000.0;
    Offsets levels;
    int addedLatency = 0;
    bool resampling = false, monoAllowed = true, linked = false, ranMono = false;
};

} // namespace suvel
