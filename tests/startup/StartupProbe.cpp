// Starts a processor on the library folder named by the argument and prints what it loaded as
// one line of JSON. Tests run it as a child process, so that a start-up that hangs or runs away
// is stopped by their watchdog instead of taking the test program with it.

#include "core/text/JsonText.h"
#include "core/processor/SuvelProcessor.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: suvel_startup_probe <library folder>" << std::endl;
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const SuvelProcessor processor (juce::File (juce::CharPointer_UTF8 (argv[1])), false);
    const auto milliseconds = juce::Time::getMillisecondCounterHiRes() - started;

    juce::Array<juce::var> playlists, favorites;

    for (const auto& playlist : *processor.playlists.getArray())
        playlists.add (playlist["name"]);

    for (const auto& id : processor.favorites)
        favorites.add (id);

    auto* summary = new juce::DynamicObject();
    summary->setProperty ("milliseconds", milliseconds);
    summary->setProperty ("presets", processor.presetList.size());
    summary->setProperty ("favorites", favorites);
    summary->setProperty ("playlists", playlists);
    summary->setProperty ("tunerA4", processor.tunerReference.load());
    summary->setProperty ("status", processor.getStatusMessage());

    std::cout << suvel::toJsonText (juce::var (summary), true) << std::endl;
    return 0;
}
