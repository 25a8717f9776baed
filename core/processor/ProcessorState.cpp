// The host state block: written from the current sound and preset, restored as one change of the
// sound.

#include "core/processor/SuvelProcessor.h"

#include "core/processor/StateBlock.h"
#include "core/processor/StateImpulses.h"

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

    auto responses = suvel::makeImpulseResponsesTree ({ cabinetResponses.get (0), cabinetResponses.get (1) });
    if (responses.getNumChildren() > 0)
        state.appendChild (responses, nullptr);

    // Responses too large for a block together keep their names only (they load as missing).
    for (;;)
    {
        const auto xml = state.createXml();

        if (xml == nullptr)
            return;

        destData.reset();
        copyXmlToBinary (*xml, destData);

        if (destData.getSize() <= (size_t) suvel::maxStateBytes || ! suvel::dropLargestImpulseResponse (responses))
            return;
    }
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

    // The responses are read and their kernels made before the values change, outside the change.
    const auto responses = suvel::readImpulseResponsesTree (restored.cabinetResponses);
    juce::String responseProblem;

    for (int slot = 0; slot < (int) responses.size(); ++slot)
    {
        // A host restoring the state it was given keeps what already plays, without a crossfade.
        const auto held = cabinetResponses.get (slot);
        const auto& given = responses[(size_t) slot].response;
        const bool same = held == nullptr ? given == nullptr
                                          : given != nullptr && held->hash == given->hash && held->fileName == given->fileName;
        if (! same)
            cabinetResponses.set (slot, given);

        if (responseProblem.isEmpty())
            responseProblem = responses[(size_t) slot].problem;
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

    if (responseProblem.isNotEmpty())
        library.setStatusMessage (responseProblem);
}
