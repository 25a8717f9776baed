// Starts a processor on the library folder named by the argument and prints what it loaded as
// one line of JSON. Tests run it as a child process, so that a start-up that hangs or runs away
// is stopped by their watchdog instead of taking the test program with it.

#include "base/text/CommandLineArguments.h"
#include "base/text/JsonText.h"
#include "plugin/SuvelProcessor.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    const auto args = suvel::commandLineArguments (argc, argv);

    if (args.size() != 1)
    {
        std::cerr << "usage: suvel_startup_probe <library folder>" << std::endl;
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const suvel::SuvelProcessor processor (juce::File (args[0]), false);
    const auto milliseconds = juce::Time::getMillisecondCounterHiRes() - started;

    juce::Array<juce::var> playlists, favorites;

    for (const auto& playlist : *processor.getLibrary().getPlaylists().getArray())
        playlists.add (playlist["name"]);

    for (const auto& id : processor.getLibrary().getFavorites())
        favorites.add (id);

    auto* summary = new juce::DynamicObject();
    summary->setProperty ("library", processor.getLibrary().getRoot().getFullPathName());
    summary->setProperty ("milliseconds", milliseconds);
    summary->setProperty ("presets", processor.getLibrary().getPresets().size());
    summary->setProperty ("favorites", favorites);
    summary->setProperty ("playlists", playlists);
    summary->setProperty ("tunerA4", processor.getLibrary().getTunerReference());
    summary->setProperty ("status", processor.getLibrary().getStatusMessage());

    std::cout << suvel::toJsonText (juce::var (summary), true) << std::endl;
    return 0;
}
