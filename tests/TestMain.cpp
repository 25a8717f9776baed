#include "TestFolders.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// Every test run gets its own home and configuration folders, so nothing can reach the user's
// real library, preferences or settings.
int main (int argc, char** argv)
{
    const auto home = suvel::test::usePrivateHome ("suvel-test-home-");

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
