// The host state block: written from the current sound and preset, restored as one change of the
// sound.

#include "core/processor/SuvelProcessor.h"

#include "core/processor/CaptureState.h"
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

    state.appendChild (suvel::makeCaptureState (makeCaptureRecord()), nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void SuvelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    suvel::RestoredState restored;
    juce::String error;

    suvel::CaptureStateRecord capture;

    if (! suvel::readStateBlock (data, sizeInBytes, library.getPresets(), restored, error)
        || ! suvel::readCaptureState (restored.capture, capture, error))
    {
        library.setStatusMessage (error);
        return;
    }

    soundChange.change ([&]
    {
        valueTreeState.replaceState (restored.hostParameters);

        // Straight into the kept values: a restore does not copy the quality into the oversampling.
        for (const auto& [index, value] : restored.keptValues)
            localValues[(size_t) index].exchange (value);

        visualVariant = (int) getParameterValue (suvel::ParameterIndex::visualAmpVariant);
        library.restoreCurrentPreset ({ restored.presetIndex, restored.presetName });
        restoreCaptureRecord (capture);
    });
}
