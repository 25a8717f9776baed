/*
 * Reads and writes the library's JSON files (user presets, favourites, playlists and preferences)
 * under one root folder. Each loader reads its file through readLibraryFile with a size limit and
 * checks the shape of what it finds. When the file is absent or unusable, the loader falls back to
 * a default: an empty list, the four default playlists, or 440. The favourites, playlists and
 * preferences savers first re-read the current file. That tells writeInLibrary whether what is on
 * disk was unusable and must be kept aside through keepUnreadableCopy before it is replaced. Every
 * write ends in writeLibraryRecord, which serialises the value, caps its size, makes the folders
 * and replaces the file.
 */
#include "core/library/LibraryFiles.h"

#include "base/files/FileReading.h"
#include "base/files/FileReplacement.h"
#include "base/text/JsonText.h"
#include "core/library/UnreadableCopies.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

// Shown by savePlaylists when validatePlaylists refuses a value; its numbers restate maxPlaylists
// and maxPlaylistNameLength below, so the text and the limits must change together. It is kept as
// UTF-8 bytes and turned into a juce::String through CharPointer_UTF8.
const char* const playlistRuleMessage = "Use up to 8 playlists with unique names (1\xe2\x80\x93" "40 characters).";

namespace
{
// The first three limits are checked by validatePlaylists; the id length is also used by
// loadFavorites to drop over-long favourite ids.
constexpr int maxPlaylists = 8;
constexpr int maxPlaylistNameLength = 40;
constexpr int maxPlaylistIds = 1100;
constexpr int maxIdLength = 64;

/** The parsed content of a library file, or void when it is missing, not a regular file or
    larger than the limit. The limit applies before anything is parsed. */
juce::var readLibraryFile (const juce::File& file, juce::int64 maxBytes)
{
    juce::MemoryBlock bytes;

    // Any result but ok gives void, and every caller treats void as an absent or unusable file;
    // the size limit is enforced before any byte is parsed.
    if (readRegularFile (file, maxBytes, bytes) != FileRead::ok)
        return {};

    return parseJsonFile (bytes);
}

juce::File presetsFolder (const juce::File& root)   { return root.getChildFile ("Presets"); }
juce::File favoritesFile (const juce::File& root)   { return root.getChildFile ("Favorites.json"); }
juce::File playlistsFile (const juce::File& root)   { return root.getChildFile ("Playlists.json"); }
juce::File preferencesFile (const juce::File& root) { return root.getChildFile ("Preferences.json"); }

/** The "ids" array of the favourites file, or void when the file is absent or cannot be used. */
juce::var readFavoriteIds (const juce::File& root)
{
    // Indexing a void or non-object var with "ids" gives void, so a missing file and a file
    // without the key both end as void here.
    const auto ids = readLibraryFile (favoritesFile (root), maxSmallLibraryFileBytes)["ids"];
    return ids.isArray() ? ids : juce::var();
}

/** The playlists file's value when it keeps the playlist rule, else void. */
juce::var readPlaylists (const juce::File& root)
{
    // Uses the larger record limit, unlike favourites and preferences. A file that parses but
    // breaks the playlist rule counts as unusable, so loadPlaylists shows the defaults and the
    // next save keeps a copy of it first.
    auto playlists = readLibraryFile (playlistsFile (root), maxLibraryRecordBytes);
    return validatePlaylists (playlists) ? playlists : juce::var();
}

juce::var readPreferences (const juce::File& root)
{
    // Only an object counts; an array or a bare value becomes void, which makes both preference
    // savers start a fresh object and keep the old file aside.
    auto preferences = readLibraryFile (preferencesFile (root), maxSmallLibraryFileBytes);
    return preferences.isObject() ? preferences : juce::var();
}

/** Says which folder of the library stands in the way as a file, in the library's words, when a
    folder could not be made; otherwise keeps the system's text. */
juce::String folderFailure (const juce::File& root, const juce::File& folder, const juce::String& systemText)
{
    // Walks from the folder up to the file-system root, where a folder is its own parent, and
    // stops at the first entry that exists but is not a folder. Example: with root /a/lib and /a a
    // file, /a/lib/Presets and /a/lib are missing, /a is found, and root is inside it.
    for (auto f = folder; f != f.getParentDirectory(); f = f.getParentDirectory())
    {
        if (! f.exists() || f.isDirectory())
            continue;

        if (f == presetsFolder (root))
            return "The Suvel presets folder is a file: " + f.getFullPathName();

        if (f == root)
            return "The Suvel library folder is a file: " + f.getFullPathName();

        if (root.isAChildOf (f))
            return "The Suvel library folder cannot be made inside a file: " + f.getFullPathName();

        // Any other blocking file keeps the system's text.
        break;
    }

    return systemText;
}

/** Writes one of the library's files: a file there that could not be used (`usable` is void)
    is kept beside it first, and a folder failure is told in the library's words. */
bool writeInLibrary (const juce::File& root, const juce::File& target, const juce::var& usable,
                     const juce::var& value, juce::String& error)
{
    // A void `usable` means the current file could not be used. keepUnreadableCopy returns true at
    // once for an absent file, so only a real file is copied, and when no copy can be made nothing
    // is written.
    if (usable.isVoid() && ! keepUnreadableCopy (target, error))
        return false;

    if (writeLibraryRecord (target, value, error))
        return true;

    // Only when the parent folder is still missing is the failure treated as a folder one;
    // folderFailure then replaces the error when a library folder turns out to be a file.
    if (! target.getParentDirectory().isDirectory())
        error = folderFailure (root, target.getParentDirectory(), error);

    return false;
}

int clampReference (double value)
{
    // jlimit passes NaN through because every comparison with it is false, and converting NaN to
    // int is undefined, so NaN is caught first.
    if (std::isnan (value))
        return defaultTunerReference;

    // Clamps, then drops the fraction: 441.9 gives 441, 500 gives 450, and 3 gives 430.
    return (int) std::trunc (juce::jlimit ((double) minTunerReference, (double) maxTunerReference, value));
}

juce::var makePlaylist (const juce::String& name)
{
    // The var takes over the reference-counted object, so no delete is needed.
    auto* object = new juce::DynamicObject();
    object->setProperty ("name", name);
    object->setProperty ("ids", juce::Array<juce::var>());
    return juce::var (object);
}
} // namespace

