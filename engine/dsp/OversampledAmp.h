#pragma once

#include "engine/dsp/Biquad.h"
#include "engine/dsp/CascadedOversampler.h"
#include "engine/dsp/StereoBiquad.h"
#include "engine/dsp/ToneStack.h"
#include "engine/stages/StageContract.h"

#include <vector>

namespace suvel
{

/** One oversampled amplifier, a part of the AmplifierStage, which holds one per factor: the Clean
    and Drive preamp voicings with an antialiased biased tanh shaper, the tone stack, master and a
    power stage with supply sag, run at 2^index times the base rate between the upsampler and the
    downsampler. */
class OversampledAmp
{
public:
    enum Voicing { clean = 0, drive = 1 };

    /** Per-slice values shared by every factor's amp: gains and the voicing weight are ramped from start
        to end over the slice, the tone controls are constant. */
    struct SliceSettings
    {
        float driveStart[2] = { 1.0f, 1.0f }, driveEnd[2] = { 1.0f, 1.0f }; // per voicing, linear
        float masterStart = 1.0f, masterEnd = 1.0f;                          // linear
        float voicingStart = 0.0f, voicingEnd = 0.0f;                        // 0 Clean .. 1 Drive
        double bassDb = 0.0, middleDb = 0.0, trebleDb = 0.0, presenceDb = 0.0;
    };

    OversampledAmp();
    ~OversampledAmp();

    /** Builds the oversampler for 2^index and measures the latency; allocates. */
    void prepare (int index, double baseSampleRate);

    /** Sizes the alignment history for a delay of delaySamples (at least 1) after the amp's own
        latency; allocates. */
    void setAlignment (int capacity, double delaySamples);

    /** Starts from silence: oversampler, filters, shaper memories, sag and alignment history. */
    void reset() noexcept;

    /** Runs n <= 512 base-rate samples through the amp; the result, delayed by the alignment
        so that every factor's amp is equally late, is in getOutput().

        With mono set the two inputs must be the same and the amp must hold the same state for
        both channels: it then computes the left channel only (getOutput (0)), and the right
        channel's state stays behind until copyLeftToRight(). Every sample it gives is the one
        the two-channel computation gives. */
    void process (const float* inLeft, const float* inRight, int n, const SliceSettings& settings, bool mono = false) noexcept;

    const float* getOutput (int channel) const noexcept { return aligned[channel]; }

    /** Gives the right channel the left channel's whole state. */
    void copyLeftToRight() noexcept;

    /** Whether both channels hold the same state, bit for bit. */
    bool channelsMatch() const noexcept;

    int getRatio() const noexcept { return ratio; }
    double getLatency() const noexcept { return latency; }

    /** Which voicings computed at least one sample in the last processed slice. */
    bool didVoicingRun (int voicing) const noexcept { return voicingRan[voicing]; }

    /** The antiderivative of tanh, log cosh u, in a form that cannot overflow. */
    static double tanhAntiderivative (double u) noexcept;

    static constexpr double bias[2] = { 0.03, 0.12 };

private:
    static constexpr int chunk = 256; // oversampled samples per pass, small enough for the L1 cache

    void designFixedFilters() noexcept;
    void designToneFilters (const SliceSettings& settings) noexcept;
    void setBothVoicings (int slot, const Biquad& design) noexcept;

    /** Delays the n output samples of the first numChannels channels of baseRateOutput by the
        alignment delay into aligned. */
    void align (int n, int numChannels) noexcept;

    /** One chunk of the oversampled signal on its way through the voicings: the ramps' progress
        and the voicing weight per sample, each voicing's stretch [begin, end) and its output. */
    struct ChunkWork
    {
        int first = 0, size = 0;
        int begin[2] {}, end[2] {};
        float position[chunk], weight[chunk];
        alignas (16) float voiced[2][2 * chunk];

        bool runs (int voicing) const noexcept { return begin[voicing] < end[voicing]; }
        float* io (int voicing) noexcept { return voiced[voicing] + 2 * begin[voicing]; }
        int count (int voicing) const noexcept { return end[voicing] - begin[voicing]; }
    };

