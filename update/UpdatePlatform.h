#pragma once

#include <juce_core/juce_core.h>

namespace suvel
{

/** Per-platform words of the update protocol: the release query's platform word, the manifest's
    platform identifier and the stored installer's extension. */
struct UpdatePlatform
{
    const char* word;
    const char* identifier;
    const char* installerExtension;
};

constexpr UpdatePlatform updatePlatform =
#if JUCE_WINDOWS
    { "windows", "windows-x64", ".exe" };
#elif JUCE_MAC
    { "macos", "macos-universal", ".pkg" };
#else
    { "linux", "linux-x64", ".deb" };
#endif

/** The platform identifier a manifest must name to be taken by this build. */
juce::String getPlatformId();

} // namespace suvel
