#pragma once

#include "core/midi/MidiEventQueue.h"
#include "core/midi/MidiInput.h"
#include "core/midi/MidiMappingSet.h"
#include "core/midi/MidiRouteTable.h"
#include "core/sound/SharedControls.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace suvel
{

class Library;
class Sound;

/** The message thread's side of MIDI: the mappings in use, learning, and what the audio thread
    hands over (foot-switch actions, program changes, learned controllers), taken from the queue
    every 10 ms.

    Two sets exist: the machine's, kept in the library's "MidiMappings.json", and a project's own,
    kept in the host state block while "Save mappings with this project" is on; the project's
    set is the one in use while it is on. */
class MidiControl : private juce::Timer
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        /** The mappings, the learning target or a setting changed. */
        virtual void midiSetupChanged() {}
        /** A foot switch asked for an action the editor carries out (the tuner), or one whose
            display follows (the metronome). */
        virtual void midiActionFired (MidiAction) {}
    };

    /** parameters: the host parameters by registry index. Reads the library's mappings file. The
        sound, the library and the controls outlive this. */
    MidiControl (Sound&, Library&, SharedControls&, const std::array<juce::RangedAudioParameter*, numParameters>& parameters);
    ~MidiControl() override;

    /** The audio thread's reader. */
    MidiInput& getInput() noexcept { return input; }

    /** Carries out what the audio thread queued (the timer calls it). Message thread. */
    void handlePendingEvents();

    //==============================================================================
    // Message thread
    /** The next learnable controller maps to this target; a learning already waiting is cancelled. */
    void beginLearning (const MidiTarget&);
    void cancelLearning();
    MidiTarget getLearningTarget() const;

    void forget (const MidiTarget&);
    void forgetAll();
    void setListenChannel (int channel);
    /** Empty for "All presets", else a playlist's name. */
    void setProgramList (const juce::String& playlistName);

    /** The set in use. */
    MidiMappingSet getMappings() const;
    /** Whether the project's own set is the one in use (and saved with the project). */
    bool isSavedWithProject() const;
    /** On: the project takes a copy of the set in use. Off: the machine's set is used again. */
    void setSavedWithProject (bool);

    /** What went wrong last: a file that could not be read or written, skipped entries, a program
        change past the end of its list. */
    juce::String getStatusText() const;

    //==============================================================================
    // The host state block (any thread the host uses for it)
    /** The project's set as JSON text, or empty while the machine's set is used. */
    juce::String getProjectMappingsText() const;
    /** Text from a state block: a set makes the project's own the one in use; empty text goes back
        to the machine's set. */
    void restoreProjectMappings (const juce::String& text);

    /** Message thread; a listener removes itself before it is deleted. */
    void addListener (Listener*);
    void removeListener (Listener*);

private:
    void timerCallback() override { handlePendingEvents(); }
    void handle (const MidiEvent&);
    void runAction (MidiAction, double milliseconds);
    void loadProgram (int program);
    /** Makes the set the one in use, storing it where it belongs; false when it could not be stored. */
    bool commit (const MidiMappingSet&);
    void setStatus (const juce::String&);
    void notifySetupChanged();

    Sound& sound;
    Library& library;
    SharedControls& controls;
    MidiRouteTable routes;
    MidiEventQueue queue;
    MidiInput input;

    mutable std::mutex lock; // the sets and the status; never taken by the audio thread
    MidiMappingSet machineSet, projectSet;
    bool projectOwnsSet = false;
    juce::String status;

    MidiTarget learningTarget;
    std::atomic<bool> setupChangedElsewhere { false };
    std::vector<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiControl)
};

} // namespace suvel