    /** Fills in the chunk of m of the total samples from first: ramps, stretches and each voicing's input. */
    void startChunk (ChunkWork& work, int first, int m, int total, const float* left, const float* right, const SliceSettings& s) const noexcept;

    /** Crossfades the chunk's voicings into left (and right unless mono). */
    static void mixChunk (const ChunkWork& work, float* left, float* right, bool mono) noexcept;

    /** The shaper of one voicing over count oversampled samples held interleaved (left, right ...)
        in io, in place, after its input high-pass; position holds each sample's progress through the
        slice. With mono both values of every pair are the same and stay so; the work that is not
        done on both channels side by side is done once. */
    void shapeVoicing (int voicing, float* io, const float* position, int count, const SliceSettings& s, bool mono) noexcept;

    /** The rest of one voicing after the shaper (for Drive after its low-pass too): the second
        stage, tone stack and power stage. */
    void finishVoicing (int voicing, float* io, const float* position, int count, const SliceSettings& s, bool mono) noexcept;

    /** The master ramp's gain for each of count samples into masterWork. */
    void fillMasters (const float* position, int count, const SliceSettings& s) noexcept;

    /** The power stage's entry (simd::PowerEntry) over count samples after the tone stack, the
        levels into levelWork; the filter loops take it themselves where they run the tone stack. */
    void enterPowerStage (float* io, const float* position, int count, const SliceSettings& s, simd::LevelFollower& follower) noexcept;

    /** The rest of the power stage, before the output filters: the drive the supply's levels in
        levelWork leave, and the power tanh. */
    void leavePowerStage (float* io, int count, bool mono) noexcept;

    /** Two single filters over their own samples, side by side where both run (either may be null). */
    void runTwoFilters (StereoBiquad& first, float* firstIo, int firstCount, StereoBiquad& second, float* secondIo, int secondCount, bool mono) const noexcept;

    /** The antialiased shaper over one channel: u and integral hold its inputs and their
        antiderivatives every `stride` values; the outputs go to every second value of io. */
    void shapeChannel (int voicing, int channel, const double* u, const double* integral, int stride, float* io, int count) noexcept;

    /** Filters in series over interleaved stereo samples, on the unit in use. */
    template <int numFilters>
    void runFilters (StereoBiquad* const (&chain)[numFilters], float* interleaved, int count) const noexcept;

    void logCosh (const double* u, double* out, int count) const noexcept;

    /** tanh of count interleaved stereo samples, in place; with mono of the left values only, copied right. */
    void tanhInPlace (float* io, int count, bool mono) const noexcept;

    CascadedOversampler oversampler;
    ChunkWork work[2];                  // the chunk in the voicings and the one before it
    float levelWork[chunk], powerDriveWork[chunk], masterWork[chunk]; // the power stage's supply levels, drives and master gains
    StereoBiquad filters[2][5];         // [voicing][slot], both channels share the coefficients
    ToneStack toneStacks[2];            // [voicing]
    double shaperInput[2][2] {};        // [voicing][channel]: previous shaper input u
    double shaperIntegral[2][2] {};     // [voicing][channel]: its antiderivative F(u)
    float sag[2] {};
    std::vector<float> history[2];      // the last historyLength outputs, then room for a slice
    float aligned[2][maxSliceSize] {};
    float baseRateOutput[2][maxSliceSize] {}; // the output at the base rate, before the alignment
    std::vector<float> upsampled[2];        // the input at the oversampled rate, then the voiced signal
    int ratio = 1;
    double latency = 0.0;
    double alignmentWeights[4] {};
    int historyLength = 0;
    int alignmentOffset = 0;
    bool alignmentInteger = true;
    double oversampledRate = 48000.0;
    float sagAttack = 0.0f, sagRelease = 0.0f;
    float biasOffset[2] {};           // tanh of each voicing's bias, removed after the shaper
    float secondStageOffset[3] {};    // the Drive second stage's output at rest, per unit: baseline, wide, widest
    bool wide = false;                // whether this call runs on the wide vector unit
    bool widest = false;              // whether its maths functions run on AVX-512 (VectorPath.h)
    bool voicingRan[2] {};
};

} // namespace suvel
