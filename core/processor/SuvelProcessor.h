#pragma once

#include "core/capture/LoadedCapture.h"
#include "core/library/Library.h"
#include "core/midi/MidiControl.h"
#include "core/parameters/ParameterRegistry.h"
#include "core/processor/CabinetResponses.h"
#include "core/processor/CaptureHandover.h"
#include "core/processor/CaptureState.h"
#include "core/processor/SharedControls.h"
#include "core/processor/SoundChangeGate.h"
#include "core/sound/TapTempo.h"
#include "engine/ParameterSnapshot.h"
#include "engine/SoundEngine.h"
#include "engine/render/EngineCrossfade.h"
#include "engine/render/PracticeMetronome.h"
#include "engine/tuner/PitchTracker.h"
#include "update/UpdateService.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <utility>

/** The plug-in's audio processor: owner of the sound's values, the library, the tuner and the
    audio path. Lives from the wrapper's createPluginFilter call until the wrapper deletes it.

    A listener that a host parameter notifies can read anything here without waiting on its own
    caller: the library's readers lock only the library, which calls nothing outside itself while
    locked, and the one lock held across notifications, the gate of a change of many values (a
    preset, a restored state), lets a reader or a change on the same thread in. */
class SuvelProcessor : public juce::AudioProcessor
{
public:
    /** libraryOverride selects the library folder (an empty File means the user's default folder);
        automaticUpdateChecks false keeps the update service from ever going online by itself;
        factoryPresets, an array of preset records, replaces the embedded factory presets. */
    explicit SuvelProcessor (const juce::File& libraryOverride = {}, bool automaticUpdateChecks = true,
                             const juce::var& factoryPresets = {});
    ~SuvelProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** Live plain value of registry entry index (0..83). Safe from any thread. */
    float getParameterValue (int index) const;
    /** Live plain values of every entry, in registry order. */
    std::array<float, suvel::numParameters> getParameterValues() const;
    /** Snaps and stores one value; host parameters get one complete gesture. Message thread. */
    void setParameterValue (int index, float value);

    /** Runs change (calls of setParameterValue) as one change of the sound: the audio thread takes
        none of its values before all are set, then crossfades to them. */
    template <typename Change>
    void changeSound (Change&& change) { soundChange.change (std::forward<Change> (change)); }

    /** Steps twice with every change of many values at once; odd while one runs. */
    uint64_t getParameterGeneration() const noexcept { return soundChange.getGeneration(); }

    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return valueTreeState; }
    /** The amplifier artwork the sound shows (0..2). */
    int getVisualVariant() const noexcept { return visualVariant.load(); }

    //==============================================================================
    suvel::Library& getLibrary() noexcept { return library; }
    const suvel::Library& getLibrary() const noexcept { return library; }

    /** Sets the sound to the listed preset's values as one change and makes it the current preset.
        False, nothing changed, for a position that is not listed or a preset that cannot load. */
    bool applyPreset (int index);
    /** Saves the current sound as a preset to the chosen file and to the library (Library::savePresetFile). */
    bool savePresetFile (const juce::File& file);

    /** The tone description typed last, kept while the editor is closed. Message thread. */
    const juce::String& getPromptText() const noexcept { return promptText; }
    void setPromptText (const juce::String& text) { promptText = text; }

    //==============================================================================
    /** Reads an impulse response file into a cabinet slot (0 Mic 1, 1 Mic 2) and chooses
        "Custom IR". The status line says what became of it; on a refusal the slot keeps what it
        had. Message thread. */
    bool loadImpulseResponse (int slot, const juce::File& file);
    /** Puts a response already read into a slot, leaving the cabinet choice as it is (null empties
        the slot). */
    void setImpulseResponse (int slot, std::shared_ptr<const suvel::SlotResponse> response);
    /** Empties a slot; with no response left, "Custom IR" gives way to the model chosen before. */
    void clearImpulseResponse (int slot);
    std::shared_ptr<const suvel::SlotResponse> getImpulseResponse (int slot) const { return cabinetResponses.get (slot); }
    /** The slot's response name (its file name without extension), empty for none. */
    juce::String getImpulseResponseName (int slot) const;
    bool holdsImpulseResponse() const { return cabinetResponses.holdsAny(); }

    //==============================================================================
    suvel::SharedControls& getSharedControls() noexcept { return controls; }
    const suvel::SharedControls& getSharedControls() const noexcept { return controls; }
    suvel::PitchTracker& getPitchTracker() noexcept { return pitchTracker; }
    suvel::UpdateService& getUpdateService() noexcept { return updateService; }
    /** MIDI learn, foot-switch actions and program changes. */
    suvel::MidiControl& getMidiControl() noexcept { return *midiControl; }
    /** The one tap tempo that the editor's Tap button and a foot switch both tap, so their taps
        count together. Message thread. */
    suvel::TapTempo& getTapTempo() noexcept { return tapTempo; }

    /** One of the two engines the crossfade switches between (0 runs first after prepareToPlay),
        to inspect; the audio thread owns them. */
    const suvel::SoundEngine& getEngine (int which) const noexcept { return which == 0 ? engineA : engineB; }

    //==============================================================================
    /** What the amplifier plays: the amp source ("Modeled" or "Capture"), the capture kept (which
        stays while the modeled amp plays) and the capture's two switches. Kept by the processor,
        not a host parameter; stored with the state and presets. */
    struct CaptureChoice
    {
        std::shared_ptr<const suvel::LoadedCapture> capture;
        bool playCapture = false;
        bool normaliseLoudness = true;
        bool inputCalibration = false;
    };

    CaptureChoice getCaptureChoice() const;
    /** Plays the choice from now on, crossfaded (the source falls back to Modeled without a capture).
        Builds and pre-warms the capture here: message thread. */
    void setCaptureChoice (CaptureChoice choice);
    /** Reads a capture file and plays it; false, nothing changed and the status line saying why,
        when it cannot be played. */
    bool loadCaptureFile (const juce::File& file);
    /** Forgets the capture; the modeled amp plays. */
    void clearCapture();

