#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace suvel
{

/** The user's library folder: the given folder, or "QUOR/Suvel" in the user's
    application-data folder when it is the empty juce::File. Not created here. */
juce::File getLibraryRoot (const juce::File& libraryOverride);

/** Parsed preset records of the "*.json" files in "Presets", in case-insensitive path order, at most 1024;
    empty, over-large and non-object files are skipped silently. */
std::vector<juce::var> loadUserPresets (const juce::File& libraryRoot);

juce::StringArray loadFavorites (const juce::File& libraryRoot);
/** The stored playlists, or the four default playlists when the file is absent or breaks the rule. */
juce::var loadPlaylists (const juce::File& libraryRoot);
/** The stored A4 reference clamped to 430..450, or 440. */
int loadTunerReference (const juce::File& libraryRoot);

/** Savers: write through writeLibraryRecord; on failure `error` holds the reason, and a library
    or presets folder that is a file is named as such. A file in the target's place that loaded
    as the default because it could not be used is kept beside it first (keepUnreadableCopy). */
bool saveUserPreset (const juce::File& libraryRoot, const juce::var& preset, juce::String& error);
bool saveFavorites (const juce::File& libraryRoot, const juce::StringArray& favorites, juce::String& error);
bool savePlaylists (const juce::File& libraryRoot, const juce::var& playlists, juce::String& error);
bool saveTunerReference (const juce::File& libraryRoot, int referenceHz, juce::String& error);
/** The folder an impulse response was last loaded from ("lastIRFolder"), empty when none is stored. */
juce::String loadLastImpulseFolder (const juce::File& libraryRoot);
bool saveLastImpulseFolder (const juce::File& libraryRoot, const juce::String& folder, juce::String& error);

/** At most 8 playlists, names trimmed 1..40 characters and unique ignoring case, at most
    1100 ids each, every id a non-empty string of at most 64 characters. */
bool validatePlaylists (const juce::var& playlists);

/** Writes the value as multi-line JSON ("\n" line breaks, at most 2097152 bytes of UTF-8)
    through a temporary file moved over the target, creating missing folders. */
bool writeLibraryRecord (const juce::File& target, const juce::var& value, juce::String& error);

/** The file a user preset with this id is stored in. */
juce::File userPresetFile (const juce::File& libraryRoot, const juce::String& presetId);

juce::var defaultPlaylists();

constexpr juce::int64 maxLibraryRecordBytes = 2097152;
constexpr juce::int64 maxSmallLibraryFileBytes = 1048576;
constexpr int maxUserPresetFiles = 1024;
constexpr int minTunerReference = 430;
constexpr int maxTunerReference = 450;
constexpr int defaultTunerReference = 440;

extern const char* const playlistRuleMessage;

} // namespace suvel
