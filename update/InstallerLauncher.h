#pragma once

#include <juce_core/juce_core.h>

namespace suvel
{

/** Opens a verified installer with the desktop's default handler (xdg-open, open, or the Windows
    shell). The path travels as one item, never through a command interpreter. True when the handler
    reported success. */
bool openWithDesktopHandler (const juce::File& installer);

} // namespace suvel
