/*
 * Keeps the processor's favorites, playlists and tuner reference in the library folder. Each
 * method holds stateLock for its whole run and saves through the LibraryFiles save functions,
 * which fill statusMessage when the write fails.
 */
#include "core/processor/SuvelProcessor.h"

#include "core/library/LibraryFiles.h"

// Every change is built on a copy, written, and committed only when the write succeeded,
// so memory never holds a value that failed to reach the disk.

bool SuvelProcessor::toggleFavorite (const juce::String& presetId)
{
    std::lock_guard<std::mutex> lock (stateLock);
    auto changed = favorites;

    // A present id is removed and an absent one is added, so two calls with the same id leave the
    // set as it was.
    if (changed.contains (presetId))
        changed.removeString (presetId);
    else
        changed.add (presetId);

    if (! suvel::saveFavorites (libraryRoot, changed, statusMessage))
        return false;

    favorites = changed;
    return true;
}

bool SuvelProcessor::addPlaylist (const juce::String& name)
{
    std::lock_guard<std::mutex> lock (stateLock);
    // The new playlist starts with the trimmed name and an empty ids array, and it goes to the end
    // of the list.
    auto changed = playlists.clone();

    auto* playlist = new juce::DynamicObject();
    playlist->setProperty ("name", name.trim());
    playlist->setProperty ("ids", juce::Array<juce::var>());
    changed.append (juce::var (playlist));

    if (! suvel::savePlaylists (libraryRoot, changed, statusMessage))
        return false;

    playlists = changed;
    return true;
}

bool SuvelProcessor::togglePlaylistEntry (int playlistIndex, const juce::String& presetId)
{
    std::lock_guard<std::mutex> lock (stateLock);

    // An index outside the playlists, or a preset id missing from presetList, returns false
    // without saving and without touching statusMessage.
    if (playlistIndex < 0 || playlistIndex >= playlists.size())
        return false;

    bool listed = false;

    if (auto* list = presetList.getArray())
        for (const auto& preset : *list)
            listed = listed || preset["id"].toString() == presetId;

    if (! listed)
        return false;

    // The edit below goes into the clone's own ids array, never into the live playlists.
    auto changed = playlists.clone();
    auto* ids = changed[playlistIndex]["ids"].getArray();

    if (ids == nullptr)
        return false;

    const auto sizeBefore = ids->size();
    // Removing every matching entry, and adding only when none was removed, makes this a toggle:
    // ids [a, b] with b gives [a], and b again gives [a, b].
    ids->removeIf ([&presetId] (const juce::var& id) { return id.isString() && id.toString() == presetId; });

    if (ids->size() == sizeBefore)
        ids->add (presetId);

    if (! suvel::savePlaylists (libraryRoot, changed, statusMessage))
        return false;

    playlists = changed;
    return true;
}

bool SuvelProcessor::setTunerReference (int referenceHz)
{
    std::lock_guard<std::mutex> lock (stateLock);
    // The value is clamped before saving, so the stored reference and tunerReference always match.
    const auto clamped = juce::jlimit (suvel::minTunerReference, suvel::maxTunerReference, referenceHz);

    if (! suvel::saveTunerReference (libraryRoot, clamped, statusMessage))
        return false;

    tunerReference = clamped;
    return true;
}
