// The sound's cabinet impulse responses: loading, clearing and naming the two slots.

#include "core/sound/Sound.h"

#include "core/sound/AudioPath.h"

namespace suvel
{

namespace
{
    constexpr float customImpulseChoice = 3.0f;
}

// On a failed read nothing changes: the slot, the model and modelBeforeImpulses stay as they were.
LoadResult Sound::loadImpulseResponse (int slot, const juce::File& file)
{
    ImpulseResponseRead result;
    auto response = SlotResponse::fromFile (file, result);
    const auto name = file.getFileNameWithoutExtension();

    // When the name without extension is empty, the full file name is used in the failure message
    // instead.
    if (response == nullptr)
        return LoadResult::failure (describeImpulseResponseRead (result, name.isNotEmpty() ? name : file.getFileName()));

    audioPath.getCabinetResponses().set (slot, std::move (response));

    const float model = getParameterValue (ParameterIndex::cabModel);
    // The model is remembered only when the custom choice is not already set. A second load
    // therefore keeps the model chosen before the first, and clearing returns to that one.
    if (model != customImpulseChoice)
    {
        modelBeforeImpulses = model;
        setParameterValue (ParameterIndex::cabModel, customImpulseChoice);
    }

    return LoadResult::success (describeImpulseResponseRead (result, name));
}

void Sound::setImpulseResponse (int slot, std::shared_ptr<const SlotResponse> response)
{
    // Unlike loadImpulseResponse, this leaves the cab model untouched.
    audioPath.getCabinetResponses().set (slot, std::move (response));
}

void Sound::clearImpulseResponse (int slot)
{
    audioPath.getCabinetResponses().set (slot, nullptr);

    // The model is restored only once no slot holds a response, and only if the custom choice is
    // still set. A model picked meanwhile is kept.
    if (! audioPath.getCabinetResponses().holdsAny() && getParameterValue (ParameterIndex::cabModel) == customImpulseChoice)
        setParameterValue (ParameterIndex::cabModel, modelBeforeImpulses);
}

std::shared_ptr<const SlotResponse> Sound::getImpulseResponse (int slot) const
{
    return audioPath.getCabinetResponses().get (slot);
}

bool Sound::holdsImpulseResponse() const
{
    return audioPath.getCabinetResponses().holdsAny();
}

juce::String Sound::getImpulseResponseName (int slot) const
{
    const auto response = audioPath.getCabinetResponses().get (slot);
    return response != nullptr ? response->response.name : juce::String();
}

} // namespace suvel
