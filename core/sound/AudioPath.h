#pragma once

#include "core/sound/CabinetResponses.h"
#include "core/sound/CaptureChoice.h"
#include "core/sound/CaptureHandover.h"
#include "core/sound/SharedControls.h"
#include "engine/ParameterSnapshot.h"
#include "engine/SoundEngine.h"
#include "engine/render/EngineCrossfade.h"
#include "engine/render/PracticeMetronome.h"
#include "engine/tuner/PitchTracker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace suvel
{

class Sound;

/** The audio thread's half: two engines and the crossfade between them, the hand-over of what the
    message thread prepares (captures, impulse response kernels), the tuner's feed, the practice
    metronome and the meters. */
class AudioPath
{
public:
    AudioPath();
    ~AudioPath();

    /** Told the latency in samples whenever it changes (the engines' rate, a capture's). */
    void setLatencyListener (std::function<void (int)> listener);
    int getLatency() const noexcept { return latency; }

    /** Audio thread still: prepares the engines at the rate and starts from the sound's values and
        capture, without a crossfade. */
    void prepare (double sampleRate, const Sound& sound);
    void release();

    /** Renders one host block in place: channel counts of the buses, the host's play head (null
        for none). */
    void process (juce::AudioBuffer<float>& buffer, int inputChannels, int outputChannels,
                  juce::AudioPlayHead* playHead, bool bypassed, const Sound& sound);

    /** Message thread: the engines play the choice from the next change on (Sound::setCaptureChoice). */
    void playCapture (const CaptureChoice& choice);

    CabinetResponses& getCabinetResponses() noexcept { return cabinetResponses; }
    const CabinetResponses& getCabinetResponses() const noexcept { return cabinetResponses; }

    SharedControls& getSharedControls() noexcept { return controls; }
    const SharedControls& getSharedControls() const noexcept { return controls; }
    PitchTracker& getPitchTracker() noexcept { return pitchTracker; }

    /** One of the two engines the crossfade switches between (0 runs first after prepare), to
        inspect; the audio thread owns them. */
    const SoundEngine& getEngine (int which) const noexcept { return which == 0 ? engineA : engineB; }

private:
    void setLatency (int samples);

    // The capture: chosen on the message thread, handed to the engines by the audio thread at the
    // start of a crossfade (the engine fading in) and at its end (the other engine).
    std::unique_ptr<CapturePlayers> makeCapturePlayers (const CaptureChoice& choice) const;
    void installCapturePlayers (std::unique_ptr<CapturePlayers> players);
    void startCaptureChange() noexcept;
    void finishCaptureChange() noexcept;

    SoundEngine engineA;
    PitchTracker pitchTracker;
    SharedControls controls;
    std::function<void (int)> latencyListener;
    int latency = 0;

    // The audio thread's own.
    float chunkBuffers[4][512] {};
    SoundEngine engineB;
    EngineCrossfade crossfade { engineA, engineB };
    ParameterSnapshot latestSnapshot, lastRendered;
    uint64_t lastSeenGeneration = 0, lastAppliedGeneration = 0;
    bool sampleRateSupported = true;
    float muteGain = 1.0f;
    double sampleRate = 48000.0;
    PracticeMetronome metronome;

    CaptureHandover captureHandover;
    std::unique_ptr<CapturePlayers> playingCapture;  // the audio thread's while it runs
    CapturePlayers* incomingCapture = nullptr;       // taken, not yet in both engines

    CabinetResponses cabinetResponses { engineA, engineB };

    JUCE_DECLARE_NON_COPYABLE (AudioPath)
};

} // namespace suvel
