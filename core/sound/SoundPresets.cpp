// The sound's preset operations: the library keeps the records, the sound its values.

#include "core/sound/Sound.h"

#include "core/sound/AudioPath.h"

#include "core/library/ImpulseCopies.h"
#include "core/presets/PresetRecordRules.h"

namespace suvel
{

LoadResult Sound::applyPreset (int index)
{
    // The library's record, not a reference into its list: nothing here holds the library's lock
    // while the host parameters notify their listeners.
    const auto preset = library.getPreset (index);
    const auto settings = presetSettings (preset);
    const auto references = presetImpulseReferences (preset);
    if (! settings || ! references)
        return LoadResult::failure ("The preset could not be loaded");

    // A preset that names responses gets them from the library's copies; one whose copy is gone
    // loads the rest and plays the last model in its place.
    juce::String missing;

    if (! references->empty())
    {
        std::shared_ptr<const SlotResponse> responses[CabinetResponses::numSlots];

        for (const auto& reference : *references)
        {
            juce::MemoryBlock bytes;
            ImpulseResponseRead result = ImpulseResponseRead::missing;

            if (readImpulseCopy (library.getRoot(), reference, bytes))
                responses[reference.slot] = SlotResponse::fromBytes (std::move (bytes), reference.fileName, result);

            if (responses[reference.slot] == nullptr && missing.isEmpty())
                missing = describeImpulseResponseRead (
                    result, juce::File::createFileWithoutCheckingPath (reference.fileName).getFileNameWithoutExtension());
        }

        for (int slot = 0; slot < CabinetResponses::numSlots; ++slot)
            audioPath.getCabinetResponses().set (slot, responses[slot]);
    }

    soundChange.change ([&]
    {
        for (const auto& setting : *settings)
            setParameterValue (setting.index, setting.value);

        library.setCurrentPreset ({ index, preset["name"].toString() });
        const auto captureProblem = applyPresetCapture (preset["capture"]);
        if (missing.isEmpty())
            missing = captureProblem;
    });

    return withCaptureProgress (missing);
}

bool Sound::savePresetFile (const juce::File& file)
{
    std::array<float, numParameters> sound {};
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

    std::vector<ImpulseCopy> responses;
    std::shared_ptr<const SlotResponse> held[CabinetResponses::numSlots];

    for (int slot = 0; slot < CabinetResponses::numSlots; ++slot)
        if ((held[slot] = audioPath.getCabinetResponses().get (slot)) != nullptr)
            responses.push_back ({ { slot, held[slot]->fileName, held[slot]->hash }, &held[slot]->fileBytes });

    return library.savePresetFile (file, sound, variant, responses, capture);
}

} // namespace suvel
