#include "core/parameters/ParameterSections.h"

#include "core/parameters/ParameterRegistry.h"

namespace suvel
{

namespace
{
    struct SectionOfIds
    {
        const char* idPrefix;
        size_t section;
    };

    // The first part of every registry id; entries that are not host parameters have one too.
    constexpr SectionOfIds sectionsOfIds[] = {
        { "input", 0 }, { "gate", 0 },
        { "amp", 1 }, { "visual", 1 },
        { "cab", 2 },
        { "chorus", 3 },
        { "delay", 4 },
        { "reverb", 5 },
        { "mod", 6 },
        { "output", 7 },
        { "global", 8 }, { "tempo", 8 }, { "engine", 8 },
    };

    std::vector<juce::String> makeHostParameterNames()
    {
        const auto& registry = parameterRegistry();

        juce::StringArray hostLabels;
        for (const auto& entry : registry)
            if (entry.scope == "P")
                hostLabels.add (entry.label);

        std::vector<juce::String> names;
        names.reserve (registry.size());

        for (const auto& entry : registry)
        {
            int sharing = 0;
            for (const auto& label : hostLabels)
                sharing += label == entry.label ? 1 : 0;

            names.push_back (entry.scope == "P" && sharing > 1 ? juce::String (sectionOf (entry).prefix) + " " + entry.label
                                                                : entry.label);
        }

        return names;
    }
} // namespace

const std::vector<ParameterSection>& parameterSections()
{
    static const std::vector<ParameterSection> sections {
        { "input", "Input", "Input" },
        { "amplifier", "Amplifier", "Amp" },
        { "cabinet", "Cabinet", "Cab" },
        { "chorus", "Chorus", "Chorus" },
        { "delay", "Delay", "Delay" },
        { "reverb", "Reverb", "Reverb" },
        { "modulation", "Modulation", "Mod" },
        { "output", "Output", "Output" },
        { "global", "Global", "Global" },
    };
    return sections;
}

const ParameterSection& sectionOf (const Parameter& entry)
{
    const auto idPrefix = entry.id.upToFirstOccurrenceOf (".", false, false);

    for (const auto& s : sectionsOfIds)
        if (idPrefix == s.idPrefix)
            return parameterSections()[s.section];

    return parameterSections().back();
}

const juce::String& hostParameterName (int registryIndex)
{
    static const std::vector<juce::String> names = makeHostParameterNames();
    static const juce::String none;
    return juce::isPositiveAndBelow (registryIndex, (int) names.size()) ? names[(size_t) registryIndex] : none;
}

} // namespace suvel
