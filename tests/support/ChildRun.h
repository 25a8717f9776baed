#pragma once

#include "Wine.h"

#include <juce_core/juce_core.h>

namespace suvel::test
{

struct ChildRun
{
    int exitCode = -1;
    juce::String output; // what it wrote to both streams, with Windows line ends as "\n"
};

/** Runs a command-line program to its end, reading both of its streams through a pipe. Under load,
    Wine's loader now and then gives up on a program before it runs, without a word; the program's
    own commands always say why they fail, so under Wine a failure that printed nothing at all is
    such a start, and is tried again. */
inline ChildRun runToEnd (const juce::StringArray& command, int timeoutMs = 120000)
{
    const auto once = [&]
    {
        juce::ChildProcess child;
        ChildRun run;

        if (child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        {
            run.output = child.readAllProcessOutput().replace ("\r\n", "\n");
            child.waitForProcessToFinish (timeoutMs);
            run.exitCode = (int) child.getExitCode();
        }

        return run;
    };

    auto run = once();

    for (int retry = 0; retry < 2 && runningUnderWine() && run.exitCode != 0 && run.output.isEmpty(); ++retry)
        run = once();

    return run;
}

} // namespace suvel::test
