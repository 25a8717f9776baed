#pragma once

#include "engine/dsp/StereoBiquad.h"
#include "engine/dsp/DelayLine.h"
#include "engine/dsp/Ducking.h"
#include "engine/dsp/ShimmerShifter.h"
#include "engine/stages/StageContract.h"

namespace suvel
{

/** The shimmer and reverb: the octave-up shimmer added to the input, then predelay, low cut and
    four allpass diffusers per channel into an eight-line feedback delay network with a Hadamard
    feedback matrix, per-line decay gains and one-pole damping; the network output is ducked by the
    dry level and mixed into the pair.

    A change of type or size moves the network over 100 ms: every line is read at its old and
    its new length and the two reads are crossfaded (in the feedback and in the output alike),
    while the line gains and the diffuser gain move along. The tail rings on through the move,
    and once it is over the network is exactly the new setting's. A setting that arrives during
    a move is taken up when it ends. */
class ReverbStage
{
public:
    static constexpr int numLines = 8;
    static constexpr int numDiffusers = 4;

    /** Slice values that shape the shimmer and the reverb, in the registry's units. */
    struct Settings
    {
        int type = 1;              // 0 Room, 1 Plate, 2 Hall
        float size = 50.0f;        // %, as asked for (unsmoothed): the stage moves to it in one crossfade
        float decay = 2.4f;        // seconds to fall by 60 dB
        float predelay = 20.0f;    // ms
        float lowCut = 180.0f;     // Hz
        float highCut = 7000.0f;   // Hz, acts through the line damping only
        float duck = 4.0f;         // dB of attenuation while the guitar plays
        float shimmer = 0.0f;      // % of the octave-up signal added to the reverb input
        SliceRamp mix { 18.0f, 18.0f }; // %
        SliceRamp enabled { 0.0f, 0.0f }; // ramped for the output; its slice value (the end) scales the input
        float bypassAmount = 0.0f; // the engine's bypass: the input is scaled by 1 - amount
    };

    void prepare (double sampleRate);
    void reset() noexcept;

    /** Silences every held tail at once (entering the full bypass). */
    void clearTails() noexcept;

    void setup (const Settings& settings) noexcept;

    void process (StereoSlice slice) noexcept;

    int getLineLength (int line) const noexcept { return lineLength[line]; }
    float getLineGain (int line) const noexcept { return lineGain[line]; }

    /** Progress of the running move of type or size, 0 to 1; 1 when none runs. */
    float getMoveProgress() const noexcept { return (float) movePosition / (float) moveLength; }

    /** Network line length in samples (always odd) for a type, size and rate. */
    static int lineLengthFor (int type, float size, double sampleRate, int line) noexcept;

private:
    /** A channel's four allpass diffusers over n samples of y, in place; gains holds the diffuser
        gain of each sample. */
    void diffuse (int channel, float* y, const float* gains, int n) noexcept;

    /** The network over n samples of its two inputs, giving its two outputs; while moving,
        moveWeight holds the fade of each sample. */
    template <bool moving>
    void runNetwork (const float* inLeft, const float* inRight, const float* moveWeight, float* outLeft,
                     float* outRight, int n) noexcept;

    ShimmerShifter shimmer;
    float shimmerSignal[2][maxSliceSize] {}; // the octave-up signal of the slice
    float networkRead[numLines][maxSliceSize] {};     // a run's line reads
    float networkFeedback[numLines][maxSliceSize] {}; // and what goes back into the lines
    double rate = 48000.0;
    int lineLength[numLines] {};          // the lengths the network runs at (a move's destination)
    float lineGain[numLines] {};
    int previousLength[numLines] {};      // during a move: the lengths it comes from
    float previousGain[numLines] {};
    float damping = 0.0f;
    float diffuserGain = 0.7f, previousDiffuserGain = 0.7f;
    int movePosition = 1, moveLength = 1; // samples of the running move done, and its length
    float moveScale = 1.0f;               // 1 / moveLength
    bool settingTaken = false;            // false after a reset: the next setup needs no move
    DelayLine::Tap diffuserTaps[2][numDiffusers] {};
    DelayLine::Tap predelayTaps[2] {};
    float shimmerGain = 0.0f;
    float inputScale = 0.0f;               // the enabled slice value times (1 - bypass amount)
    SliceRamp mix, enabled;
    Ducking ducking;

    DelayLine predelayLines[2];
    DelayLine diffusers[2][numDiffusers];
    DelayLine lines[numLines];
    float lineDamping[numLines] {};
    StereoBiquad lowCut;
};

static_assert (isChainStage<ReverbStage>);

} // namespace suvel
