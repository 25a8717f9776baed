// The host state block: written from the current sound and preset, restored as one change of the
// sound.

#include "core/sound/Sound.h"

#include "core/sound/AudioPath.h"

#include "core/sound/CaptureState.h"
#include "core/sound/StateBlock.h"
#include "core/sound/StateImpulses.h"

namespace suvel
{

void Sound::writeState (juce::MemoryBlock& destData, const juce::String& midiMappings)
{
    juce::ValueTree state;

    soundChange.read ([&]
    {
        const auto contents = library.getContents();
        state = makeStateTree (contents.current.name, contents.current.index, contents.presets,
                               valueTreeState.copyState(), getParameterValues());
    });

    if (midiMappings.isNotEmpty())
        state.appendChild (makeMidiMappingsTree (midiMappings), nullptr);

    state.appendChild (makeCaptureTree(), nullptr);

    auto responses = makeImpulseResponsesTree ({ audioPath.getCabinetResponses().get (0), audioPath.getCabinetResponses().get (1) });
    if (responses.getNumChildren() > 0)
        state.appendChild (responses, nullptr);

    // Responses too large for a block together keep their names only (they load as missing).
    for (;;)
    {
        const auto xml = state.createXml();

        if (xml == nullptr)
            return;

        destData.reset();
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);

        if (destData.getSize() <= (size_t) maxStateBytes || ! dropLargestImpulseResponse (responses))
            return;
    }
}

LoadResult Sound::readState (const void* data, int sizeInBytes, ReadState& state)
{
    juce::String error;

    if (! readStateBlock (data, sizeInBytes, library.getPresets(), state.block, error))
        return LoadResult::failure (error);

    // The capture's bytes are checked as they are read, with its build; only their size here.
    auto header = state.block.capture.createCopy();
    header.removeProperty ("data", nullptr);
    if (! readCaptureState (header, state.capture, error))
        return LoadResult::failure (error);

    if (state.block.capture.getProperty ("data").toString().length() > maxCarriedCaptureBytes)
        return LoadResult::failure ("Corrupt capture in the project state");

    return LoadResult::success();
}

LoadResult Sound::restoreState (const ReadState& state)
{
    const auto& restored = state.block;

    // The responses are read and their kernels made before the values change, outside the change.
    const auto responses = readImpulseResponsesTree (restored.cabinetResponses);
    juce::String responseProblem, captureProblem;

    for (int slot = 0; slot < (int) responses.size(); ++slot)
    {
        // A host restoring the state it was given keeps what already plays, without a crossfade.
        const auto held = audioPath.getCabinetResponses().get (slot);
        const auto& given = responses[(size_t) slot].response;
        const bool same = held == nullptr ? given == nullptr
                                          : given != nullptr && held->hash == given->hash && held->fileName == given->fileName;
        if (! same)
            audioPath.getCabinetResponses().set (slot, given);

        if (responseProblem.isEmpty())
            responseProblem = responses[(size_t) slot].problem;
    }

    soundChange.change ([&]
    {
        valueTreeState.replaceState (restored.hostParameters);

        // Straight into the kept values: a restore does not copy the quality into the oversampling.
        for (const auto& [index, value] : restored.keptValues)
            localValues[(size_t) index].exchange (value);

        visualVariant = (int) getParameterValue (ParameterIndex::visualAmpVariant);
        library.restoreCurrentPreset ({ restored.presetIndex, restored.presetName });
        captureProblem = restoreCaptureRecord (state.capture, state.block.capture);
    });

    return withCaptureProgress (responseProblem.isNotEmpty() ? responseProblem : captureProblem);
}

} // namespace suvel
