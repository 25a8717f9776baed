#pragma once

#include "core/sound/CabinetResponses.h"
#include "core/sound/CaptureBuilder.h"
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
#include <mutex>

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

    /** Audio thread still: prepares the engines at the rate and starts from the sound's values,
        without a crossfade. With waitForCapture (offline rendering) the capture is built here and
        plays from the start; otherwise it is built in the background and crossfades in when ready,
        the modeled amp playing until then. */
    void prepare (double sampleRate, const Sound& sound, bool waitForCapture = false);
    void release();

    /** For a renderer that plays one sound through a whole file: the second engine, which only
        plays while one sound crossfades to another, is prepared when the first crossfade starts
        (allocating on the rendering thread) rather than by prepare. Hosts keep the default, both
        engines prepared, so that no crossfade allocates. Takes effect at the next prepare. */
    void setStandbyPreparedOnDemand (bool onDemand) noexcept { standbyOnDemand = onDemand; }

    /** For a renderer, where no one reads the tuner: prepare starts no tuner thread, and the tuner
        finds nothing, as when it is off. Hosts keep the default, the thread started by prepare.
        Takes effect at the next prepare. */
    void setTunerThreadStarted (bool started) noexcept { tunerThreadStarted = started; }

    /** Renders one host block in place: channel counts of the buses, the host's play head (null
        for none). */
    void process (juce::AudioBuffer<float>& buffer, int inputChannels, int outputChannels,
                  juce::AudioPlayHead* playHead, bool bypassed, const Sound& sound);

    /** Message thread: the engines play the choice from the next change on (Sound::setCaptureChoice).
        A capture is built and pre-warmed in the background; what plays goes on until it is ready. */
    void playCapture (const CaptureChoice& choice);
    /** Whether a capture chosen is still being built. */
    bool isPreparingCapture() const { return captureBuilder.isBusy(); }
    /** Returns once a capture being built is handed to the engines (the next block crossfades to
        it). Any thread but the real-time audio thread. */
    void finishCapture() { captureBuilder.finish(); }
    /** Told, after the hand-over, that a capture's build ended: empty, or why it could not be
        built; with the choice built (a capture unread before now read). */
    void setCaptureListener (std::function<void (const juce::String& problem, const CaptureChoice& built)> listener);
    /** Test hooks: see CaptureBuilder. */
    CaptureBuilder& getCaptureBuilder() noexcept { return captureBuilder; }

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
    /** Before a crossfade: the standby engine, prepared if it was left for later. */
    void prepareStandby();

    // The capture: chosen on the message thread, handed to the engines by the audio thread at the
    // start of a crossfade (the engine fading in) and at its end (the other engine).
    CaptureBuild captureBuildFor (const CaptureChoice& choice) const;
    void handOverCapture (std::unique_ptr<CapturePlayers> players);
    void installCapturePlayers (std::unique_ptr<CapturePlayers> players);
    void tellCaptureListener (const juce::String& problem, const CaptureChoice& built);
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
    bool standbyOnDemand = false, standbyPrepared = false;
    bool tunerThreadStarted = true;
    float muteGain = 1.0f;
    double sampleRate = 48000.0;
    PracticeMetronome metronome;

    CaptureHandover captureHandover;
    std::unique_ptr<CapturePlayers> playingCapture;  // the audio thread's while it runs
    CapturePlayers* incomingCapture = nullptr;       // taken, not yet in both engines

    CabinetResponses cabinetResponses { engineA, engineB };

    std::function<void (const juce::String&, const CaptureChoice&)> captureListener;
    std::mutex captureListenerLock;

    // Last, so that it is gone (its worker stopped) before anything its hand-overs reach.
    CaptureBuilder captureBuilder { { [this] (auto players) { handOverCapture (std::move (players)); },
                                      [this] (const juce::String& problem, const CaptureChoice& built) { tellCaptureListener (problem, built); } } };

    JUCE_DECLARE_NON_COPYABLE (AudioPath)
};

} // namespace suvel
