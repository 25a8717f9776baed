#pragma once

#include <juce_core/juce_core.h>

namespace suvel::test
{

/** True when this Windows program runs under Wine rather than on Windows. Tests use it only where
    Wine behaves otherwise than Windows, and still assert what Windows does when they run on it, or
    to reach what only Wine has (the build machine's own files on drive Z:). */
inline bool runningUnderWine()
{
#if JUCE_WINDOWS
    juce::DynamicLibrary ntdll ("ntdll.dll");
    return ntdll.getFunction ("wine_get_version") != nullptr;
#else
    return false;
#endif
}

} // namespace suvel::test
