#pragma once

#include "base/parameters/ParameterIndex.h"
#include "core/library/ImpulseCopies.h"

#include <juce_core/juce_core.h>

#include <array>
#include <mutex>
#include <vector>

namespace suvel
{

/** The user's preset library: the preset list (factory, then user), the favourites, the playlists,
    the current preset, the stored tuner reference and the text saying why the last operation failed.

    Readers get copies taken under the library's private lock; an operation holds that lock for its
    whole run and calls nothing outside the library's own files while it does, so a reader anywhere
    (a parameter listener included) can never wait on a caller further up its own stack. The lists
    are replaced, never changed in place, so a copy a reader holds stays as it was taken.
    Each operation builds its change on a copy, writes what must reach the disk, and only then
    commits it: memory never holds a value that failed to reach the disk. */
class Library
{
public:
    /** The current preset: its position in the list (-1 for none) and its name. */
    struct CurrentPreset
    {
        int index = -1;
        juce::String name { "Init" };
    };

    /** Everything the browser reads, taken at one instant. */
    struct Contents
    {
        juce::var presets;            // array of preset records, factory first, then user
        juce::StringArray favorites;  // preset ids
        juce::var playlists;          // array of {"name": text, "ids": array of preset ids}
        CurrentPreset current;
    };

    /** The folder's library on top of these factory presets (an array of records): user presets,
        favourites, playlists and tuner reference as stored, the status naming what was skipped. */
    Library (const juce::File& root, const juce::var& factoryPresets);

    //==============================================================================
    const juce::File& getRoot() const noexcept { return root; }
    Contents getContents() const;
    juce::var getPresets() const;
    /** The record at this position, or a void var. */
    juce::var getPreset (int index) const;
    juce::StringArray getFavorites() const;
    juce::var getPlaylists() const;
    CurrentPreset getCurrentPreset() const;
    juce::String getPresetName() const;
    juce::String getStatusMessage() const;
    int getTunerReference() const;

    //==============================================================================
    // Operations: each returns false and leaves the reason in the status text (some refusals,
    // noted, leave it as it was).

    /** Validates and adds a user preset; with persist it is written to the library folder first. */
    bool addUserPreset (juce::var preset, bool persist, bool newId);
    /** Reads a preset file, marks it as part of the artist collection or not, and adds it as a new preset. */
    bool importPresetFile (const juce::File& file, bool artistCollection);
    /** Writes the current preset (the first when none is current) with this sound to the chosen
        file and to the library, then makes it the current preset. With "Custom IR" chosen, the
        record names the responses given, and their copies are stored in the library first.
        `capture`, an object, is the preset's "capture" entry (the amp source and the capture's name
        and hash); void, none. */
    bool savePresetFile (const juce::File& file, const std::array<float, numParameters>& sound, int visualVariant,
                         const std::vector<ImpulseCopy>& responses = {}, const juce::var& capture = {});
    bool toggleFavorite (const juce::String& presetId);
    bool addPlaylist (const juce::String& name);
    /** False, the status untouched, for a playlist or a preset that is not listed. */
    bool togglePlaylistEntry (int playlistIndex, const juce::String& presetId);
    /** Stores the reference clamped to 430..450 Hz. */
    bool setTunerReference (int hertz);

    /** The folder an impulse response was last loaded from (Preferences.json); none when unset. */
    juce::File getLastImpulseFolder() const;
    bool setLastImpulseFolder (const juce::File& folder);

    /** After the sound has taken a preset's values; the status stays as it was. */
    void setCurrentPreset (const CurrentPreset& preset);
    /** After a host state was restored: the preset it names becomes current, the status clears. */
    void restoreCurrentPreset (const CurrentPreset& preset);
    /** A failure of the processor's own that the status reports (a refused state block). */
    void setStatusMessage (const juce::String& reason);

    /** With false, an imported preset is checked and listed like any other but not stored in the
        folder: for programs that only read the user's library. True by default. */
    void setStoresImports (bool store);

private:
    bool addUserPresetLocked (juce::var preset, bool persist, bool newId);

    const juce::File root;
    mutable std::mutex lock;
    juce::var presetList;
    juce::StringArray favorites;
    juce::var playlists;
    CurrentPreset current;
    juce::String statusMessage;
    int tunerReference;
    bool storesImports = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Library)
};

} // namespace suvel
