#pragma once

#include <juce_core/juce_core.h>

namespace suvel::test
{

/** Set up once by the test program's main: the certificates and whether trust could be arranged. */
struct UpdateTestEnvironment
{
    juce::File folder;
    juce::String problem; // empty when the environment is ready

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    static UpdateTestEnvironment& get();
};

} // namespace suvel::test
