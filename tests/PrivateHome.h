#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace suvel::test
{

/** Gives this test program a fresh home and configuration folder, so nothing it runs can reach the
    user's real library, preferences or settings. Returns the folder; the caller deletes it. */
inline juce::File usePrivateHome (const juce::String& prefix)
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (prefix, "", false);
    home.getChildFile (".config").createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    return home;
}

} // namespace suvel::test