juce::File getLibraryRoot (const juce::File& libraryOverride)
{
    // Any non-default File wins, even a missing one; only the default-constructed File selects the
    // application-data location.
    if (libraryOverride != juce::File())
        return libraryOverride;

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("QUOR")
        .getChildFile ("Suvel");
}

juce::File userPresetFile (const juce::File& libraryRoot, const juce::String& presetId)
{
    // The id is normalised through juce::Uuid, so the file name is Uuid's hex text rather than the
    // raw id, and no characters of the id reach the path.
    return presetsFolder (libraryRoot).getChildFile (juce::Uuid (presetId).toString() + ".json");
}

std::vector<juce::var> loadUserPresets (const juce::File& libraryRoot)
{
    // Only files directly inside the folder are listed; a missing folder gives an empty list.
    auto files = presetsFolder (libraryRoot).findChildFiles (juce::File::findFiles, false, "*.json");

    // Case-insensitive order comes first, and the case-sensitive comparison breaks ties. That way
    // "a.json" and "A.json" still get a fixed order, and the presets kept under the 1024 cap are
    // the same on every run.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        const auto order = a.getFullPathName().compareIgnoreCase (b.getFullPathName());
        return order != 0 ? order < 0 : a.getFullPathName() < b.getFullPathName();
    });

    std::vector<juce::var> presets;

    for (const auto& file : files)
    {
        // The cap counts kept presets, not files seen, so skipped files do not use up places.
        if ((int) presets.size() >= maxUserPresetFiles)
            break;

        juce::MemoryBlock bytes;

        if (readRegularFile (file, maxLibraryRecordBytes, bytes) != FileRead::ok || bytes.isEmpty())
            continue;

        auto record = parseJsonFile (bytes);

        // Only a JSON object is a preset record; arrays and bare values are dropped.
        if (record.getDynamicObject() != nullptr)
            presets.push_back (std::move (record));
    }

    return presets;
}

juce::StringArray loadFavorites (const juce::File& libraryRoot)
{
    juce::StringArray favorites;
    const auto ids = readFavoriteIds (libraryRoot);

    // getArray is null for the void returned on an unusable file, so that case gives an empty
    // list. Non-strings and over-long ids are dropped one by one, and a duplicate keeps its first
    // place.
    if (auto* array = ids.getArray())
        for (const auto& id : *array)
            if (id.isString() && id.toString().length() <= maxIdLength)
                favorites.addIfNotAlreadyThere (id.toString());

    return favorites;
}

juce::var defaultPlaylists()
{
    juce::Array<juce::var> lists;

    // Four empty playlists whose names fit the playlist rule, so this value passes
    // validatePlaylists.
    for (auto* name : { "Live Set", "Recording", "Ambient Ideas", "Underground Tones" })
        lists.add (makePlaylist (name));

    return lists;
}

juce::var loadPlaylists (const juce::File& libraryRoot)
{
    auto playlists = readPlaylists (libraryRoot);
    return playlists.isVoid() ? defaultPlaylists() : playlists;
}

int loadTunerReference (const juce::File& libraryRoot)
{
    const auto preferences = readPreferences (libraryRoot);

    // A missing key or an unusable file gives 440; any stored value goes through clampReference,
    // so a stored 460 loads as 450.
    if (auto* object = preferences.getDynamicObject())
        if (object->hasProperty ("tunerA4"))
            return clampReference ((double) object->getProperty ("tunerA4"));

    return defaultTunerReference;
}

