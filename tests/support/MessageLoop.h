#pragma once

#include <juce_events/juce_events.h>

namespace suvel::test
{

/** Lets the message thread, on which the window tests run, deliver what is queued for a while. */
inline void runMessages (int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

} // namespace suvel::test
