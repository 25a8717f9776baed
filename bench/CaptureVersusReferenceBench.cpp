// The capture player against the reference player's own timer, side by side in one run on the
// same input. Run it pinned to one core, e.g.
//   taskset -c 7 build/bench/suvel_bench --benchmark_filter=captureVersusReference
// The reference timer is started as a child process, which inherits the pinning; the two sides
// alternate, so that both see the same load on a shared machine, and the medians are reported.
// SUVEL_CAPTURE_ROUNDS sets how many alternations are made (default 3); SUVEL_CAPTURE_BASELINE=1
// plays the captures on the baseline vector unit only, as on a processor without the wide one.

#include "engine/capture/CaptureModelFactory.h"
#include "engine/capture/CaptureReader.h"
#include "engine/dsp/VectorPath.h"
#include "BuildPaths.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <tuple>

namespace
{

// Each timed pass covers at most this many seconds of the recording; the same value is passed to
// the reference timer as --seconds so both sides time equal lengths.
constexpr int secondsPerRepetition = 10;
// Timed passes per figure on both sides; ours adds one untimed warm-up pass, and the reference is
// passed this value as --reps.
constexpr int repetitions = 5;

// Looks for shared/relativePath in each folder from the bench source's parent upward, stopping
// before the filesystem root; an empty File comes back when none holds it, which the caller's
// existsAsFile check rejects.
juce::File sharedFile (const juce::String& relativePath)
{
    for (auto folder = juce::File (suvel::buildPaths::benchSource).getParentDirectory(); ! folder.isRoot(); folder = folder.getParentDirectory())
    {
        const auto file = folder.getChildFile ("shared").getChildFile (relativePath);
        if (file.exists())
            return file;
    }
    return {};
}

// Reads the left channel of a WAV into a float vector; an unreadable file gives an empty vector.
std::vector<float> readMonoWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}

/** The trainer's smaller WaveNet shapes (two arrays, Tanh, kernel 3) with seeded random weights,
    written once to the temporary folder: the examples hold none of them. */
juce::File generatedCapture (const juce::String& name)
{
    // "lite" is 12 channels wide, "feather" 8, and any other name (here "nano") 4.
    const int channels = name == "lite" ? 12 : name == "feather" ? 8 : 4;
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("suvel-bench-captures").getChildFile (name + ".nam");
    // A file already written is reused, so the seeded weights stay the same across runs; deleting
    // the folder makes them be written afresh.
    if (file.existsAsFile())
        return file;

    // First array dilations 1, 2, 4, ..., 64 (7 layers); the second gets 128, 256, 512 and then 1
    // to 512 (13 layers).
    juce::Array<juce::var> first, second;
    for (int d = 1; d <= 64; d *= 2)
        first.add (d);
    for (int d : { 128, 256, 512 })
        second.add (d);
    for (int d = 1; d <= 512; d *= 2)
        second.add (d);

    const auto makeArray = [] (int inputs, int width, int head, bool bias, const juce::Array<juce::var>& dilations)
    {
        auto* array = new juce::DynamicObject();
        array->setProperty ("input_size", inputs);
        array->setProperty ("condition_size", 1);
        array->setProperty ("channels", width);
        array->setProperty ("head_size", head);
        array->setProperty ("head_bias", bias);
        array->setProperty ("kernel_size", 3);
        array->setProperty ("dilations", dilations);
        array->setProperty ("activation", "Tanh");
        array->setProperty ("gated", false);
        return juce::var (array);
    };

    // The weight count must equal what the reader asks for, or readCapture fails and the benchmark
    // skips. Each tuple is (input size, width, head size, layers, head bias). For "nano" (4
    // channels, head 2): first array 4 + 7 x 76 + 8 = 544, second 8 + 13 x 22 + 2 + 1 = 297, total
    // 1 + 544 + 297 = 842.
    const int head = channels / 2;
    int count = 1;
    for (const auto& [inputs, width, heads, layers, bias] : { std::make_tuple (1, channels, head, first.size(), false),
                                                             std::make_tuple (channels, head, 1, second.size(), true) })
        count += width * inputs + layers * (3 * width * width + 3 * width + width * width) + heads * width + (bias ? heads : 0);

    // Seeded so the written weights are reproducible; each lies in [-0.15, 0.15).
    juce::Random random (11);
    juce::Array<juce::var> weights;
    for (int i = 0; i < count; ++i)
        weights.add (0.3 * (random.nextDouble() - 0.5));

    auto* config = new juce::DynamicObject();
    // The first array takes the mono input at full width and feeds a head of half the channels;
    // the second takes those channels in at the head width and ends in a single head output.
    config->setProperty ("layers", juce::Array<juce::var> { makeArray (1, channels, head, false, first), makeArray (channels, head, 1, true, second) });
    config->setProperty ("head", {});
    config->setProperty ("head_scale", 0.02);
    auto* root = new juce::DynamicObject();
    root->setProperty ("version", "0.5.4");
    root->setProperty ("architecture", "WaveNet");
    root->setProperty ("config", juce::var (config));
    root->setProperty ("weights", weights);
    root->setProperty ("sample_rate", 48000);

    file.getParentDirectory().createDirectory();
    file.replaceWithText (juce::JSON::toString (juce::var (root), true));
    return file;
}

