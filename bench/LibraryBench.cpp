// What one save or import costs on the message thread as the library grows: every addition builds a
// new preset list, so that no reader's snapshot ever changes.

#include "core/library/Library.h"
#include "core/parameters/ParameterRegistry.h"
#include "base/text/JsonText.h"
#include "tests/support/PresetRecords.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

// 84 factory presets, and the same with the 1024 user presets that a start may load.
void presetListCopy (benchmark::State& state)
{
    const auto list = suvel::test::makePresetList ((int) state.range (0));

    for (auto _ : state)
        benchmark::DoNotOptimize (suvel::copyThroughJsonText (list));
}
BENCHMARK (presetListCopy)->Arg (84)->Arg (1108)->Unit (benchmark::kMillisecond);

void importPreset (benchmark::State& state)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("suvel-bench-library-", "", false);
    const auto chosen = folder.getChildFile ("chosen.json");
    folder.createDirectory();
    chosen.replaceWithText (juce::JSON::toString (suvel::test::makePresetRecord ("QS2-XX-01", "Imported")));

    const auto root = folder.getChildFile ("library");
    const auto list = suvel::test::makePresetList ((int) state.range (0));
    std::unique_ptr<suvel::Library> library;

    for (auto _ : state)
    {
        state.PauseTiming();
        library.reset();
        root.getChildFile ("Presets").deleteRecursively();
        library = std::make_unique<suvel::Library> (root, list);
        state.ResumeTiming();

        if (! library->importPresetFile (chosen, true))
            state.SkipWithError ("import failed");
    }

    library.reset();
    folder.deleteRecursively();
}
BENCHMARK (importPreset)->Arg (84)->Arg (1108)->Unit (benchmark::kMillisecond);

// The editor's "Save": the current preset with the live values, written to the chosen file and to the library.
void savePreset (benchmark::State& state)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("suvel-bench-library-", "", false);
    const auto chosen = folder.getChildFile ("Lead #2, Bright.suvel.json");
    folder.createDirectory();

    const auto root = folder.getChildFile ("library");
    const auto list = suvel::test::makePresetList ((int) state.range (0));
    const auto sound = suvel::defaultParameterValues();
    std::unique_ptr<suvel::Library> library;

    for (auto _ : state)
    {
        state.PauseTiming();
        library.reset();
        root.getChildFile ("Presets").deleteRecursively();
        library = std::make_unique<suvel::Library> (root, list);
        library->setCurrentPreset ({ 0 });
        state.ResumeTiming();

        if (! library->savePresetFile (chosen, sound, 0))
            state.SkipWithError ("save failed");
    }

    library.reset();
    folder.deleteRecursively();
}
BENCHMARK (savePreset)->Arg (84)->Arg (1108)->Unit (benchmark::kMillisecond);

} // namespace
