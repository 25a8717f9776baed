#pragma once

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

#if JUCE_WINDOWS
 #include <direct.h>
#endif

namespace suvel::test
{

/** A new, empty folder under the system's temporary folder. Made atomically (mkdtemp, or a folder
    creation that fails on an existing name), so test programs that ctest runs side by side never
    share one. */
inline juce::File makeUniqueFolder (const juce::String& prefix)
{
#if JUCE_WINDOWS
    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto folder = temporary.getChildFile (prefix + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));

        if (_wmkdir (folder.getFullPathName().toWideCharPointer()) == 0)
            return folder;
    }

    return {};
#else
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (prefix + "XXXXXX")
                       .getFullPathName()
                       .toStdString();

    if (mkdtemp (pattern.data()) == nullptr)
        return {};

    return juce::File (pattern);
#endif
}

/** Gives this test program a fresh home and configuration folder, so nothing it runs can reach the
    user's real library, preferences or settings. Returns the folder; the caller deletes it.
    Windows gives no way to move the known folders for one process: there the tests run in a fresh
    Wine prefix (tools/run-windows-tests.sh), and the folder is only a scratch folder. */
inline juce::File usePrivateHome (const juce::String& prefix)
{
    const auto home = makeUniqueFolder (prefix);
    home.getChildFile (".config").createDirectory();
#if ! JUCE_WINDOWS
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
#endif
    return home;
}

/** Runs every test with the framework initialised, then deletes the private home. */
inline int runTestsThenDelete (const juce::File& home, int argc, char** argv)
{
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}

/** The body of a test program's main: every test runs with the framework initialised and in a
    private home, which is deleted afterwards. */
inline int runTestsInPrivateHome (int argc, char** argv, const juce::String& prefix)
{
    return runTestsThenDelete (usePrivateHome (prefix), argc, argv);
}

} // namespace suvel::test
