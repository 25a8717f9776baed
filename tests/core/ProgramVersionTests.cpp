#include "BuildPaths.h"
#include "core/ProgramVersion.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

// What the Settings page, the update panel and suvel-render show, and what the update service compares,
// are the version and sequence number the build's project declares.
TEST (ProgramVersion, IsTheProjectsVersionAndSequenceNumber)
{
    EXPECT_STREQ (suvel::programVersion, suvel::buildPaths::projectVersion);
    EXPECT_EQ (suvel::buildSequence, juce::String (suvel::buildPaths::projectBuildSequence).getIntValue());
}
