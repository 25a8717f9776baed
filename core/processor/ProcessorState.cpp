// The host state block: written from the current sound and preset, restored as one change of the
// sound.

#include "core/processor/SuvelProcessor.h"

#include "core/processor/StateBlock.h"

void SuvelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree state;

    soundChange.read ([&]
    {
        const auto contents = library.getContents();
        state = suvel::makeStateTree (contents.current.name, contents.current.index, contents.presets,
                                      valueTreeState.copyState(), getParameterValues());
    });

    if (const auto midiMappings = midiControl->getProjectMappingsText(); midiMappings.isNotEmpty())
        state.appendChild (suvel::makeMidiMappingsTree (midiMappings), nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void SuvelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    suvel::RestoredState restored;
    juce::String error;

    if (! suvel::readStateBlock (data, sizeInBytes, library.getPresets(), restored, error))
    {
        library.setStatusMessage (error);
        return;
    }

    midiControl->restoreProjectMappings (restored.midiMappings);

    soundChange.change ([&]
    {
        valueTreeState.replaceState (restored.hostParameters);

        // Straight into the kept values: a restore does not copy the quality into the oversampling.
        for (const auto& [index, value] : restored.keptValues)
            localValues[(size_t) index].exchange (value);

        visualVariant = (int) getParameterValue (suvel::ParameterIndex::visualAmpVariant);
        library.restoreCurrentPreset ({ restored.presetIndex, restored.presetName });
    });
}
