// The processor's preset operations: each takes the lock, asks the record rules, writes what must
// reach the disk, and only then changes its members.

#include "core/processor/SuvelProcessor.h"

#include "core/library/FileReading.h"
#include "core/library/FileReplacement.h"
#include "core/library/LibraryFiles.h"
#include "core/presets/PresetRecordRules.h"
#include "core/text/JsonText.h"

namespace
{
/** The preset a save starts from: the current one, or the first when none is current. */
juce::var currentOrFirstPreset (const juce::var& list, int presetIndex)
{
    const auto* presets = list.getArray();

    if (presets == nullptr || presets->isEmpty())
        return {};

    return (*presets)[juce::jlimit (0, presets->size() - 1, presetIndex)];
}

/** The single-line file a user saves, replaced whole or not at all. */
bool writePresetFile (const juce::File& file, const juce::var& preset, juce::String& error)
{
    switch (suvel::replaceFileContents (file, suvel::toJsonText (preset, true) + "\n").step)
    {
        case suvel::ReplaceStep::done:        return true;
        case suvel::ReplaceStep::openFailed:  error = "Cannot write preset"; return false;
        case suvel::ReplaceStep::writeFailed: error = "Preset write failed"; return false;
        case suvel::ReplaceStep::moveFailed:  error = "Cannot replace preset file"; return false;
    }

    return false;
}
} // namespace

bool SuvelProcessor::applyPreset (int index)
{
    std::lock_guard<std::mutex> lock (stateLock);

    // A reference of our own, so the array outlives the host notifications below.
    const auto snapshot = presetList;
    const auto* list = snapshot.getArray();
    if (list == nullptr || index < 0 || index >= list->size())
        return false;

    const auto preset = list->getReference (index);
    const auto settings = suvel::presetSettings (preset);
    if (! settings)
        return false;

    ++parameterGeneration;

    for (const auto& setting : *settings)
        setParameterValue (setting.index, setting.value);

    presetIndex.store (index);
    presetName = preset["name"].toString();

    ++parameterGeneration;
    return true;
}

bool SuvelProcessor::addUserPreset (juce::var preset, bool persist, bool newId)
{
    if (! suvel::acceptUserPreset (preset, newId, presetList, statusMessage))
        return false;

    if (persist && storesImports && ! suvel::saveUserPreset (libraryRoot, preset, statusMessage))
        return false;

    if (! persist && ! newId)
        presetList.append (preset); // start-up: no reader holds the list yet
    else
        presetList = suvel::withPresetAdded (presetList, preset);

    statusMessage.clear();
    return true;
}

bool SuvelProcessor::savePresetFile (const juce::File& file)
{
    std::lock_guard<std::mutex> lock (stateLock);
    juce::var preset;

    if (! suvel::makeSavedPreset (currentOrFirstPreset (presetList, presetIndex.load()), file, getParameterValues(),
                                  visualVariant.load(), preset, statusMessage))
        return false;

    if (! writePresetFile (file, preset, statusMessage))
        return false;

    juce::String libraryError;

    if (! suvel::saveUserPreset (libraryRoot, preset, libraryError))
    {
        statusMessage = "Preset file saved, but local library failed: " + libraryError;
        return false;
    }

    presetList = suvel::withPresetAdded (presetList, preset);
    presetIndex = presetList.size() - 1;
    presetName = preset["name"].toString();
    statusMessage.clear();
    return true;
}

bool SuvelProcessor::importPresetFile (const juce::File& file, bool artistCollection)
{
    std::lock_guard<std::mutex> lock (stateLock);
    juce::MemoryBlock bytes;

    // A folder, FIFO or device has no size of its own to judge, like a missing file.
    if (suvel::readRegularFile (file, suvel::maxPresetImportBytes, bytes) != suvel::FileRead::ok || bytes.isEmpty())
    {
        statusMessage = "Invalid preset size";
        return false;
    }

    auto preset = suvel::parseJsonFile (bytes);

    if (auto* record = preset.getDynamicObject())
        record->setProperty ("artistCollection", artistCollection);

    return addUserPreset (preset, true, true);
}