bool validatePlaylists (const juce::var& playlists)
{
    auto* lists = playlists.getArray();

    // Anything that is not an array fails, as does a ninth playlist.
    if (lists == nullptr || lists->size() > maxPlaylists)
        return false;

    juce::StringArray names;

    for (const auto& list : *lists)
    {
        // Names are compared after trimming and without case, so " Live Set" and "live set" clash.
        const auto name = list["name"].toString().trim();

        if (name.isEmpty() || name.length() > maxPlaylistNameLength || names.contains (name, true))
            return false;

        names.add (name);
        auto* ids = list["ids"].getArray();

        // A playlist without an ids array fails; an empty array is allowed.
        if (ids == nullptr || ids->size() > maxPlaylistIds)
            return false;

        // Ids may repeat inside a playlist; only their type and length are checked.
        for (const auto& id : *ids)
            if (! id.isString() || id.toString().isEmpty() || id.toString().length() > maxIdLength)
                return false;
    }

    return true;
}

bool saveUserPreset (const juce::File& libraryRoot, const juce::var& preset, juce::String& error)
{
    // A new id names a new file: there is nothing of the user's to keep.
    return writeInLibrary (libraryRoot, userPresetFile (libraryRoot, preset["id"].toString()), true, preset, error);
}

bool saveFavorites (const juce::File& libraryRoot, const juce::StringArray& favorites, juce::String& error)
{
    juce::Array<juce::var> ids;

    for (const auto& id : favorites)
        ids.add (id);

    // The ids are written in the order given, next to schemaVersion 1.
    auto* object = new juce::DynamicObject();
    object->setProperty ("schemaVersion", 1);
    object->setProperty ("ids", ids);
    // The current file is read again only to learn whether it is usable; a void result makes
    // writeInLibrary keep a copy before replacing it.
    return writeInLibrary (libraryRoot, favoritesFile (libraryRoot), readFavoriteIds (libraryRoot), juce::var (object), error);
}

bool savePlaylists (const juce::File& libraryRoot, const juce::var& playlists, juce::String& error)
{
    // The value is checked before anything on disk is touched, so a refused list leaves the old
    // file in place and makes no copy.
    if (! validatePlaylists (playlists))
    {
        error = juce::CharPointer_UTF8 (playlistRuleMessage);
        return false;
    }

    return writeInLibrary (libraryRoot, playlistsFile (libraryRoot), readPlaylists (libraryRoot), playlists, error);
}

bool saveTunerReference (const juce::File& libraryRoot, int referenceHz, juce::String& error)
{
    const auto stored = readPreferences (libraryRoot);
    // A usable stored object is updated in place, so other keys such as lastIRFolder survive. A
    // void one starts a fresh object, and writeInLibrary keeps the old file aside.
    auto preferences = stored.isVoid() ? juce::var (new juce::DynamicObject()) : stored;

    auto* object = preferences.getDynamicObject();
    object->setProperty ("schemaVersion", 1);
    // Clamped the same way loading clamps, so 500 is saved as 450.
    object->setProperty ("tunerA4", juce::jlimit (minTunerReference, maxTunerReference, referenceHz));
    return writeInLibrary (libraryRoot, preferencesFile (libraryRoot), stored, preferences, error);
}

juce::String loadLastImpulseFolder (const juce::File& libraryRoot)
{
    const auto folder = readPreferences (libraryRoot)["lastIRFolder"];
    // A non-string value reads as no folder.
    return folder.isString() ? folder.toString() : juce::String();
}

bool saveLastImpulseFolder (const juce::File& libraryRoot, const juce::String& folder, juce::String& error)
{
    const auto stored = readPreferences (libraryRoot);
    auto preferences = stored.isVoid() ? juce::var (new juce::DynamicObject()) : stored;

    auto* object = preferences.getDynamicObject();
    object->setProperty ("schemaVersion", 1);
    // Sets only lastIRFolder; the tuner reference and any other keys of a usable file are kept.
    object->setProperty ("lastIRFolder", folder);
    return writeInLibrary (libraryRoot, preferencesFile (libraryRoot), stored, preferences, error);
}

bool writeLibraryRecord (const juce::File& target, const juce::var& value, juce::String& error)
{
    const auto text = toJsonText (value, false) + "\n";

    // The cap is the same maxLibraryRecordBytes that loaders read with, so anything saved here can
    // be read back. It counts the encoded bytes, trailing line break included, before any folder
    // is made.
    if ((juce::int64) text.size() > maxLibraryRecordBytes)
    {
        error = "Library record exceeds 2 MB";
        return false;
    }

    // Makes every missing folder on the way, the root included; an existing folder is not a
    // failure.
    const auto folder = target.getParentDirectory().createDirectory();

    if (folder.failed())
    {
        error = folder.getErrorMessage();
        return false;
    }

    const auto outcome = replaceFileContents (target, text);

    // Each failed step gives its own message; only a write failure passes the lower-level text
    // through.
    switch (outcome.step)
    {
        case ReplaceStep::done:        return true;
        case ReplaceStep::openFailed:  error = "Cannot open local library file"; break;
        case ReplaceStep::writeFailed: error = outcome.error; break;
        case ReplaceStep::moveFailed:  error = "Cannot replace local library record"; break;
    }

    return false;
}

} // namespace suvel
