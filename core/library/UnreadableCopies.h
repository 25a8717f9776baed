#pragma once

#include <juce_core/juce_core.h>

namespace suvel
{

/** Keeps a file that could not be used beside it as "<name>.unreadable-<yyyymmdd-hhmmss>", before
    the program first writes over it, so the user can still recover what it held.

    Kept once: nothing is done when a kept copy of it is already there (the same file, or the same
    bytes). An earlier copy is never overwritten. The copy is a second name for the same file where
    the file system allows it, so a special file is kept as it is and nothing is read; otherwise a
    regular file's bytes are copied. Returns false with `error` set when no copy could be made; the
    file must then not be written over. */
bool keepUnreadableCopy (const juce::File& file, juce::String& error);

} // namespace suvel
