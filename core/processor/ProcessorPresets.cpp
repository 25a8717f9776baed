// Loading a preset of the library into the running processor.

#include "core/processor/SuvelProcessor.h"

#include <cmath>

bool SuvelProcessor::applyPreset (int index)
{
    std::lock_guard<std::mutex> lock (stateLock);

    // A reference of our own, so the array outlives the host notifications below.
    const auto snapshot = presetList;
    const auto* list = snapshot.getArray();
    if (list == nullptr || index < 0 || index >= list->size())
        return false;

    const auto preset = list->getReference (index);
    const auto parameters = preset["parameters"];
    auto* values = parameters.getDynamicObject();
    if (values == nullptr)
        return false;

    // Everything is checked before anything changes.
    for (const auto& entry : values->getProperties())
        if (! std::isfinite ((double) entry.value))
            return false;

    const auto& registry = suvel::parameterRegistry();
    ++parameterGeneration;

    for (const auto& entry : values->getProperties())
    {
        const auto i = suvel::indexOfParameter (entry.name.toString());
        // The bypass, the tempo and the instance settings belong to the session, not to a sound.
        if (i < 0 || i == suvel::ParameterIndex::globalBypass || i == suvel::ParameterIndex::tempoBpm
            || registry[(size_t) i].scope == "I")
            continue;
        setParameterValue (i, suvel::toParameterFloat ((double) entry.value));
    }

    const auto variant = (double) preset.getProperty ("visualVariant", 0);
    setParameterValue (suvel::ParameterIndex::visualAmpVariant, std::isfinite (variant) ? suvel::toParameterFloat (variant) : 0.0f);

    presetIndex.store (index);
    presetName = preset["name"].toString();

    ++parameterGeneration;
    return true;
}
