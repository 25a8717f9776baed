#include "core/processor/SuvelProcessor.h"

#include "core/parameters/ParameterRegistry.h"
#include "core/processor/StateXml.h"

#include <array>
#include <cmath>
#include <utility>

namespace
{
constexpr int maxStateBytes = 10485760;
constexpr int maxPresetNameLength = 64;
constexpr int factoryPresetCount = 84;

juce::Identifier instancePropertyName (const suvel::Parameter& parameter)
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
} // namespace

void SuvelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    std::lock_guard<std::mutex> lock (stateLock);
    const auto& registry = suvel::parameterRegistry();

    juce::ValueTree state ("QuorSuvel");
    state.setProperty ("schemaVersion", 1, nullptr);
    state.setProperty ("dspModelVersion", "quor-suvel-development-1", nullptr);
    state.setProperty ("presetName", presetName, nullptr);
    state.setProperty ("presetIndex", presetIndex.load(), nullptr);
    // A parameter the framework has not written back since a restore that lacked it has a child
    // without a value; give it the live value so the block describes the sound by itself.
    auto parameters = valueTreeState.copyState();

    for (auto child : parameters)
        if (! child.hasProperty ("value"))
            if (auto index = suvel::indexOfParameter (child.getProperty ("id").toString()); index >= 0)
                child.setProperty ("value", (double) getParameterValue (index), nullptr);

    state.appendChild (parameters, nullptr);

    const auto index = presetIndex.load();

    if (auto* list = presetList.getArray(); list != nullptr && index >= 0 && index < list->size())
        state.setProperty ("presetId", (*list)[index]["id"].toString(), nullptr);

    juce::ValueTree instance ("Instance");

    for (int i = 0; i < (int) registry.size(); ++i)
        if (registry[(size_t) i].scope != "P")
            instance.setProperty (instancePropertyName (registry[(size_t) i]), (double) getParameterValue (i), nullptr);

    state.appendChild (instance, nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void SuvelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    std::lock_guard<std::mutex> lock (stateLock);
    const auto& registry = suvel::parameterRegistry();

    if (sizeInBytes <= 0 || sizeInBytes > maxStateBytes)
    {
        statusMessage = "Invalid state size";
        return;
    }

    const auto xml = suvel::readStateXml (data, sizeInBytes);

    if (xml == nullptr)
    {
        statusMessage = "Corrupt project state";
        return;
    }

    const auto state = juce::ValueTree::fromXml (*xml);
    dropRepeatedProperties (state);

    if (! state.hasType ("QuorSuvel") || (int) state.getProperty ("schemaVersion") != 1)
    {
        statusMessage = "Unsupported project schema";
        return;
    }

    const auto stored = state.getChildWithName ("SuvelParameters");

    if (! stored.isValid())
    {
        statusMessage = "Missing parameter state";
        return;
    }

    // The framework is given a clean tree: one child per known id, with its snapped value. Unknown
    // ids, children without a value and later repeats of an id say nothing the framework would
    // read, but kept in its tree they would resurface in the next saved state and change the
    // sound on the load after that.
    juce::ValueTree parameters (stored.getType());
    std::array<bool, suvel::numParameters> seen {};

    for (const auto& child : stored)
    {
        const auto index = suvel::indexOfParameter (child.getProperty ("id").toString());

        if (index < 0 || ! child.hasProperty ("value"))
            continue;

        const auto value = (double) child.getProperty ("value");

        if (! std::isfinite (value))
        {
            statusMessage = "Non-finite project parameter";
            return;
        }

        if (std::exchange (seen[(size_t) index], true))
            continue;

        parameters.appendChild (juce::ValueTree ("PARAM", { { "id", registry[(size_t) index].id },
                                                            { "value", (double) registry[(size_t) index].snapped (value) } }),
                                nullptr);
    }

    ++parameterGeneration;
    valueTreeState.replaceState (parameters);

    const auto instance = state.getChildWithName ("Instance");

    for (int i = 0; i < (int) registry.size(); ++i)
    {
        const auto& parameter = registry[(size_t) i];

        if (parameter.scope == "P")
            continue;

        const auto value = (double) instance.getProperty (instancePropertyName (parameter), parameter.defaultValue);

        if (std::isfinite (value))
            localValues[(size_t) i].exchange (parameter.snapped (value));
    }

    visualVariant = (int) getParameterValue (suvel::ParameterIndex::visualAmpVariant);
    presetName = state.getProperty ("presetName").toString().substring (0, maxPresetNameLength);

    int current = -1;
    const auto presetId = state.getProperty ("presetId").toString();
    auto* list = presetList.getArray();
    const int listSize = list != nullptr ? list->size() : 0;

    if (presetId.isNotEmpty())
    {
        for (int i = 0; i < listSize && current < 0; ++i)
            if ((*list)[i]["id"].toString() == presetId)
                current = i;
    }
    else
    {
        const auto storedIndex = (int) state.getProperty ("presetIndex", 0);

        if (storedIndex >= 0 && storedIndex < juce::jmin (listSize, factoryPresetCount))
            current = storedIndex;
    }

    presetIndex = current;
    statusMessage.clear();
    ++parameterGeneration;
}
