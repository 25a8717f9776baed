#pragma once

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace suvel::test
{

/** A new, empty folder under the system's temporary folder. Made atomically (mkdtemp), so test
    programs that ctest runs side by side never share one. */
inline juce::File makeUniqueFolder (const juce::String& prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (prefix + "XXXXXX")
                       .getFullPathName()
                       .toStdString();

    if (mkdtemp (pattern.data()) == nullptr)
        return {};

    return juce::File (pattern);
}

/** Gives this test program a fresh home and configuration folder, so nothing it runs can reach the
    user's real library, preferences or settings. Returns the folder; the caller deletes it. */
inline juce::File usePrivateHome (const juce::String& prefix)
{
    const auto home = makeUniqueFolder (prefix);
    home.getChildFile (".config").createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    return home;
}

/** The body of a test program's main: every test runs with the framework initialised and in a
    private home, which is deleted afterwards. */
inline int runTestsInPrivateHome (int argc, char** argv, const juce::String& prefix)
{
    const auto home = usePrivateHome (prefix);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}

} // namespace suvel::test
