#include "GuitarSignal.h"
#include "engine/capture/CaptureModelFactory.h"
#include "engine/capture/CaptureReader.h"
#include "engine/dsp/VectorPath.h"
#include "BuildPaths.h"

#include <benchmark/benchmark.h>

namespace
{

/** An example capture from the shared folder beside the clone. */
juce::File exampleCapture (const char* name)
{
    for (auto folder = juce::File (suvel::buildPaths::benchSource).getParentDirectory(); ! folder.isRoot(); folder = folder.getParentDirectory())
    {
        const auto file = folder.getChildFile ("shared/captures/models").getChildFile (juce::String (name) + ".nam");
        if (file.existsAsFile())
            return file;
    }
    return {};
}

/** One iteration plays one second of 48 kHz guitar through the capture in blocks of the
    argument's size, so the time per iteration is the capture's cost per second of audio. */
void captureSecond (benchmark::State& state, const char* name, bool wideVectors = true)
{
    const int blockSize = (int) state.range (0);
    suvel::CaptureDescription description;
    juce::String status;
    if (! suvel::readCapture (exampleCapture (name), description, status))
    {
        state.SkipWithError (status.toRawUTF8());
        return;
    }

    suvel::allowWideVectors (wideVectors);
    auto capture = suvel::createCaptureModel (description);
    suvel::allowWideVectors (true);
    capture->prepare (blockSize);
    const auto input = suvel::bench::makeGuitarSignal (48000.0, 1.0);
    std::vector<float> output (input.size());

    for (auto _ : state)
    {
        for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
            capture->process (input.data() + start, output.data() + start,
                              (int) std::min ((size_t) blockSize, input.size() - start));

        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * (int64_t) input.size());
}

BENCHMARK_CAPTURE (captureSecond, wavenetA1Standard, "wavenet_a1_standard")->Arg (64)->Arg (128)->Unit (benchmark::kMillisecond);
// The baseline vector unit (SSE2), as on a processor without AVX2 and FMA.
BENCHMARK_CAPTURE (captureSecond, wavenetA1StandardBaseline, "wavenet_a1_standard", false)->Arg (64)->Arg (128)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (captureSecond, wavenetTiny, "wavenet")->Arg (64)->Arg (128)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (captureSecond, lstm, "lstm")->Arg (64)->Arg (128)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (captureSecond, a2, "A2")->Arg (64)->Arg (128)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (captureSecond, wavenetAllOptions, "wavenet_a2_max")->Arg (64)->Arg (128)->Unit (benchmark::kMillisecond);

} // namespace
