#pragma once

// What can stand where the program expects a regular file, on each system: the table of kinds
// (specialFiles), PlacedSpecialFile, which puts one at a path, and specialFileMade.

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
 #include "SpecialFilesWindows.h"
#else
 #include "SpecialFilesPosix.h"
#endif
