/*
 * Gathers the arguments after the program's name: on Windows by letting the system split its
 * UTF-16 command line, elsewhere by reading argv as UTF-8.
 */
#include "base/text/CommandLineArguments.h"

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
 #include <shellapi.h>
#endif

namespace suvel
{

juce::StringArray commandLineArguments (int argc, char** argv)
{
    juce::StringArray arguments;
#if JUCE_WINDOWS
    juce::ignoreUnused (argc, argv);
    int count = 0;

    if (auto** wide = CommandLineToArgvW (GetCommandLineW(), &count))
    {
        // Index 0 is the program itself, skipped in both branches.
        for (int i = 1; i < count; ++i)
            arguments.add (juce::String (wide[i]));

        LocalFree (wide);
    }
#else
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
#endif
    return arguments;
}

} // namespace suvel
