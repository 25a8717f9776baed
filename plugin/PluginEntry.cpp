#include "plugin/SuvelProcessor.h"

// Both wrappers reach the program through this function; an empty folder selects the user's library.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new suvel::SuvelProcessor (juce::File());
}
