#pragma once

#include <juce_core/juce_core.h>

namespace suvel
{

/** A program's arguments after its own name, whatever script the names are in. Windows hands main()
    its arguments in the system's code page, which holds few scripts, so there they are read as the
    system keeps them, in UTF-16; elsewhere they are UTF-8. */
juce::StringArray commandLineArguments (int argc, char** argv);

} // namespace suvel
