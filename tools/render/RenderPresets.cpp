// Renders every factory preset through the whole processor on one input file, one WAV per preset,
// so that two builds can be compared sample by sample (tools/compare_renders.py).
//
//   suvel_render_presets [--baseline-vectors] <input.wav> <output folder> [oversampling factor 1|2|4|8]
//
// --baseline-vectors keeps every vector path (amplifier, captures, convolver) to the baseline (SSE2)
// code on a processor with AVX2.
// Each preset gets a fresh processor on a private, empty library folder with no update checks, at the
// file's rate in host blocks of 128 samples; a mono file feeds both sides. The output is 32-bit float
// stereo, the input's length plus one second of tail, named by the preset's position and name.

#include "core/offline/AudioFileReading.h"
#include "core/offline/AudioFileWriting.h"
#include "core/offline/OfflineRender.h"
#include "core/parameters/ParameterRegistry.h"
#include "engine/dsp/VectorPath.h"
#include "plugin/SuvelProcessor.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <memory>

namespace
{

int fail (const juce::String& message)
{
    std::cerr << message << std::endl;
    return 1;
}

juce::String fileNameFor (int index, const juce::var& preset)
{
    const auto name = juce::File::createLegalFileName (preset["name"].toString()).replaceCharacter (' ', '-');
    return juce::String (index).paddedLeft ('0', 2) + "-" + name + ".wav";
}

/** A fresh processor on a private, empty library folder without update checks; deletes the folder. */
struct ScratchProcessor
{
    ScratchProcessor()
    {
        library.createDirectory();
        processor = std::make_unique<suvel::SuvelProcessor> (library, false);
    }

    ~ScratchProcessor()
    {
        processor.reset();
        library.deleteRecursively();
    }

    juce::File library = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getNonexistentChildFile ("suvel-render-", "", false);
    std::unique_ptr<suvel::SuvelProcessor> processor;
};

/** Preset `index` through a fresh processor; the result has the input's length plus one second,
    as the processor plays it (its latency left in, so renders of two builds compare as they are). */
bool renderPreset (int index, const juce::AudioBuffer<float>& input, double rate, int oversamplingIndex,
                   juce::AudioBuffer<float>& output)
{
    ScratchProcessor scratch;
    auto& processor = *scratch.processor;

    if (! processor.getSound().applyPreset (index))
        return false;

    if (oversamplingIndex >= 0)
        processor.getSound().setParameterValue (suvel::ParameterIndex::engineOversampling, (float) oversamplingIndex);

    suvel::OfflineRenderSettings settings;
    settings.fixedTailSeconds = 1.0;
    settings.alignLatency = false;
    output = suvel::renderOffline (processor, input, rate, settings);
    return true;
}

} // namespace

int main (int argc, char** argv)
{
    if (argc > 1 && juce::String (argv[1]) == "--baseline-vectors")
    {
        suvel::allowWideVectors (false);
        --argc;
        ++argv;
    }

    if (argc < 3 || argc > 4)
        return fail ("usage: suvel_render_presets [--baseline-vectors] <input.wav> <output folder> [oversampling factor 1|2|4|8]");

    int oversamplingIndex = -1; // the processor's default
    if (argc == 4)
    {
        const auto factor = juce::String (argv[3]).getIntValue();
        oversamplingIndex = factor == 1 ? 0 : factor == 2 ? 1 : factor == 4 ? 2 : factor == 8 ? 3 : -2;
        if (oversamplingIndex < -1)
            return fail ("the oversampling factor must be 1, 2, 4 or 8");
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto inputFile = cwd.getChildFile (argv[1]);
    suvel::InputAudio input;
    juce::String error;

    if (! suvel::readAudioFile (inputFile, input, error))
        return fail (inputFile.getFullPathName() + ": " + error);

    const auto folder = cwd.getChildFile (argv[2]);
    if (! folder.createDirectory())
        return fail ("cannot create " + folder.getFullPathName());

    // With an empty library folder the preset list holds the factory presets only.
    const juce::var presets = ScratchProcessor().processor->getLibrary().getPresets();
    const int count = presets.size();

    for (int index = 0; index < count; ++index)
    {
        juce::AudioBuffer<float> output;

        if (! renderPreset (index, input.audio, input.sampleRate, oversamplingIndex, output))
            return fail ("preset " + juce::String (index) + " did not apply");

        const auto file = folder.getChildFile (fileNameFor (index, presets[index]));
        if (! suvel::writeAudioFile (file, output, input.sampleRate, { suvel::AudioFileType::wav, 32 }, error))
            return fail ("cannot write " + file.getFullPathName() + ": " + error);
    }

    std::cout << count << " presets rendered into " << folder.getFullPathName() << std::endl;
    return count > 0 ? 0 : 1;
}
