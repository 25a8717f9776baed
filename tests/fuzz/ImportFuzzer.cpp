// Feeds arbitrary bytes to the preset import, as a file the user chose.

#include "base/files/FileReading.h"
#include "core/library/LibraryFiles.h"
#include "tests/fuzz/FuzzHarness.h"

#include <cmath>
#include <cstdint>

namespace
{
// The start-up road: the same bytes as a file found in the library folder.
void loadAsStoredPreset (suvel::SuvelProcessor& processor, const juce::File& file)
{
    const auto sizeBefore = processor.getLibrary().getPresets().size();
    juce::MemoryBlock bytes;
    suvel::readRegularFile (file, suvel::maxLibraryRecordBytes, bytes);
    auto record = suvel::parseJsonFile (bytes);
    const bool accepted = processor.getLibrary().addUserPreset (record, false, false);
    suvel::fuzz::require (processor.getLibrary().getPresets().size() == sizeBefore + (accepted ? 1 : 0));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using suvel::fuzz::require;
    // The harness is one static instance for the whole fuzzing process, so presets from earlier
    // inputs stay in the list until it is renewed.
    auto& harness = suvel::fuzz::harness();

    // Every accepted import grows the list and the library; start over now and then.
    if (harness.processor->getLibrary().getPresets().size() > 400)
        harness.renew();

    auto& processor = *harness.processor;
    const auto file = harness.scratchFile();
    // The import and the start-up road both read from disk, so each input is first written to the
    // one scratch file; a failed write stops the run.
    require (file.replaceWithData (data, size));

    // The start-up road runs first on the same bytes, so the import below may meet a library that
    // already holds a preset made from them.
    loadAsStoredPreset (processor, file);

    // Counted after the start-up road, so only what the import itself adds is compared.
    const auto sizeBefore = processor.getLibrary().getPresets().size();
    const bool accepted = processor.getLibrary().importPresetFile (file, true);
    const auto sizeAfter = processor.getLibrary().getPresets().size();

    // A refused import must add nothing and must leave a status message saying why.
    if (! accepted)
    {
        require (sizeAfter == sizeBefore);
        require (processor.getLibrary().getStatusMessage().isNotEmpty());
        return 0;
    }

    require (sizeAfter == sizeBefore + 1);
    // An accepted import is appended, so it is the last preset in the list.
    const auto preset = processor.getLibrary().getPresets()[sizeAfter - 1];
    require (preset["source"].toString() == "User");
    require ((bool) preset["artistCollection"]);

    auto* parameters = preset["parameters"].getDynamicObject();
    require (parameters != nullptr);

    // Each registry entry of scope P or R must be present, finite and inside its own range in the
    // imported preset.
    for (const auto& entry : suvel::parameterRegistry())
    {
        if (entry.scope != "P" && entry.scope != "R")
            continue;

        const auto value = (double) parameters->getProperty (entry.id);
        require (parameters->hasProperty (entry.id) && std::isfinite (value));
        require (value >= entry.minimum && value <= entry.maximum);
    }

    // Acceptance also writes the preset into the library folder, under the file name derived from
    // its id.
    require (suvel::userPresetFile (harness.library(), preset["id"].toString()).existsAsFile());
    return 0;
}
