/*
 * Parses the embedded JSON parameter document once into a vector of entries and offers a lookup by
 * id and a table of defaults. A field missing from an item comes out as empty text or zero. A
 * document without a "parameters" array yields an empty registry.
 */
#include "core/parameters/ParameterRegistry.h"

#include <SuvelBinaryData.h>

namespace suvel
{

namespace
{
    std::vector<Parameter> loadParameterRegistry()
    {
        const auto text = juce::String::fromUTF8 (SuvelBinary::parameter_registry_json,
                                                  SuvelBinary::parameter_registry_jsonSize);
        const auto document = juce::JSON::parse (text);

        std::vector<Parameter> entries;

        if (auto* list = document["parameters"].getArray())
        {
            entries.reserve ((size_t) list->size());

            for (const auto& item : *list)
            {
                Parameter p;
                p.id = item["id"].toString();
                p.label = item["label"].toString();
                p.unit = item["unit"].toString();
                p.tooltip = item["tooltip"].toString();
                p.scope = item["scope"].toString();
                p.minimum = (float) (double) item["min"];
                p.maximum = (float) (double) item["max"];
                p.defaultValue = (float) (double) item["default"];
                p.step = (float) (double) item["step"];
                p.logScale = item["scale"].toString() == "log";

                if (auto* names = item["choices"].getArray())
                    for (const auto& name : *names)
                        p.choices.add (name.toString());

                entries.push_back (std::move (p));
            }
        }

        return entries;
    }
} // namespace

const std::vector<Parameter>& parameterRegistry()
{
    // A function-local static, loaded on the first call with initialisation the language makes
    // thread-safe, then shared by every caller.
    static const std::vector<Parameter> registry = loadParameterRegistry();
    return registry;
}

int indexOfParameter (const juce::String& id)
{
    const auto& registry = parameterRegistry();

    // A linear search that compares ids exactly, including case.
    for (size_t i = 0; i < registry.size(); ++i)
        if (registry[i].id == id)
            return (int) i;

    return -1;
}

std::array<float, numParameters> defaultParameterValues()
{
    std::array<float, numParameters> values {};
    const auto& registry = parameterRegistry();

    // Stops at the shorter of the two, so slots past the document's last entry stay 0, and entries
    // beyond numParameters are dropped.
    for (size_t i = 0; i < registry.size() && i < values.size(); ++i)
        values[i] = registry[i].defaultValue;

    return values;
}

} // namespace suvel
