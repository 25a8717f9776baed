// The processor's cabinet impulse responses: loading, clearing and naming the two slots.

#include "core/processor/SuvelProcessor.h"

namespace
{
    constexpr float customImpulseChoice = 3.0f;
}

// A failed read leaves the slot as it was and only reports why.
bool SuvelProcessor::loadImpulseResponse (int slot, const juce::File& file)
{
    suvel::ImpulseResponseRead result;
    auto response = suvel::SlotResponse::fromFile (file, result);
    const auto name = file.getFileNameWithoutExtension();

    if (response == nullptr)
    {
        library.setStatusMessage (suvel::describeImpulseResponseRead (result, name.isNotEmpty() ? name : file.getFileName()));
        return false;
    }

    cabinetResponses.set (slot, std::move (response));

    const float model = getParameterValue (suvel::ParameterIndex::cabModel);
    // The previous model is remembered only when switching to the custom choice, so loading the
    // second slot keeps the first remembered model.
    if (model != customImpulseChoice)
    {
        modelBeforeImpulses = model;
        setParameterValue (suvel::ParameterIndex::cabModel, customImpulseChoice);
    }

    library.setStatusMessage (suvel::describeImpulseResponseRead (result, name));
    return true;
}

void SuvelProcessor::setImpulseResponse (int slot, std::shared_ptr<const suvel::SlotResponse> response)
{
    cabinetResponses.set (slot, std::move (response));
}

void SuvelProcessor::clearImpulseResponse (int slot)
{
    cabinetResponses.set (slot, nullptr);

    // The remembered model comes back only once both slots are empty and the choice is still
    // custom.
    if (! cabinetResponses.holdsAny() && getParameterValue (suvel::ParameterIndex::cabModel) == customImpulseChoice)
        setParameterValue (suvel::ParameterIndex::cabModel, modelBeforeImpulses);
}

juce::String SuvelProcessor::getImpulseResponseName (int slot) const
{
    const auto response = cabinetResponses.get (slot);
    // Gives an empty name when the slot holds nothing.
    return response != nullptr ? response->response.name : juce::String();
}
