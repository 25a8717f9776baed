/*
 * Holds the fixed list of sections and maps each registry entry to one of them by the part of its
 * id before the first dot. hostParameterName builds, once, a name for each registry index, adding
 * the section's prefix only where the label repeats among host parameters.
 */
#include "core/parameters/ParameterSections.h"

#include "core/parameters/ParameterRegistry.h"

namespace suvel
{

namespace
{
    std::vector<juce::String> makeHostParameterNames()
    {
        const auto& registry = parameterRegistry();

        juce::StringArray hostLabels;
        for (int i = 0; i < (int) registry.size(); ++i)
            if (isHostParameter (i))
                hostLabels.add (registry[(size_t) i].label);

        std::vector<juce::String> names;
        names.reserve (registry.size());

        for (int i = 0; i < (int) registry.size(); ++i)
        {
            const auto& entry = registry[(size_t) i];
            // Counts the host parameters that carry this label, the entry itself included; two
            // "Low Cut" labels in Cabinet and Output become "Cab Low Cut" and "Output Low Cut".
            int sharing = 0;
            for (const auto& label : hostLabels)
                sharing += label == entry.label ? 1 : 0;

            names.push_back (isHostParameter (i) && sharing > 1 ? sectionOf (entry).namePrefix + " " + entry.label
                                                                 : entry.label);
        }

        return names;
    }
} // namespace

const std::vector<ParameterSection>& parameterSections()
{
    // Entries that are not host parameters have a section too.
    static const std::vector<ParameterSection> sections {
        { "input", "Input", "Input", { "input", "gate" } },
        { "amplifier", "Amplifier", "Amp", { "amp", "visual" } },
        { "cabinet", "Cabinet", "Cab", { "cab" } },
        { "chorus", "Chorus", "Chorus", { "chorus" } },
        { "delay", "Delay", "Delay", { "delay" } },
        { "reverb", "Reverb", "Reverb", { "reverb" } },
        { "modulation", "Modulation", "Mod", { "mod" } },
        { "output", "Output", "Output", { "output" } },
        { "global", "Global", "Global", { "global", "tempo", "engine" } },
    };
    return sections;
}

const ParameterSection& sectionOf (const Parameter& entry)
{
    // An id without a dot gives the whole id as its first part.
    const auto idPart = entry.id.upToFirstOccurrenceOf (".", false, false);

    for (const auto& section : parameterSections())
        if (section.idParts.contains (idPart))
            return section;

    // An id whose first part no section lists falls into the last section, Global.
    return parameterSections().back();
}

const juce::String& hostParameterName (int registryIndex)
{
    static const std::vector<juce::String> names = makeHostParameterNames();
    static const juce::String none;
    // An index outside the registry returns a shared empty string, so the returned reference stays
    // valid.
    return juce::isPositiveAndBelow (registryIndex, (int) names.size()) ? names[(size_t) registryIndex] : none;
}

} // namespace suvel