private:
    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);

    juce::AudioProcessorValueTreeState valueTreeState;
    suvel::SoundEngine engineA;
    suvel::PitchTracker pitchTracker;
    suvel::UpdateService updateService;
    suvel::SharedControls controls;
    suvel::TapTempo tapTempo;
    suvel::Library library;
    suvel::SoundChangeGate soundChange;
    std::atomic<int> visualVariant { 0 };
    juce::String promptText;

    std::array<std::atomic<float>*, suvel::numParameters> hostValues {};
    std::array<std::atomic<float>, suvel::numParameters> localValues {};

    // The audio thread's own.
    float chunkBuffers[4][512] {};
    suvel::SoundEngine engineB;
    suvel::EngineCrossfade crossfade { engineA, engineB };
    suvel::ParameterSnapshot latestSnapshot, lastRendered;
    uint64_t lastSeenGeneration = 0, lastAppliedGeneration = 0;
    bool sampleRateSupported = true;
    float muteGain = 1.0f;
    double sampleRate = 48000.0;
    suvel::PracticeMetronome metronome;

    // The capture: chosen on the message thread, handed to the engines by the audio thread at the
    // start of a crossfade (the engine fading in) and at its end (the other engine).
    std::unique_ptr<suvel::CapturePlayers> makeCapturePlayers (const CaptureChoice& choice) const;
    void installCapturePlayers (std::unique_ptr<suvel::CapturePlayers> players);
    suvel::CaptureStateRecord makeCaptureRecord() const;
    void restoreCaptureRecord (const suvel::CaptureStateRecord& record);
    bool makePresetCapture (juce::var& entry);
    void applyPresetCapture (const juce::var& entry);
    void startCaptureChange() noexcept;
    void finishCaptureChange() noexcept;
    mutable juce::CriticalSection captureLock;
    CaptureChoice captureChoice;
    suvel::CaptureHandover captureHandover;
    std::unique_ptr<suvel::CapturePlayers> playingCapture;  // the audio thread's while it runs
    suvel::CapturePlayers* incomingCapture = nullptr;       // taken, not yet in both engines

    suvel::CabinetResponses cabinetResponses { engineA, engineB };
    float modelBeforeImpulses = 2.0f; // the cabinet "Clear IR" returns to

    // Last: its timer and reader use the members above.
    std::unique_ptr<suvel::MidiControl> midiControl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SuvelProcessor)
};
