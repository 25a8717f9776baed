// The host state block: written from the current sound and preset, restored as one change that
// the audio thread sees between two steps of the generation counter.

#include "core/processor/SuvelProcessor.h"

#include "core/processor/StateBlock.h"

void SuvelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    std::lock_guard<std::mutex> lock (stateLock);
    const auto state = suvel::makeStateTree (presetName, presetIndex.load(), presetList, valueTreeState.copyState(),
                                             getParameterValues());

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void SuvelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    std::lock_guard<std::mutex> lock (stateLock);
    suvel::RestoredState restored;

    if (! suvel::readStateBlock (data, sizeInBytes, presetList, restored, statusMessage))
        return;

    ++parameterGeneration;
    valueTreeState.replaceState (restored.hostParameters);

    // Straight into the kept values: a restore does not copy the quality into the oversampling.
    for (const auto& [index, value] : restored.keptValues)
        localValues[(size_t) index].exchange (value);

    visualVariant = (int) getParameterValue (suvel::ParameterIndex::visualAmpVariant);
    presetName = restored.presetName;
    presetIndex = restored.presetIndex;
    statusMessage.clear();
    ++parameterGeneration;
}
