/*
 * Locates, reads and writes the library's mapping file, turning read results into the usable and
 * damaged flags that saveMidiMappings checks before deciding whether to keep the old file aside.
 */
#include "core/midi/MidiMappingFile.h"

#include "base/files/FileReading.h"
#include "core/library/LibraryFiles.h"
#include "core/library/UnreadableCopies.h"

namespace suvel
{

juce::File midiMappingsFile (const juce::File& libraryRoot)
{
    return libraryRoot.getChildFile ("MidiMappings.json");
}

LoadedMidiMappings loadMidiMappings (const juce::File& libraryRoot)
{
    LoadedMidiMappings loaded;
    juce::MemoryBlock bytes;
    const auto read = readRegularFile (midiMappingsFile (libraryRoot), maxLibraryRecordBytes, bytes);

    if (read == FileRead::missing)
        return loaded;

    // A file that could not be read parses as nothing, so it is reported unusable; only one whose
    // bytes were read or were too many is called damaged.
    const auto value = read == FileRead::ok ? parseJsonFile (bytes) : juce::var();

    if (! value.isObject())
    {
        loaded.usable = false;
        loaded.damaged = read == FileRead::ok || read == FileRead::tooLarge;
        return loaded;
    }

    loaded.set = MidiMappingSet::fromVar (value, loaded.skipped);
    return loaded;
}

bool saveMidiMappings (const juce::File& libraryRoot, const MidiMappingSet& set, juce::String& error)
{
    const auto file = midiMappingsFile (libraryRoot);

    // What the user had there is kept before it is written over, once.
    if (file.exists() && ! loadMidiMappings (libraryRoot).usable && ! keepUnreadableCopy (file, error))
        return false;

    return writeLibraryRecord (file, set.toVar(), error);
}

} // namespace suvel