/** The trainer's standard (1 x 24) and lite (2 x 8) LSTM shapes with seeded random weights. */
juce::File generatedLstm (const juce::String& name)
{
    // "lstm_standard" is one layer of 24; any other name gets two layers of 8.
    const int hidden = name == "lstm_standard" ? 24 : 8, layers = name == "lstm_standard" ? 1 : 2;
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("suvel-bench-captures").getChildFile (name + ".nam");
    if (file.existsAsFile())
        return file;

    // Per layer 4 x hidden x (layer input + hidden) + 6 x hidden, with the first layer's input
    // being 1 and later ones hidden, plus hidden + 1. Standard: 25 + 2400 + 144 = 2569; lite: 9 +
    // 336 + 560 = 905.
    int count = hidden + 1;
    for (int l = 0; l < layers; ++l)
        count += 4 * hidden * ((l == 0 ? 1 : hidden) + hidden) + 6 * hidden;

    juce::Random random (13);
    juce::Array<juce::var> weights;
    // Weights in [-0.3, 0.3), from seed 13.
    for (int i = 0; i < count; ++i)
        weights.add (0.6 * (random.nextDouble() - 0.5));

    auto* config = new juce::DynamicObject();
    config->setProperty ("input_size", 1);
    config->setProperty ("hidden_size", hidden);
    config->setProperty ("num_layers", layers);
    auto* root = new juce::DynamicObject();
    root->setProperty ("version", "0.5.4");
    root->setProperty ("architecture", "LSTM");
    root->setProperty ("config", juce::var (config));
    root->setProperty ("weights", weights);
    root->setProperty ("sample_rate", 48000);

    file.getParentDirectory().createDirectory();
    file.replaceWithText (juce::JSON::toString (juce::var (root), true));
    return file;
}

// Sorts its own copy; an even count averages the two middle values, e.g. {1, 3, 4, 10} gives 3.5.
double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

// Processor time of this process from std::clock, matching the "ms of processor time" the figures
// are given in.
double processSeconds() { return (double) std::clock() / CLOCKS_PER_SEC; }

/** ms of processor time per second of audio: one warm-up pass, then the median of the timed ones. */
double ourFigure (suvel::CaptureModel& capture, const std::vector<float>& input, int blockSize)
{
    // One block of output is enough: every block overwrites it, since only the time is kept.
    std::vector<float> output ((size_t) blockSize);
    // At most secondsPerRepetition seconds of the recording are played, counted at 48 kHz; a
    // shorter recording is played whole.
    const size_t length = std::min (input.size(), (size_t) (48000 * secondsPerRepetition));
    std::vector<double> figures;

    // Pass 0 warms caches and model state and is dropped; passes 1 to repetitions give five
    // figures, whose median is the third smallest.
    for (int pass = 0; pass <= repetitions; ++pass)
    {
        const double start = processSeconds();
        for (size_t at = 0; at < length; at += (size_t) blockSize)
            capture.process (input.data() + at, output.data(), (int) std::min ((size_t) blockSize, length - at));
        benchmark::DoNotOptimize (output.data());
        const double elapsed = processSeconds() - start;
        if (pass > 0)
            figures.push_back (1000.0 * elapsed / ((double) length / 48000.0));
    }
    return median (figures);
}

/** The reference timer's median figure for the same model, input and block size; negative when it
    cannot be run or its output is not understood. */
double referenceFigure (const juce::File& tool, const juce::File& model, const juce::File& input, int blockSize)
{
    juce::ChildProcess child;
    const juce::StringArray command { tool.getFullPathName(), "bench", model.getFullPathName(), input.getFullPathName(),
                                      "--bs", juce::String (blockSize), "--reps", juce::String (repetitions),
                                      "--seconds", juce::String (secondsPerRepetition) };
    // A tool that cannot be started, that runs past 120 s, or that exits non-zero gives -1.
    if (! child.start (command, juce::ChildProcess::wantStdOut))
        return -1.0;

    const auto text = child.readAllProcessOutput();
    if (! child.waitForProcessToFinish (120000) || child.getExitCode() != 0)
        return -1.0;

    // The figure is the text after the last "median_cpu=" marker; an empty rest gives -1, and text
    // that is not a number reads as 0, which the caller's <= 0 check also rejects.
    const auto figure = text.fromLastOccurrenceOf ("median_cpu=", false, false).trim();
    return figure.isEmpty() ? -1.0 : figure.getDoubleValue();
}

