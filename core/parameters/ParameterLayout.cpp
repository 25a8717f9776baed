#include "core/parameters/ParameterLayout.h"

#include "core/parameters/ParameterRegistry.h"

namespace suvel
{

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    const auto& registry = parameterRegistry();

    for (int i = 0; i < (int) registry.size(); ++i)
    {
        if (! isHostParameter (i))
            continue;

        const auto& entry = registry[(size_t) i];

        const juce::ParameterID id { entry.id, 1 };

        if (entry.unit == "bool")
        {
            layout.add (std::make_unique<juce::AudioParameterBool> (id, entry.label, entry.defaultValue > 0.0f));
        }
        else if (! entry.choices.isEmpty())
        {
            layout.add (std::make_unique<juce::AudioParameterChoice> (id, entry.label, entry.choices,
                                                                      (int) entry.defaultValue));
        }
        else
        {
            // Each text function owns its copy of the entry, independent of the registry object.
            const Parameter toText = entry, fromText = entry;

            auto attributes = juce::AudioParameterFloatAttributes()
                                  .withLabel (entry.unit)
                                  .withStringFromValueFunction ([toText] (float v, int) { return toText.textFromValue (v); })
                                  .withValueFromStringFunction ([fromText] (const juce::String& text)
                                                                {
                                                                    bool ok = false;
                                                                    return fromText.valueFromText (text, fromText.defaultValue, ok);
                                                                });

            layout.add (std::make_unique<juce::AudioParameterFloat> (id, entry.label, entry.range(),
                                                                     entry.defaultValue, attributes));
        }
    }

    return layout;
}

} // namespace suvel
