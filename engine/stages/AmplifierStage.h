#pragma once

#include "engine/dsp/BlockDelay.h"
#include "engine/dsp/ChannelLink.h"
#include "engine/dsp/OversampledAmp.h"
#include "engine/stages/CapturePlayer.h"
#include "engine/stages/StageContract.h"

namespace suvel
{

/** The amplifier section: four OversampledAmps (1x, 2x, 4x, 8x) of which the selected one runs,
    a 100 ms crossfade when the selection changes, alignment of every amp to one common latency,
    and the blend with the equally delayed gated input, the level and the enable switch. Every path
    through it is getLatency() samples late, whatever the oversampling factor. */
class AmplifierStage
{
public:
    static constexpr int numAmps = 4;

    /** One slice's values in the registry's units. */
    struct Settings
    {
        SliceRamp gain { 4.8f, 4.8f };          // amp.gain 0..10
        SliceRamp masterDb { -6.0f, -6.0f };    // amp.master
        SliceRamp channel { 0.0f, 0.0f };       // smoothed amp.channel, 0 Clean .. 1 Drive
        float bass = 5.0f, middle = 5.0f, treble = 5.0f, presence = 5.0f;
        int oversampling = 1;                   // amp index 0..3 (factor 2^index)
        SliceRamp blend { 100.0f, 100.0f };     // percent
        SliceRamp enabled { 1.0f, 1.0f };
        SliceRamp levelGain { 1.0f, 1.0f };     // linear
    };

    /** Builds every amp's oversampler for the base rate, then aligns them all to the smallest
        common latency (the slowest amp's, plus one sample, rounded up); allocates, then resets. */
    void prepare (double sampleRate);

    /** The common latency of every path through the amplifier, in base-rate samples. */
    int getLatency() const noexcept { return maxLatency; }

    /** Clears every amp and the dry path; the next slice selects its amp without a crossfade. */
    void reset() noexcept;

    void setup (const Settings& settings) noexcept;

    /** Gated input in, amplifier output out, getLatency() samples late. */
    void process (StereoSlice slice) noexcept;

    /** Whether a signal that is the same on both channels may be computed once (on by default).
        The output is the same either way, bit for bit; turning it off gives the plain two-channel
        computation to compare with. */
    void setMonoShortcut (bool allowed) noexcept;

    /** Whether the last slice was computed once for both channels. */
    bool didRunMono() const noexcept { return capture != nullptr ? capture->didRunMono() : link.isLinked(); }

    /** Plays this capture in place of the modeled amps (null: the modeled amps), from the next slice
        on. The player must have been prepared for this stage's rate and latency; the caller keeps
        it alive while it is set. Channel, blend and oversampling then do nothing. */
    void setCapturePlayer (CapturePlayer* player) noexcept;
    CapturePlayer* getCapturePlayer() const noexcept { return capture; }

    /** The capture's slice values for the given settings: Gain is the input level, -20 to +20 dB
        with 0 dB at the middle, the tone controls those of the modeled amps, Master the output. */
    static CapturePlayer::SliceSettings makeCaptureSettings (const Settings& settings) noexcept;

    float getAmpGain (int amp) const noexcept { return ampGain[amp]; }
    bool didAmpRun (int amp) const noexcept { return ampRan[amp]; }
    const OversampledAmp& getAmp (int amp) const noexcept { return amps[amp]; }

    /** The amps' slice values for the given settings: drive and master gains at both ends of
        the slice, the voicing weight and the tone controls in dB. */
    static OversampledAmp::SliceSettings makeSliceSettings (const Settings& settings) noexcept;

private:
    /** Gives the selected amp the whole weight at once (the first slice after a reset). */
    void startAt (int selectedAmp) noexcept;

    // What the link between the channels hands over and compares.
    void copyLeftToRight() noexcept;
    bool channelsMatch() const noexcept;

    void processCapture (StereoSlice slice, int n) noexcept;

    OversampledAmp amps[numAmps];
    BlockDelay ampDryDelay[2];     // the gated input, getLatency() samples late: the blend's dry side
    Settings settings;
    OversampledAmp::SliceSettings ampSettings;
    float ampGain[numAmps] = { 0.0f, 1.0f, 0.0f, 0.0f };
    bool ampActive[numAmps] {};
    bool ampRan[numAmps] {};
    bool weightsPending = true;
    ChannelLink link;              // whether a signal the same on both sides runs once
    CapturePlayer* capture = nullptr;
    bool monoAllowed = true;
    double sampleRate = 48000.0;
    int maxLatency = 0;
};

static_assert (isChainStage<AmplifierStage>);

} // namespace suvel
