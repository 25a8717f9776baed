/*
 * Builds the host parameter layout from the registry. createLayout walks the sections in order and
 * collects each one's host parameters. makeHostParameter turns each of them into a switch, a
 * choice list or a float that carries the entry's range and text functions. A group left without
 * parameters is not added.
 */
#include "core/parameters/ParameterLayout.h"

#include "core/parameters/ParameterRegistry.h"
#include "core/parameters/ParameterSections.h"

namespace suvel
{

namespace
{
    std::unique_ptr<juce::RangedAudioParameter> makeHostParameter (const Parameter& entry, const juce::String& name)
    {
        // Every parameter id carries version hint 1.
        const juce::ParameterID id { entry.id, 1 };

        if (entry.unit == "bool")
            return std::make_unique<juce::AudioParameterBool> (id, name, entry.defaultValue > 0.0f);

        // The default value, truncated, is taken as the default choice's index.
        if (! entry.choices.isEmpty())
            return std::make_unique<juce::AudioParameterChoice> (id, name, entry.choices, (int) entry.defaultValue);

        // Each text function owns its copy of the entry, independent of the registry object.
        const Parameter toText = entry, fromText = entry;

        auto attributes = juce::AudioParameterFloatAttributes()
                              .withLabel (entry.unit)
                              .withStringFromValueFunction ([toText] (float v, int) { return toText.textFromValue (v); })
                              .withValueFromStringFunction ([fromText] (const juce::String& text)
                                                            {
                                                                bool ok = false;
                                                                // Text that cannot be read gives the entry's default
                                                                // value, not the parameter's current value.
                                                                return fromText.valueFromText (text, fromText.defaultValue, ok);
                                                            });

        return std::make_unique<juce::AudioParameterFloat> (id, name, entry.range(), entry.defaultValue, attributes);
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    const auto& registry = parameterRegistry();

    // Each section's entries follow one another in the registry, so grouping keeps its order.
    for (const auto& section : parameterSections())
    {
        // "|" is the separator placed between group names in the path a host shows.
        auto group = std::make_unique<juce::AudioProcessorParameterGroup> (section.groupId, section.name, "|");

        // The whole registry is scanned once per section; sectionOf returns a reference into the
        // fixed section list, so comparing addresses identifies the section.
        for (size_t i = 0; i < registry.size(); ++i)
            if (isHostParameter ((int) i) && &sectionOf (registry[i]) == &section)
                group->addChild (makeHostParameter (registry[i], hostParameterName ((int) i)));

        if (! group->getParameters (false).isEmpty())
            layout.add (std::move (group));
    }

    return layout;
}

} // namespace suvel
