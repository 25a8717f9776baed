#pragma once

#include "PrivateMounts.h"

#include <juce_core/juce_core.h>

namespace suvel::test
{

/** Set up once by the test program's main: the certificates and whether trust could be arranged. */
struct UpdateTestEnvironment
{
    juce::File folder;
    MountAttempt trust; // trusting the test certificate authority inside this process only

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    static UpdateTestEnvironment& get()
    {
        static UpdateTestEnvironment environment;
        return environment;
    }
};

} // namespace suvel::test
