/*
 * Runs the message-thread side of MIDI control. Every 10 ms the timer drains the events MidiInput
 * queued and turns them into learned mappings, preset changes, parameter changes and listener
 * calls. Two mapping sets are kept under one mutex: the machine's, saved to disk through
 * saveMidiMappings, and the project's, carried as JSON text in the host state. commit puts
 * whichever set is active into the route table shared with MidiInput. Status changes and project
 * restores only raise an atomic flag, which the next timer tick turns into listener notifications.
 */
#include "core/midi/MidiControl.h"

#include "base/text/JsonText.h"
#include "core/midi/MidiMappingFile.h"
#include "core/library/Library.h"
#include "core/sound/Sound.h"

#include <algorithm>

namespace suvel
{
namespace
{
constexpr int handlingIntervalMs = 10;

/** The positions in the library's preset list that a program change walks: every preset, or the
    presets of the named playlist in its own order (ids no longer listed are passed over). */
std::vector<int> programListPositions (const Library::Contents& contents, const juce::String& playlistName, bool& found)
{
    std::vector<int> positions;
    const auto* presets = contents.presets.getArray();
    const int presetCount = presets != nullptr ? presets->size() : 0;
    found = true;

    if (playlistName.isEmpty())
    {
        for (int i = 0; i < presetCount; ++i)
            positions.push_back (i);

        return positions;
    }

    found = false;

    if (auto* lists = contents.playlists.getArray())
        for (const auto& list : *lists)
            if (list["name"].toString().equalsIgnoreCase (playlistName))
            {
                found = true;

                if (auto* ids = list["ids"].getArray())
                    for (const auto& id : *ids)
                        for (int i = 0; i < presetCount; ++i)
                            if ((*presets)[i]["id"].toString() == id.toString())
                            {
                                positions.push_back (i);
                                break;
                            }

                break;
            }

    return positions;
}
} // namespace

MidiControl::MidiControl (Sound& s, Library& l, SharedControls& c, const std::array<juce::RangedAudioParameter*, numParameters>& parameters)
    : sound (s), library (l), controls (c), input (routes, queue, parameters)
{
    // The machine's set goes into the route table here; projectOwnsSet starts false, so this set
    // is in use until a project's state is restored.
    const auto loaded = loadMidiMappings (library.getRoot());
    machineSet = loaded.set;
    routes.assign (machineSet);

    // Like the library's other files, a special file or one the system refuses loads the defaults
    // silently; a file of the user's that cannot be read is worth saying.
    if (loaded.damaged)
        setStatus ("MidiMappings.json could not be read; no MIDI mappings were loaded.");
    else if (loaded.skipped > 0)
        setStatus ("MidiMappings.json: " + juce::String (loaded.skipped)
                   + (loaded.skipped == 1 ? " entry was skipped." : " entries were skipped."));

    startTimer (handlingIntervalMs);
}

MidiControl::~MidiControl()
{
    stopTimer();
}

//==============================================================================
void MidiControl::handlePendingEvents()
{
    // Status and project changes, possibly made off the message thread, only raise this flag;
    // listeners are told here, on the message thread.
    if (setupChangedElsewhere.exchange (false))
        notifySetupChanged();

    // At most one queue's worth: a steady stream cannot keep the message thread here.
    MidiEvent event;
    for (int i = 0; i < MidiEventQueue::capacity && queue.pop (event); ++i)
        handle (event);
}

void MidiControl::handle (const MidiEvent& event)
{
    switch (event.type)
    {
        case MidiEvent::Type::controllerSeen:
        {
            // A controller seen while no learning waits is ignored. Otherwise the controller is
            // mapped, learning ends on both the target and the input, and the set is stored before
            // listeners are told.
            if (! learningTarget.isValid())
                return;

            auto set = getMappings();
            set.map (event.number, event.channel, learningTarget);
            learningTarget = {};
            input.learning = false;
            commit (set);
            notifySetupChanged();
            return;
        }

        case MidiEvent::Type::action:
            // Out-of-range numbers are dropped rather than cast to an enum value that does not
            // exist.
            if (event.number >= 0 && event.number < numMidiActions)
                runAction ((MidiAction) event.number, event.milliseconds);
            return;

        case MidiEvent::Type::programChange:
            loadProgram (event.number);
            return;
    }
}

void MidiControl::runAction (MidiAction action, double milliseconds)
{

    switch (action)
    {
        case MidiAction::previousPreset:
        {
            // As the header's arrows: along "All presets", stopping at either end.
            const int index = library.getCurrentPreset().index;
            if (index > 0)
                sound.applyPreset (index - 1);
            break;
        }

        case MidiAction::nextPreset:
        {
            const auto contents = library.getContents();
            // index + 1 must stay inside the preset list, so the last preset stays put.
            if (contents.current.index + 1 < contents.presets.size())
                sound.applyPreset (contents.current.index + 1);
            break;
        }

        case MidiAction::tapTempo:
            // Only when tap yields a tempo is the tempo source switched and the bpm written.
            if (const auto bpm = sound.getTapTempo().tap (milliseconds))
            {
                sound.setParameterValue (ParameterIndex::tempoSource, 1.0f);
                sound.setParameterValue (ParameterIndex::tempoBpm, *bpm);
            }
            break;

        case MidiAction::bypass:
            // Toggles around 0.5, so any value above it counts as on.
            sound.setParameterValue (ParameterIndex::globalBypass,
                                     sound.getParameterValue (ParameterIndex::globalBypass) > 0.5f ? 0.0f : 1.0f);
            break;

        case MidiAction::metronome:
        {
            auto& enabled = controls.metronomeEnabled;
            bool expected = enabled.load();
            // Flips the flag atomically: if another thread changes it between the load and the
            // exchange, expected is refreshed and the flip is retried on the new value.
            while (! enabled.compare_exchange_weak (expected, ! expected)) {}
            break;
        }

        case MidiAction::tuner:
            break; // the tuner is the editor's panel: only a listener can show it
    }

    // Every action reaches the listeners, the tuner's empty case included; the copy lets a
    // listener remove itself during the call.
    for (auto* l : std::vector<Listener*> (listeners))
        l->midiActionFired (action);
}

void MidiControl::loadProgram (int program)
{
    // The program list comes from the set in use, so a project's set can point at a different
    // playlist than the machine's.
    const auto listName = getMappings().programList;
    const auto contents = library.getContents();
    bool found = true;
    const auto positions = programListPositions (contents, listName, found);
    const auto shownName = listName.isEmpty() ? juce::String ("All presets") : "\"" + listName + "\"";

    if (! found)
    {
        setStatus ("Program " + juce::String (program) + ": the playlist " + shownName + " no longer exists.");
        return;
    }

    // Program numbers count from 0 along the list: with 3 positions, program 3 is past the end.
    if (program < 0 || program >= (int) positions.size())
    {
        setStatus ("Program " + juce::String (program) + " is past the end of " + shownName + " ("
                   + juce::String ((int) positions.size()) + " presets).");
        return;
    }

    // A failed apply and a message from a successful one both end up as status.
    const auto applied = sound.applyPreset (positions[(size_t) program]);

    if (! applied)
        setStatus ("Program " + juce::String (program) + ": the preset could not be loaded.");
    else if (applied.message.isNotEmpty())
        setStatus (applied.message);
}

//==============================================================================
void MidiControl::beginLearning (const MidiTarget& target)
{
    learningTarget = target;
    // An invalid target clears learning, so beginLearning with an empty target cancels and still
    // notifies.
    input.learning = target.isValid();
    notifySetupChanged();
}

void MidiControl::cancelLearning()
{
    // When nothing is waiting, listeners are not told.
    if (! learningTarget.isValid())
        return;

    learningTarget = {};
    input.learning = false;
    notifySetupChanged();
}

MidiTarget MidiControl::getLearningTarget() const
{
    return learningTarget;
}

void MidiControl::forget (const MidiTarget& target)
{
    auto set = getMappings();

    // Only a changed set is committed, so forgetting an unmapped target writes nothing.
    if (set.forget (target))
    {
        commit (set);
        notifySetupChanged();
    }
}

void MidiControl::forgetAll()
{
    auto set = getMappings();
    set.mappings.clear();
    commit (set);
    notifySetupChanged();
}

void MidiControl::setListenChannel (int channel)
{
    auto set = getMappings();
    // Clamped to 0..16, so 20 becomes 16.
    set.listenChannel = juce::jlimit (0, 16, channel);
    commit (set);
    notifySetupChanged();
}

void MidiControl::setProgramList (const juce::String& playlistName)
{
    auto set = getMappings();
    set.programList = playlistName;
    commit (set);
    notifySetupChanged();
}

MidiMappingSet MidiControl::getMappings() const
{
    const std::lock_guard<std::mutex> hold (lock);
    // Returned as a copy taken under the lock, so callers can change it and hand it back to
    // commit.
    return projectOwnsSet ? projectSet : machineSet;
}

bool MidiControl::isSavedWithProject() const
{
    const std::lock_guard<std::mutex> hold (lock);
    return projectOwnsSet;
}

void MidiControl::setSavedWithProject (bool saved)
{
    {
        const std::lock_guard<std::mutex> hold (lock);

        // Re-selecting the current choice changes nothing and tells nobody.
        if (saved == projectOwnsSet)
            return;

        // Turning it on copies the machine's set, so the project starts from what was in use;
        // turning it off leaves projectSet unused.
        if (saved)
            projectSet = machineSet;

        projectOwnsSet = saved;
        routes.assign (saved ? projectSet : machineSet);
    }

    notifySetupChanged();
}

juce::String MidiControl::getStatusText() const
{
    juce::String text;
    {
        const std::lock_guard<std::mutex> hold (lock);
        text = status;
    }

    // A preset whose capture was being prepared: what became of it since.
    return text == Sound::preparingCaptureText ? sound.getCaptureStatus() : text;
}

//==============================================================================
juce::String MidiControl::getProjectMappingsText() const
{
    const std::lock_guard<std::mutex> hold (lock);
    // While the machine's set is in use the state block gets empty text, which
    // restoreProjectMappings reads back as a return to the machine's set.
    if (! projectOwnsSet)
        return {};

    const auto text = toJsonText (projectSet.toVar(), true);
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

void MidiControl::restoreProjectMappings (const juce::String& text)
{
    int skipped = 0;
    const auto value = text.isNotEmpty() ? parseJsonText (text) : juce::var(); // text from outside: the checked parser
    // fromVar counts the entries it drops in `skipped`.
    const auto set = MidiMappingSet::fromVar (value, skipped);

    {
        const std::lock_guard<std::mutex> hold (lock);
        // Only text that parses to a JSON object makes the project own a set; anything else
        // returns to the machine's set.
        projectOwnsSet = value.isObject();
        projectSet = projectOwnsSet ? set : MidiMappingSet {};
        routes.assign (projectOwnsSet ? projectSet : machineSet);
    }

    if (skipped > 0)
        setStatus ("The project's MIDI mappings: " + juce::String (skipped)
                   + (skipped == 1 ? " entry was skipped." : " entries were skipped."));

    // Raised even without a status change, so the message thread tells listeners of the switch;
    // this may run on a host thread where listeners must not be called.
    setupChangedElsewhere = true;
}

//==============================================================================
bool MidiControl::commit (const MidiMappingSet& set)
{
    const std::lock_guard<std::mutex> hold (lock);

    // The project's set lives in memory until the host saves its state, so it takes effect at
    // once.
    if (projectOwnsSet)
    {
        projectSet = set;
        routes.assign (projectSet);
        return true;
    }

    // The machine's set changes only once it is on the disk.
    juce::String error;

    // Saving under the lock keeps machineSet and the file in step; on failure the old set stays in
    // use and the reason goes to status.
    if (! saveMidiMappings (library.getRoot(), set, error))
    {
        status = "MIDI mappings not saved: " + error;
        return false;
    }

    machineSet = set;
    routes.assign (machineSet);
    return true;
}

void MidiControl::setStatus (const juce::String& text)
{
    {
        const std::lock_guard<std::mutex> hold (lock);
        status = text;
    }

    setupChangedElsewhere = true;
}

void MidiControl::addListener (Listener* l)
{
    // Adding the same listener twice has no effect.
    if (std::find (listeners.begin(), listeners.end(), l) == listeners.end())
        listeners.push_back (l);
}

void MidiControl::removeListener (Listener* l)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), l), listeners.end());
}

void MidiControl::notifySetupChanged()
{
    // A copy: a listener may remove itself (or another) while it is told.
    for (auto* l : std::vector<Listener*> (listeners))
        if (std::find (listeners.begin(), listeners.end(), l) != listeners.end())
            l->midiSetupChanged();
}

} // namespace suvel
