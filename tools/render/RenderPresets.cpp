// Renders every factory preset through the whole processor on one input file, one WAV per preset,
// so that two builds can be compared sample by sample (tools/compare_renders.py).
//
//   suvel_render_presets <input.wav> <output folder> [oversampling factor 1|2|4|8]
//
// Each preset gets a fresh processor on a private, empty library folder with no update checks, at the
// file's rate in host blocks of 128 samples; a mono file feeds both sides. The output is 32-bit float
// stereo, the input's length plus one second of tail, named by the preset's position and name.

#include "core/parameters/ParameterRegistry.h"
#include "core/processor/SuvelProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>
#include <memory>

namespace
{

constexpr int blockSize = 128;

int fail (const juce::String& message)
{
    std::cerr << message << std::endl;
    return 1;
}

/** The whole input, as a stereo buffer (a mono file on both sides). */
bool readInput (const juce::File& file, juce::AudioBuffer<float>& audio, double& rate, juce::String& error)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > (1 << 28))
    {
        error = "cannot read audio from " + file.getFullPathName();
        return false;
    }

    const int length = (int) reader->lengthInSamples;
    audio.setSize (2, length);
    reader->read (&audio, 0, length, 0, true, true);

    if (reader->numChannels == 1)
        audio.copyFrom (1, 0, audio, 0, 0, length);

    rate = reader->sampleRate;
    return true;
}

juce::String fileNameFor (int index, const juce::var& preset)
{
    const auto name = juce::File::createLegalFileName (preset["name"].toString()).replaceCharacter (' ', '-');
    return juce::String (index).paddedLeft ('0', 2) + "-" + name + ".wav";
}

bool writeOutput (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());

    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 32, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

/** A fresh processor on a private, empty library folder without update checks; deletes the folder. */
struct ScratchProcessor
{
    ScratchProcessor()
    {
        library.createDirectory();
        processor = std::make_unique<SuvelProcessor> (library, false);
    }

    ~ScratchProcessor()
    {
        processor.reset();
        library.deleteRecursively();
    }

    juce::File library = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getNonexistentChildFile ("suvel-render-", "", false);
    std::unique_ptr<SuvelProcessor> processor;
};

/** Preset `index` through a fresh processor; the result has the input's length plus one second. */
bool renderPreset (int index, const juce::AudioBuffer<float>& input, double rate, int oversamplingIndex,
                   juce::AudioBuffer<float>& output)
{
    ScratchProcessor scratch;
    auto& processor = *scratch.processor;

    if (! processor.applyPreset (index))
        return false;

    if (oversamplingIndex >= 0)
        processor.setParameterValue (suvel::ParameterIndex::engineOversampling, (float) oversamplingIndex);

    // Prepared after the preset: the engines start at its values, without a crossfade.
    processor.prepareToPlay (rate, blockSize);

    const int length = input.getNumSamples() + (int) rate;
    output.setSize (2, length);
    output.clear();
    output.copyFrom (0, 0, input, 0, 0, input.getNumSamples());
    output.copyFrom (1, 0, input, 1, 0, input.getNumSamples());

    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += blockSize)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, juce::jmin (blockSize, length - start));
        processor.processBlock (block, midi);
    }

    processor.releaseResources();
    return true;
}

} // namespace

int main (int argc, char** argv)
{
    if (argc < 3 || argc > 4)
        return fail ("usage: suvel_render_presets <input.wav> <output folder> [oversampling factor 1|2|4|8]");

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
    juce::AudioBuffer<float> input;
    double rate = 0.0;
    juce::String error;

    if (! readInput (cwd.getChildFile (argv[1]), input, rate, error))
        return fail (error);

    const auto folder = cwd.getChildFile (argv[2]);
    if (! folder.createDirectory())
        return fail ("cannot create " + folder.getFullPathName());

    // With an empty library folder the preset list holds the factory presets only.
    const juce::var presets = ScratchProcessor().processor->getLibrary().getPresets();
    const int count = presets.size();

    for (int index = 0; index < count; ++index)
    {
        juce::AudioBuffer<float> output;

        if (! renderPreset (index, input, rate, oversamplingIndex, output))
            return fail ("preset " + juce::String (index) + " did not apply");

        const auto file = folder.getChildFile (fileNameFor (index, presets[index]));
        if (! writeOutput (file, output, rate))
            return fail ("cannot write " + file.getFullPathName());
    }

    std::cout << count << " presets rendered into " << folder.getFullPathName() << std::endl;
    return count > 0 ? 0 : 1;
}
