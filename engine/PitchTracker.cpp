/*
 * Keeps a named background thread waking every 50 ms until told to exit.
 */
#include "engine/PitchTracker.h"

namespace suvel
{

PitchTracker::PitchTracker() : juce::Thread ("Suvel tuner") {}

PitchTracker::~PitchTracker()
{
    stopThread (1500);
}

void PitchTracker::run()
{
    while (! threadShouldExit())
        wait (50);
}

} // namespace suvel
