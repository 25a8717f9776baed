#pragma once

#include "core/parameters/Parameter.h"

#include <vector>

namespace suvel
{

/** A part of the signal chain or of the instance that hosts show as one group of parameters. */
struct ParameterSection
{
    juce::String groupId;     // the group's identifier; hosts derive their unit ids from it
    juce::String name;        // the group's name as hosts show it
    juce::String namePrefix;  // what a host parameter's name starts with when its label alone repeats
    juce::StringArray idParts; // the first parts of the ids of the section's registry entries
};

/** The sections in chain order, which is also the registry's order of the host parameters. */
const std::vector<ParameterSection>& parameterSections();

/** The section of a registry entry, decided by its id's first part ("gate.threshold" is Input). */
const ParameterSection& sectionOf (const Parameter& entry);

/** The name a host lists for the entry at a registry index: its label where no other host
    parameter shares it, otherwise the label after its section's prefix ("Cab Low Cut").
    Hosts list parameters by name alone, so every host parameter's name is unique; the editor
    shows the label itself, since its pages already say the section. */
const juce::String& hostParameterName (int registryIndex);

} // namespace suvel
