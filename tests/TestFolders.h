#pragma once

#include <juce_core/juce_core.h>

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

} // namespace suvel::test
