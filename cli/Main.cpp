// suvel-render: runs audio files through the Orlavi Suvel processor from the command line.

#include "base/memory/HugePages.h"
#include "base/text/CommandLineArguments.h"
#include "cli/ProgressDisplay.h"
#include "cli/RenderJobs.h"
#include "cli/RenderOptions.h"
#include "cli/SoundChoice.h"
#include "core/ProgramVersion.h"
#include "core/library/LibraryFiles.h"
#include "core/presets/FactoryPresets.h"
#include "plugin/SuvelProcessor.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
constexpr int someFailed = 1;
constexpr int cannotStart = 2;

int refuse (const juce::String& message)
{
    std::cerr << "suvel-render: " << message << std::endl;
    return cannotStart;
}

/** The plug-in's own processor on a library it only reads, with no update checks, and the factory
    presets as read once for all of them (every library only reads them). */
suvel::cli::RenderProcessor makeReadOnlyProcessor (const juce::File& library, const juce::var& factoryPresets)
{
    auto processor = std::make_unique<suvel::SuvelProcessor> (library, false, factoryPresets);
    processor->getLibrary().setStoresImports (false);
    // A render plays one sound from start to end: the engine for crossfades to another waits.
    processor->getAudioPath().setStandbyPreparedOnDemand (true);
    processor->getAudioPath().setTunerThreadStarted (false);

    suvel::cli::RenderProcessor made;
    made.sound = &processor->getSound();
    made.library = &processor->getLibrary();
    made.processor = std::move (processor);
    return made;
}

int run (const suvel::cli::RenderOptions& options)
{
    // A render fills tens of megabytes (presets, engines, the audio) once: in huge pages that takes
    // a few dozen page faults instead of thousands, which are dear in virtual machines.
    suvel::backHeapWithHugePages (std::size_t { 128 } << 20);

    const juce::ScopedJuceInitialiser_GUI framework;
    using namespace suvel::cli;

    juce::File library;
    if (options.library.isNotEmpty())
    {
        library = juce::File::getCurrentWorkingDirectory().getChildFile (options.library);
        if (! library.isDirectory())
            return refuse ("no library folder at " + library.getFullPathName());
    }

    // The choice is checked against the library alone: a processor costs more to make than the
    // check, and each render makes its own.
    const auto factoryPresets = suvel::loadFactoryPresets()["presets"];
    suvel::Library probe (suvel::getLibraryRoot (library), factoryPresets);
    probe.setStoresImports (false);

    if (options.listPresets)
    {
        std::cout << presetListing (probe) << std::flush;
        return 0;
    }

    if (options.inputs.isEmpty())
        return refuse ("no input files (see --help)");

    juce::String error;
    SoundChoice sound;

    if (! sound.resolve (options, probe, error))
        return refuse (error);

    if (options.format || options.bits != 0)
        if (const auto problem = suvel::outputFormatProblem ({ options.format.value_or (suvel::AudioFileType::wav),
                                                               options.bits != 0 ? options.bits : 24 });
            problem.isNotEmpty())
            return refuse (problem);

    juce::Array<RenderJob> jobs;
    if (! planRenderJobs (options, jobs, error))
        return refuse (error);

    juce::StringArray names;
    for (const auto& job : jobs)
        names.add (job.input.getFileName());

    int failed = 0;
    {
        ProgressDisplay display (! options.quiet && ProgressDisplay::errorStreamIsTerminal(), names);
        failed = renderAll (jobs, options, sound,
                            [&factoryPresets] (const juce::File& folder) { return makeReadOnlyProcessor (folder, factoryPresets); },
                            display);
    }

    if (failed > 0 && jobs.size() > 1)
        std::cerr << "suvel-render: " << failed << " of " << jobs.size() << " inputs failed" << std::endl;

    return failed > 0 ? someFailed : 0;
}
} // namespace

int main (int argc, char** argv)
{
    suvel::cli::RenderOptions options;
    juce::String error;

    if (! suvel::cli::parseRenderOptions (suvel::commandLineArguments (argc, argv), options, error))
        return refuse (error + " (see --help)");

    if (options.help)
    {
        std::cout << suvel::cli::usageText() << std::flush;
        return 0;
    }

    if (options.version)
    {
        std::cout << "suvel-render " << suvel::programVersion << std::endl;
        return 0;
    }

    return run (options);
}
