#pragma once

#include "BuildPaths.h"

#include <juce_core/juce_core.h>

namespace suvel::test
{

/** The shared test material (audio, captures) kept beside the repository's clone: the nearest
    folder named "shared" above the test sources. Gives a file that does not exist when there is
    none. */
inline juce::File sharedFolder()
{
    for (auto folder = juce::File (suvel::buildPaths::testsSource).getParentDirectory(); ! folder.isRoot();
         folder = folder.getParentDirectory())
    {
        const auto candidate = folder.getChildFile ("shared");
        if (candidate.getChildFile ("captures").isDirectory())
            return candidate;
    }

    return juce::File (suvel::buildPaths::testsSource).getParentDirectory().getSiblingFile ("shared");
}

} // namespace suvel::test
