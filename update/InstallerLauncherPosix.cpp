/*
 * Runs the platform's opener on the installer as a child process, with the path as one argument,
 * then waits and reports whether it exited with status 0.
 */
#include "update/InstallerLauncher.h"

#if ! JUCE_WINDOWS

#include <spawn.h>
#include <sys/wait.h>
extern char** environ;

namespace suvel
{

bool openWithDesktopHandler (const juce::File& installer)
{
    if (! installer.existsAsFile())
        return false;

   #if JUCE_MAC
    const char* handler = "open";
   #else
    const char* handler = "xdg-open";
   #endif
    const auto path = installer.getFullPathName().toStdString();
    char* const arguments[] = { const_cast<char*> (handler), const_cast<char*> (path.c_str()), nullptr };

    pid_t child = 0;
    // posix_spawnp searches PATH for the handler; the argument list is the handler name, then the
    // path.
    if (posix_spawnp (&child, handler, nullptr, nullptr, arguments, environ) != 0)
        return false;

    int status = 0;
    // A wait cut short by a signal is retried; any other wait error fails the call.
    while (waitpid (child, &status, 0) < 0)
        if (errno != EINTR)
            return false;

    // A handler that was killed by a signal counts as failure.
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

} // namespace suvel

#endif
