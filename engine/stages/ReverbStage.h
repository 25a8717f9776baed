#pragma once

#include "engine/dsp/StereoBiquad.h"
#include "engine/dsp/DelayLine.h"
#include "engine/dsp/SliceRamp.h"

namespace suvel
{

/** Slice values that shape the reverb. */
struct ReverbSettings
{
    int type = 1;              // 0 Room, 1 Plate, 2 Hall
    float size = 50.0f;        // %, as asked for (unsmoothed): the stage moves to it in one crossfade
    float decay = 2.4f;        // seconds to fall by 60 dB
    float predelay = 20.0f;    // ms
    float lowCut = 180.0f;     // Hz
    float highCut = 7000.0f;   // Hz, acts through the line damping only
    float duck = 4.0f;         // dB of attenuation while the guitar plays
    float shimmer = 0.0f;      // % of the octave-up signal added to the reverb input
};

/** Predelay, low cut and four allpass diffusers per channel into an eight-line feedback delay
    network with a Hadamard feedback matrix, per-line decay gains and one-pole damping; the
    network output is ducked by the dry level and mixed into the pair.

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

    void prepare (double sampleRate);
    void reset() noexcept;

    /** Silences every held tail at once (entering the full bypass). */
    void clearTails() noexcept;

    void setup (const ReverbSettings& settings) noexcept;

    /** n stereo samples in place. shimmerLeft/Right: the octave-up signals of the same samples;
        inputScale: the "reverb.enabled" slice value times (1 - bypass amount); mixPercent and
        enabled: the ramped "reverb.mix" and "reverb.enabled". */
    void process (float* left, float* right, const float* shimmerLeft, const float* shimmerRight, int n,
                  float inputScale, SliceRamp mixPercent, SliceRamp enabled) noexcept;

    int getLineLength (int line) const noexcept { return lineLength[line]; }
    float getLineGain (int line) const noexcept { return lineGain[line]; }

    /** Progress of the running move of type or size, 0 to 1; 1 when none runs. */
    float getMoveProgress() const noexcept { return (float) movePosition / (float) moveLength; }

    /** Network line length in samples (always odd) for a type, size and rate. */
    static int lineLengthFor (int type, float size, double sampleRate, int line) noexcept;

private:
    float diffuse (int channel, float x, float gain) noexcept;

    template <bool moving>
    void processSample (float& left, float& right, float shimmerLeft, float shimmerRight, float inputScale,
                        float mix, float enabled) noexcept;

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
    float duckDb = 0.0f;
    float duckAttack = 0.0f, duckRelease = 0.0f;
    float fullDuckGain = 1.0f, duckExponent = 0.0f, duckScale = 1.0f;
    float duckEnvelope = 0.0f;

    DelayLine predelayLines[2];
    DelayLine diffusers[2][numDiffusers];
    DelayLine lines[numLines];
    float lineDamping[numLines] {};
    StereoBiquad lowCut;
};

} // namespace suvel
