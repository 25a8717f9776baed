// The processor's preset operations: the library keeps the records, the processor the sound.

#include "core/processor/SuvelProcessor.h"

#include "core/presets/PresetRecordRules.h"

bool SuvelProcessor::applyPreset (int index)
{
    // The library's record, not a reference into its list: nothing here holds the library's lock
    // while the host parameters notify their listeners.
    const auto preset = library.getPreset (index);
    const auto settings = suvel::presetSettings (preset);
    if (! settings)
        return false;

    soundChange.change ([&]
    {
        for (const auto& setting : *settings)
            setParameterValue (setting.index, setting.value);

        library.setCurrentPreset ({ index, preset["name"].toString() });
        applyPresetCapture (preset["capture"]);
    });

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

    return library.savePresetFile (file, sound, variant, capture);
}
