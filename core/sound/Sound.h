#pragma once

#include "core/library/Library.h"
#include "core/parameters/ParameterRegistry.h"
#include "core/sound/CabinetResponses.h"
#include "core/sound/CaptureChoice.h"
#include "core/sound/CaptureState.h"
#include "core/sound/LoadResult.h"
#include "core/sound/SoundChangeGate.h"
#include "core/sound/StateBlock.h"
#include "core/sound/TapTempo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <utility>

namespace suvel
{

class AudioPath;

/** What a preset, a state block, MIDI and the command line change: the parameter values, the amp
    source and its capture, and the cabinet's impulse responses. The audio path plays it.

    A listener that a host parameter notifies can read anything here without waiting on its own
    caller: the library's readers lock only the library, which calls nothing outside itself while
    locked, and the one lock held across notifications, the gate of a change of many values (a
    preset, a restored state), lets a reader or a change on the same thread in. */
class Sound
{
public:
    /** Adds the host parameters to host. The library holds the presets and the stored copies of
        captures and responses; audioPath plays what is chosen here. Both outlive the sound. */
    Sound (juce::AudioProcessor& host, Library& library, AudioPath& audioPath);
    ~Sound();

    //==============================================================================
    /** Live plain value of registry entry index (0..83). Safe from any thread. */
    float getParameterValue (int index) const;
    /** Live plain values of every entry, in registry order. */
    std::array<float, numParameters> getParameterValues() const;
    /** Snaps and stores one value; host parameters get one complete gesture. Message thread. */
    void setParameterValue (int index, float value);

    /** Runs change (calls of setParameterValue) as one change of the sound: the audio thread takes
        none of its values before all are set, then crossfades to them. */
    template <typename Change>
    void changeSound (Change&& change) { soundChange.change (std::forward<Change> (change)); }

    /** Steps twice with every change of many values at once; odd while one runs. */
    uint64_t getParameterGeneration() const noexcept { return soundChange.getGeneration(); }

    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return valueTreeState; }
    /** The host parameters by registry index (null for the entries kept here). */
    const std::array<juce::RangedAudioParameter*, numParameters>& getHostParameters() const noexcept { return hostParameters; }
    juce::AudioProcessorParameter* getBypassParameter() const;
    /** The amplifier artwork the sound shows (0..2). */
    int getVisualVariant() const noexcept { return visualVariant.load(); }

    //==============================================================================
    /** Sets the sound to the listed preset's values as one change and makes it the current preset.
        A failure, nothing changed, for a position that is not listed or a preset that cannot load;
        a success says what of it is missing. */
    LoadResult applyPreset (int index);
    /** Saves the current sound as a preset to the chosen file and to the library (Library::savePresetFile). */
    bool savePresetFile (const juce::File& file);

    //==============================================================================
    /** Writes the host state block: the sound, the current preset, the project's MIDI mappings
        (empty for none), the capture and the responses. */
    void writeState (juce::MemoryBlock& destData, const juce::String& midiMappings);

    /** A state block read and checked, not yet applied. */
    struct ReadState
    {
        RestoredState block;
        CaptureStateRecord capture; // without its bytes, which are read with the capture's build
    };

    /** Reads a block writeState wrote (or a host kept); a failure saying why for one that cannot
        be restored. */
    LoadResult readState (const void* data, int sizeInBytes, ReadState& state);
    /** Restores a block read by readState as one change of the sound; the result says what of it
        is missing. */
    LoadResult restoreState (const ReadState& state);

    //==============================================================================
    /** Reads an impulse response file into a cabinet slot (0 Mic 1, 1 Mic 2) and chooses
        "Custom IR". The result says what became of it; on a refusal the slot keeps what it had.
        Message thread. */
    LoadResult loadImpulseResponse (int slot, const juce::File& file);
    /** Puts a response already read into a slot, leaving the cabinet choice as it is (null empties
        the slot). */
    void setImpulseResponse (int slot, std::shared_ptr<const SlotResponse> response);
    /** Empties a slot; with no response left, "Custom IR" gives way to the model chosen before. */
    void clearImpulseResponse (int slot);
    std::shared_ptr<const SlotResponse> getImpulseResponse (int slot) const;
    /** The slot's response name (its file name without extension), empty for none. */
    juce::String getImpulseResponseName (int slot) const;
    bool holdsImpulseResponse() const;

    //==============================================================================
    /** The choice made last, also while its capture is still being prepared (states and presets
        keep it). */
    CaptureChoice getCaptureChoice() const;
    /** Plays the choice from now on, crossfaded (the source falls back to Modeled without a capture).
        A capture is built and pre-warmed in the background, what played going on meanwhile.
        Message thread. */
    void setCaptureChoice (CaptureChoice choice);
    /** Reads a capture file and plays it once prepared; a failure saying why, nothing changed, when
        it cannot be played. */
    LoadResult loadCapture (const juce::File& file);
    /** Forgets the capture; the modeled amp plays. */
    void clearCapture();

    /** The text shown while a capture is being prepared. */
    static constexpr const char* preparingCaptureText = "Preparing capture...";
    /** Whether a capture chosen is still being built. */
    bool isPreparingCapture() const;
    /** What became of the last capture chosen: preparingCaptureText while it is built, then what
        its load said (e.g. that it loaded, or why it could not be prepared). */
    juce::String getCaptureStatus() const;
    /** Returns once a capture being prepared is handed to the audio path, for renders that must
        not start without it. Not on the real-time audio thread. */
    void finishCapture();
    /** Reads a capture that a restored state carries, if it is still unread, on this thread and
        without building it: for a prepare that builds it at its own rate next. Not on the real-time
        audio thread. */
    void readCapture();

    /** The one tap tempo that the editor's Tap button and a foot switch both tap, so their taps
        count together. Message thread. */
    TapTempo& getTapTempo() noexcept { return tapTempo; }

private:
    juce::ValueTree makeCaptureTree() const;
    /** These two give the text for a capture that cannot play, else empty. */
    juce::String restoreCaptureRecord (const CaptureStateRecord& record, const juce::ValueTree& stored);
    bool makePresetCapture (juce::var& entry);
    juce::String applyPresetCapture (const juce::var& entry);
    /** The result of a load whose capture may still be being prepared. */
    LoadResult withCaptureProgress (const juce::String& problem) const;
    void captureBuildEnded (const juce::String& problem, const CaptureChoice& built);
    void setCaptureStatus (const juce::String& text);

    Library& library;
    AudioPath& audioPath;
    juce::AudioProcessorValueTreeState valueTreeState;
    SoundChangeGate soundChange;
    std::atomic<int> visualVariant { 0 };

    std::array<juce::RangedAudioParameter*, numParameters> hostParameters {};
    std::array<std::atomic<float>*, numParameters> hostValues {};
    std::array<std::atomic<float>, numParameters> localValues {};

    mutable juce::CriticalSection captureLock;
    CaptureChoice captureChoice;
    juce::String captureStatus;
    float modelBeforeImpulses = 2.0f; // the cabinet "Clear IR" returns to
    TapTempo tapTempo;

    JUCE_DECLARE_NON_COPYABLE (Sound)
};

} // namespace suvel
