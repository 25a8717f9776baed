#pragma once

#include "plugin/SuvelProcessor.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace suvel::fuzz
{

/** One processor on a private library folder, set up once per fuzzing process. */
struct Harness
{
    Harness()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("suvel-fuzz-", "", false))
    {
        folder.createDirectory();
        renew();
    }

    ~Harness()
    {
        processor.reset();
        folder.deleteRecursively();
    }

    /** A fresh processor on an emptied library. */
    void renew()
    {
        processor.reset();
        library().deleteRecursively();
        processor = std::make_unique<SuvelProcessor> (library(), false);
    }

    juce::File library() const { return folder.getChildFile ("library"); }
    juce::File scratchFile() const { return folder.getChildFile ("input.json"); }

    juce::ScopedJuceInitialiser_GUI juce; // the parameter tree and the update service need the framework
    juce::File folder;
    std::unique_ptr<SuvelProcessor> processor;
};

inline Harness& harness()
{
    static Harness instance;
    return instance;
}

/** Stops the run with a crash report when a property does not hold. */
inline void require (bool property)
{
    if (! property)
        __builtin_trap();
}

} // namespace suvel::fuzz
