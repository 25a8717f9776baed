#include "core/sound/StateBlock.h"

#include "core/parameters/ParameterRegistry.h"
#include "core/presets/PresetRecordRules.h"
#include "core/sound/StateXml.h"

#include <cmath>

namespace suvel
{
namespace
{
constexpr int factoryPresetCount = 84;

juce::Identifier instancePropertyName (const Parameter& parameter)
{
    return parameter.id.replaceCharacter ('.', '_');
}

// A document may repeat an attribute; the tree then holds the name twice, readers see the first
// and the next saved state the last. Keep only the first, so what is restored is what is saved.
void dropRepeatedProperties (juce::ValueTree tree)
{
    juce::NamedValueSet unique;

    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (const auto name = tree.getPropertyName (i); ! unique.contains (name))
            unique.set (name, tree.getProperty (name));

    if (unique.size() != tree.getNumProperties())
    {
        tree.removeAllProperties (nullptr);

        for (const auto& property : unique)
            tree.setProperty (property.name, property.value, nullptr);
    }

    for (auto child : tree)
        dropRepeatedProperties (child);
}

/** The framework is given a clean tree: one child per known id, with its snapped value. Unknown
    ids, children without a value and later repeats of an id say nothing the framework would
    read, but kept in its tree they would resurface in the next saved state and change the
    sound on the load after that. False when a known id's value is not finite. */
bool cleanHostParameters (const juce::ValueTree& stored, juce::ValueTree& parameters)
{
    const auto& registry = parameterRegistry();
    parameters = juce::ValueTree (stored.getType());
    std::array<bool, numParameters> seen {};

    for (const auto& child : stored)
    {
        const auto index = indexOfParameter (child.getProperty ("id").toString());

        if (index < 0 || ! child.hasProperty ("value"))
            continue;

        const auto value = (double) child.getProperty ("value");

        if (! std::isfinite (value))
            return false;

        if (std::exchange (seen[(size_t) index], true))
            continue;

        parameters.appendChild (juce::ValueTree ("PARAM", { { "id", registry[(size_t) index].id },
                                                            { "value", (double) registry[(size_t) index].snapped (value) } }),
                                nullptr);
    }

    return true;
}

std::vector<std::pair<int, float>> keptValuesOf (const juce::ValueTree& instance)
{
    const auto& registry = parameterRegistry();
    std::vector<std::pair<int, float>> values;

    for (int i = 0; i < (int) registry.size(); ++i)
    {
        const auto& parameter = registry[(size_t) i];

        if (isHostParameter (i))
            continue;

        // An absent child or property gives the default.
        const auto value = (double) instance.getProperty (instancePropertyName (parameter), parameter.defaultValue);

        if (std::isfinite (value))
            values.emplace_back (i, parameter.snapped (value));
    }

    return values;
}

int restoredPresetIndex (const juce::ValueTree& state, const juce::var& presetList)
{
    const auto presetId = state.getProperty ("presetId").toString();
    auto* list = presetList.getArray();
    const int listSize = list != nullptr ? list->size() : 0;

    if (presetId.isNotEmpty())
    {
        for (int i = 0; i < listSize; ++i)
            if ((*list)[i]["id"].toString() == presetId)
                return i;

        return -1;
    }

    // Without an id only a factory position names the same sound in every library.
    const auto storedIndex = (int) state.getProperty ("presetIndex", 0);
    return storedIndex >= 0 && storedIndex < juce::jmin (listSize, factoryPresetCount) ? storedIndex : -1;
}
} // namespace

juce::ValueTree makeStateTree (const juce::String& presetName, int presetIndex, const juce::var& presetList,
                               juce::ValueTree hostParameters, const std::array<float, numParameters>& values)
{
    const auto& registry = parameterRegistry();

    juce::ValueTree state ("QuorSuvel");
    state.setProperty ("schemaVersion", 1, nullptr);
    state.setProperty ("dspModelVersion", "quor-suvel-development-1", nullptr);
    state.setProperty ("presetName", presetName, nullptr);
    state.setProperty ("presetIndex", presetIndex, nullptr);

    for (auto child : hostParameters)
        if (! child.hasProperty ("value"))
            if (auto index = indexOfParameter (child.getProperty ("id").toString()); index >= 0)
                child.setProperty ("value", (double) values[(size_t) index], nullptr);

    state.appendChild (hostParameters, nullptr);

    if (auto* list = presetList.getArray(); list != nullptr && presetIndex >= 0 && presetIndex < list->size())
        state.setProperty ("presetId", (*list)[presetIndex]["id"].toString(), nullptr);

    juce::ValueTree instance ("Instance");

    for (int i = 0; i < (int) registry.size(); ++i)
        if (! isHostParameter (i))
            instance.setProperty (instancePropertyName (registry[(size_t) i]), (double) values[(size_t) i], nullptr);

    state.appendChild (instance, nullptr);
    return state;
}

bool readStateBlock (const void* data, int sizeInBytes, const juce::var& presetList, RestoredState& restored,
                     juce::String& error)
{
    if (sizeInBytes <= 0 || sizeInBytes > maxStateBytes)
    {
        error = "Invalid state size";
        return false;
    }

    const auto xml = readStateXml (data, sizeInBytes);

    if (xml == nullptr)
    {
        error = "Corrupt project state";
        return false;
    }

    const auto state = juce::ValueTree::fromXml (*xml);
    dropRepeatedProperties (state);

    if (! state.hasType ("QuorSuvel") || (int) state.getProperty ("schemaVersion") != 1)
    {
        error = "Unsupported project schema";
        return false;
    }

    const auto stored = state.getChildWithName ("SuvelParameters");

    if (! stored.isValid())
    {
        error = "Missing parameter state";
        return false;
    }

    if (! cleanHostParameters (stored, restored.hostParameters))
    {
        error = "Non-finite project parameter";
        return false;
    }

    restored.keptValues = keptValuesOf (state.getChildWithName ("Instance"));
    restored.presetName = state.getProperty ("presetName").toString().substring (0, maxPresetNameLength);
    restored.presetIndex = restoredPresetIndex (state, presetList);
    restored.cabinetResponses = state.getChildWithName ("CabinetIRs");
    restored.midiMappings = state.getChildWithName ("MidiMappings").getProperty ("json").toString();
    restored.capture = state.getChildWithName ("Capture");
    return true;
}

juce::ValueTree makeMidiMappingsTree (const juce::String& json)
{
    return juce::ValueTree ("MidiMappings", { { "json", json } });
}

} // namespace suvel
