#pragma once

#include <juce_core/juce_core.h>

namespace suvel
{

/** Opens a verified installer with the desktop's default handler. The path travels as one argument
    to the handler program, never through a shell. True when the handler reported success. */
bool openWithDesktopHandler (const juce::File& installer);

} // namespace suvel
