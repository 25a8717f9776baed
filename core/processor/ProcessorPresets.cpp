// The processor's preset operations: the library keeps the records, the processor the sound.

#include "core/processor/SuvelProcessor.h"

#include "core/library/ImpulseCopies.h"
#include "core/presets/PresetRecordRules.h"

bool SuvelProcessor::applyPreset (int index)
{
    // The library's record, not a reference into its list: nothing here holds the library's lock
    // while the host parameters notify their listeners.
    const auto preset = library.getPreset (index);
    const auto settings = suvel::presetSettings (preset);
    const auto references = suvel::presetImpulseReferences (preset);
    if (! settings || ! references)
        return false;

    // A preset that names responses gets them from the library's copies; one whose copy is gone
    // loads the rest and plays the last model in its place.
    juce::String missing;

    if (! references->empty())
    {
        std::shared_ptr<const suvel::SlotResponse> responses[suvel::CabinetResponses::numSlots];

        for (const auto& reference : *references)
        {
            juce::MemoryBlock bytes;
            suvel::ImpulseResponseRead result = suvel::ImpulseResponseRead::missing;

            if (suvel::readImpulseCopy (library.getRoot(), reference, bytes))
                responses[reference.slot] = suvel::SlotResponse::fromBytes (std::move (bytes), reference.fileName, result);

            if (responses[reference.slot] == nullptr && missing.isEmpty())
                missing = suvel::describeImpulseResponseRead (
                    result, juce::File::createFileWithoutCheckingPath (reference.fileName).getFileNameWithoutExtension());
        }

        for (int slot = 0; slot < suvel::CabinetResponses::numSlots; ++slot)
            cabinetResponses.set (slot, responses[slot]);
    }

    soundChange.change ([&]
    {
        for (const auto& setting : *settings)
            setParameterValue (setting.index, setting.value);

        library.setCurrentPreset ({ index, preset["name"].toString() });
        applyPresetCapture (preset["capture"]);
    });

    if (missing.isNotEmpty())
        library.setStatusMessage (missing);

    return true;
}

bool SuvelProcessor::savePresetFile (const juce::File& file)
{
    std::array<float, suvel::numParameters> sound {};
    int variant = 0;

    // The values of one sound, not of a preset half applied on another thread.
    soundChange.read ([&]
    {
        sound = getParameterValues();
        variant = visualVariant.load();
    });

    juce::var capture;
    if (! makePresetCapture (capture))
        return false;

    std::vector<suvel::ImpulseCopy> responses;
    std::shared_ptr<const suvel::SlotResponse> held[suvel::CabinetResponses::numSlots];

    for (int slot = 0; slot < suvel::CabinetResponses::numSlots; ++slot)
        if ((held[slot] = cabinetResponses.get (slot)) != nullptr)
            responses.push_back ({ { slot, held[slot]->fileName, held[slot]->hash }, &held[slot]->fileBytes });

    return library.savePresetFile (file, sound, variant, responses, capture);
}
