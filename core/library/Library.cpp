/*
 * Holds the preset library behind one mutex. The constructor lists the factory presets, then each
 * user preset from disk that passes acceptUserPreset. Getters lock and return copies. Each change
 * is built on a copy, saved through the library's file helpers, and only then assigned.
 * addUserPresetLocked serves both addUserPreset and importPresetFile, because std::mutex cannot be
 * locked twice by one thread. savePresetFile works in this order: build the record, store the
 * response copies, write the chosen file, write the library copy, then list the preset and make it
 * current.
 */
#include "core/library/Library.h"

#include "base/files/FileReading.h"
#include "base/files/FileReplacement.h"
#include "base/text/JsonText.h"
#include "core/library/LibraryFiles.h"
#include "core/presets/PresetRecordRules.h"

namespace suvel
{

namespace
{
using Lock = std::lock_guard<std::mutex>;

/** The preset a save starts from: the current one, or the first when none is current. */
juce::var currentOrFirstPreset (const juce::var& list, int presetIndex)
{
    const auto* presets = list.getArray();

    if (presets == nullptr || presets->isEmpty())
        return {};

    // The index is clamped: with 5 presets, -1 gives the first and 9 gives the last. An empty list
    // or a non-array gives a void var.
    return (*presets)[juce::jlimit (0, presets->size() - 1, presetIndex)];
}

/** The single-line file a user saves, replaced whole or not at all. */
bool writePresetFile (const juce::File& file, const juce::var& preset, juce::String& error)
{
    // Each step maps to its own fixed status text; the outcome's error text is not used.
    switch (replaceFileContents (file, toJsonText (preset, true) + "\n").step)
    {
        case ReplaceStep::done:        return true;
        case ReplaceStep::openFailed:  error = "Cannot write preset"; return false;
        case ReplaceStep::writeFailed: error = "Preset write failed"; return false;
        case ReplaceStep::moveFailed:  error = "Cannot replace preset file"; return false;
    }

    return false;
}

// Compares each record's "id" as text.
bool listsPreset (const juce::var& list, const juce::String& presetId)
{
    if (const auto* presets = list.getArray())
        for (const auto& preset : *presets)
            if (preset["id"].toString() == presetId)
                return true;

    return false;
}
} // namespace

// root is declared before the other members, so it is set before the loaders in this list use it.
Library::Library (const juce::File& libraryRoot, const juce::var& factoryPresets)
    : root (libraryRoot),
      presetList (juce::Array<juce::var>()),
      favorites (loadFavorites (root)),
      playlists (loadPlaylists (root)),
      tunerReference (loadTunerReference (root))
{
    if (const auto* factory = factoryPresets.getArray())
        presetList.getArray()->addArray (*factory);

    int rejected = 0;

    // No reader holds the list yet: the loaded presets are appended in place.
    for (auto& preset : loadUserPresets (root))
    {
        // Each preset is checked against the list built so far, factory presets included, keeping
        // its own id.
        if (acceptUserPreset (preset, false, presetList, statusMessage))
            presetList.append (preset);
        else
            ++rejected;
    }

    // This replaces any reason acceptUserPreset left: 2 rejects give "2 invalid local presets
    // skipped", and none gives an empty status.
    statusMessage = rejected > 0 ? juce::String (rejected) + " invalid local presets skipped" : juce::String();
}

//==============================================================================
Library::Contents Library::getContents() const
{
    const Lock hold (lock);
    // All four parts come from one lock, so they agree with each other.
    return { presetList, favorites, playlists, current };
}

juce::var Library::getPresets() const
{
    const Lock hold (lock);
    return presetList;
}

juce::var Library::getPreset (int index) const
{
    const Lock hold (lock);
    const auto* list = presetList.getArray();
    // An out-of-range index gives a void var.
    return list != nullptr && juce::isPositiveAndBelow (index, list->size()) ? list->getReference (index) : juce::var();
}

juce::StringArray Library::getFavorites() const
{
    const Lock hold (lock);
    return favorites;
}

juce::var Library::getPlaylists() const
{
    const Lock hold (lock);
    return playlists;
}

Library::CurrentPreset Library::getCurrentPreset() const
{
    const Lock hold (lock);
    return current;
}

juce::String Library::getPresetName() const
{
    const Lock hold (lock);
    return current.name;
}

juce::String Library::getStatusMessage() const
{
    const Lock hold (lock);
    return statusMessage;
}

int Library::getTunerReference() const
{
    const Lock hold (lock);
    return tunerReference;
}

//==============================================================================
bool Library::addUserPreset (juce::var preset, bool persist, bool newId)
{
    const Lock hold (lock);
    return addUserPresetLocked (std::move (preset), persist, newId);
}

// The caller must already hold the lock. A refusal or failed save leaves the list as it was;
// success replaces the list and clears the status.
bool Library::addUserPresetLocked (juce::var preset, bool persist, bool newId)
{
    if (! acceptUserPreset (preset, newId, presetList, statusMessage))
        return false;

    if (persist && ! saveUserPreset (root, preset, statusMessage))
        return false;

    presetList = withPresetAdded (presetList, preset);
    statusMessage.clear();
    return true;
}

bool Library::importPresetFile (const juce::File& file, bool artistCollection)
{
    const Lock hold (lock);
    juce::MemoryBlock bytes;

    // A folder, FIFO or device has no size of its own to judge, like a missing file.
    if (readRegularFile (file, maxPresetImportBytes, bytes) != FileRead::ok || bytes.isEmpty())
    {
        statusMessage = "Invalid preset size";
        return false;
    }

    // Only an object gets the artistCollection mark; anything else is passed on unchanged for
    // acceptUserPreset to judge.
    auto preset = parseJsonFile (bytes);

    if (auto* record = preset.getDynamicObject())
        record->setProperty ("artistCollection", artistCollection);

    // Whether the import is written to the folder depends on storesImports; the import always gets
    // a new id.
    return addUserPresetLocked (preset, storesImports, true);
}

bool Library::savePresetFile (const juce::File& file, const std::array<float, numParameters>& sound, int visualVariant,
                              const std::vector<ImpulseCopy>& responses, const juce::var& capture)
{
    const Lock hold (lock);
    juce::var preset;

    if (! makeSavedPreset (currentOrFirstPreset (presetList, current.index), file, sound, visualVariant, preset, statusMessage))
        return false;

    // The responses only with "Custom IR" chosen; their copies reach the disk before any record names them.
    std::vector<ImpulseReference> references;

    // The parameter is stored as a float and compared as a whole number.
    if ((int) sound[(size_t) ParameterIndex::cabModel] == customCabinet)
    {
        for (const auto& response : responses)
        {
            // A response without bytes returns false without setting a status. Copies stored
            // earlier in this loop stay on disk.
            if (response.bytes == nullptr || ! storeImpulseCopy (root, response.reference, *response.bytes, statusMessage))
                return false;

            references.push_back (response.reference);
        }
    }

    // Both entries are either set or removed, so the record names only what this call was given.
    if (references.empty())
        preset.getDynamicObject()->removeProperty ("cabinetIRs");
    else
        preset.getDynamicObject()->setProperty ("cabinetIRs", impulseReferencesEntry (references));

    if (capture.isObject())
        preset.getDynamicObject()->setProperty ("capture", capture);
    else
        preset.getDynamicObject()->removeProperty ("capture");

    // The chosen file is written before the library copy. If the library write fails, that file
    // stays and the status says so.
    if (! writePresetFile (file, preset, statusMessage))
        return false;

    juce::String libraryError;

    if (! saveUserPreset (root, preset, libraryError))
    {
        statusMessage = "Preset file saved, but local library failed: " + libraryError;
        return false;
    }

    presetList = withPresetAdded (presetList, preset);
    // The new current preset is the last position of the replaced list.
    current = { presetList.size() - 1, preset["name"].toString() };
    statusMessage.clear();
    return true;
}

bool Library::toggleFavorite (const juce::String& presetId)
{
    const Lock hold (lock);
    auto changed = favorites;

    // Removes the id when it is present and adds it otherwise, on a copy that is saved before it
    // is kept.
    if (changed.contains (presetId))
        changed.removeString (presetId);
    else
        changed.add (presetId);

    if (! saveFavorites (root, changed, statusMessage))
        return false;

    favorites = changed;
    return true;
}

bool Library::addPlaylist (const juce::String& name)
{
    const Lock hold (lock);
    // A deep copy, so lists already handed to readers do not change. The name is stored trimmed.
    auto changed = playlists.clone();

    auto* playlist = new juce::DynamicObject();
    playlist->setProperty ("name", name.trim());
    playlist->setProperty ("ids", juce::Array<juce::var>());
    changed.append (juce::var (playlist));

    if (! savePlaylists (root, changed, statusMessage))
        return false;

    playlists = changed;
    return true;
}

bool Library::togglePlaylistEntry (int playlistIndex, const juce::String& presetId)
{
    const Lock hold (lock);

    // Refused without touching the status.
    if (playlistIndex < 0 || playlistIndex >= playlists.size() || ! listsPreset (presetList, presetId))
        return false;

    auto changed = playlists.clone();
    auto* ids = changed[playlistIndex]["ids"].getArray();

    if (ids == nullptr)
        return false;

    const auto sizeBefore = ids->size();
    // Removes every matching id; the id is added only when none was removed. Toggling "a" in
    // ["a","b","a"] leaves ["b"].
    ids->removeIf ([&presetId] (const juce::var& id) { return id.isString() && id.toString() == presetId; });

    if (ids->size() == sizeBefore)
        ids->add (presetId);

    if (! savePlaylists (root, changed, statusMessage))
        return false;

    playlists = changed;
    return true;
}

bool Library::setTunerReference (int hertz)
{
    const Lock hold (lock);
    // Clamped to 430..450 Hz, so 460 is stored as 450.
    const auto clamped = juce::jlimit (minTunerReference, maxTunerReference, hertz);

    if (! saveTunerReference (root, clamped, statusMessage))
        return false;

    tunerReference = clamped;
    return true;
}

juce::File Library::getLastImpulseFolder() const
{
    const Lock hold (lock);
    const auto path = loadLastImpulseFolder (root);
    // A relative or empty stored path gives no folder.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

bool Library::setLastImpulseFolder (const juce::File& folder)
{
    const Lock hold (lock);
    // Only the file is written; nothing is kept in memory.
    return saveLastImpulseFolder (root, folder.getFullPathName(), statusMessage);
}

//==============================================================================
void Library::setCurrentPreset (const CurrentPreset& preset)
{
    const Lock hold (lock);
    current = preset;
}

void Library::restoreCurrentPreset (const CurrentPreset& preset)
{
    const Lock hold (lock);
    // Unlike setCurrentPreset, this also clears the status.
    current = preset;
    statusMessage.clear();
}

void Library::setStatusMessage (const juce::String& reason)
{
    const Lock hold (lock);
    statusMessage = reason;
}

void Library::setStoresImports (bool store)
{
    const Lock hold (lock);
    // importPresetFile reads this under the same lock.
    storesImports = store;
}

} // namespace suvel