void captureVersusReference (benchmark::State& state, const char* name)
{
    const int blockSize = (int) state.range (0);
    const juce::String modelName (name);
    // The three small WaveNets and names starting "lstm_" are generated; every other name,
    // including plain "lstm", must exist as shared/captures/models/<name>.nam.
    const auto model = modelName == "lite" || modelName == "feather" || modelName == "nano" ? generatedCapture (modelName)
                       : modelName.startsWith ("lstm_")                                        ? generatedLstm (modelName)
                                                                                                : sharedFile ("captures/models/" + modelName + ".nam");
    const auto tool = sharedFile ("captures/reference/nam-reference");
    const auto inputFile = sharedFile ("audio/guitar-di.wav");
    if (! model.existsAsFile() || ! tool.existsAsFile() || ! inputFile.existsAsFile())
    {
        state.SkipWithError ("the shared captures, the reference timer or the guitar recording is missing");
        return;
    }

    suvel::CaptureDescription description;
    juce::String status;
    if (! suvel::readCapture (model, description, status))
    {
        state.SkipWithError (status.toRawUTF8());
        return;
    }

    const char* baselineText = std::getenv ("SUVEL_CAPTURE_BASELINE");
    // An unset SUVEL_CAPTURE_BASELINE, or one reading as 0, keeps wide vectors; any other number
    // limits the model to the baseline unit. The switch is put back to true once the model is
    // built.
    suvel::allowWideVectors (baselineText == nullptr || std::atoi (baselineText) == 0);
    auto capture = suvel::createCaptureModel (description);
    suvel::allowWideVectors (true);
    capture->prepare (blockSize);
    const auto input = readMonoWav (inputFile);

    const char* roundsText = std::getenv ("SUVEL_CAPTURE_ROUNDS");
    // Unset gives 3 rounds; text reading as 0 or below is raised to 1.
    const int rounds = std::max (1, roundsText != nullptr ? std::atoi (roundsText) : 3);
    std::vector<double> ours, reference, ratios;

    for (auto _ : state)
    {
        // Each round runs the reference timer first and then ours, so a change in machine load
        // falls on both sides of adjacent figures.
        for (int round = 0; round < rounds; ++round)
        {
            const double theirs = referenceFigure (tool, model, inputFile, blockSize);
            if (theirs <= 0.0)
            {
                // One failed reference run skips the whole benchmark, discarding any rounds
                // already made.
                state.SkipWithError ("the reference timer gave no figure");
                return;
            }
            const double mine = ourFigure (*capture, input, blockSize);
            ours.push_back (mine);
            reference.push_back (theirs);
            // A ratio below 1 means ours used less processor time: 12 ms/s against 16 ms/s gives
            // 0.75.
            ratios.push_back (mine / theirs);
        }
    }

    // The ratio reported is the median of per-round ratios, which can differ from the ratio of the
    // two medians.
    const double ourMedian = median (ours), referenceMedian = median (reference), ratio = median (ratios);
    state.counters["ours_ms_per_s"] = ourMedian;
    state.counters["reference_ms_per_s"] = referenceMedian;
    state.counters["ratio"] = ratio;
    std::printf ("%s block %d: ours %.1f ms/s, reference %.1f ms/s, ratio %.2f (median of %d rounds; ratios",
                 name, blockSize, ourMedian, referenceMedian, ratio, rounds);
    for (auto r : ratios)
        std::printf (" %.2f", r);
    std::printf (")\n");
}

// One iteration, since each already holds every round and each round starts the reference tool;
// block sizes 64 and 128 are its range(0).
BENCHMARK_CAPTURE (captureVersusReference, wavenetA1Standard, "wavenet_a1_standard")->Arg (64)->Arg (128)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (captureVersusReference, wavenetTiny, "wavenet")->Arg (64)->Arg (128)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (captureVersusReference, a2, "A2")->Arg (64)->Arg (128)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (captureVersusReference, wavenetLite, "lite")->Arg (64)->Arg (128)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (captureVersusReference, wavenetFeather, "feather")->Arg (64)->Arg (128)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (captureVersusReference, wavenetNano, "nano")->Arg (64)->Arg (128)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (captureVersusReference, wavenetConditionModel, "wavenet_condition_dsp")->Arg (64)->Arg (128)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (captureVersusReference, wavenetAllOptions, "wavenet_a2_max")->Arg (64)->Arg (128)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (captureVersusReference, slimmableWavenet, "slimmable_wavenet")->Arg (64)->Arg (128)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (captureVersusReference, slimmableContainer, "slimmable_container")->Arg (64)->Arg (128)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (captureVersusReference, lstm, "lstm")->Arg (64)->Arg (128)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (captureVersusReference, lstmStandard, "lstm_standard")->Arg (64)->Arg (128)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (captureVersusReference, lstmLite, "lstm_lite")->Arg (64)->Arg (128)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (captureVersusReference, linear, "linear")->Arg (64)->Arg (128)->Iterations (1)->Unit (benchmark::kMillisecond);
// These shapes are run at block size 64 only.
BENCHMARK_CAPTURE (captureVersusReference, convNet, "convnet")->Arg (64)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (captureVersusReference, sequenceWavenetLinear, "sequential_wavenet_linear")->Arg (64)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (captureVersusReference, sequenceLstmLinear, "sequential_lstm_linear")->Arg (64)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (captureVersusReference, sequenceNested, "sequential_nested")->Arg (64)->Iterations (1)->Unit (benchmark::kMillisecond);

} // namespace
