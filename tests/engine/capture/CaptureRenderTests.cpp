#include "CaptureFiles.h"
#include "PrivateMounts.h"
#include "ScopedWideVectors.h"
#include "SharedFiles.h"
#include "engine/capture/CaptureModelFactory.h"
#include "engine/capture/CaptureReader.h"
#include "engine/capture/VectorKernels.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{

/** A shared input or reference render (a path below the shared folder), read once for all cases. */
const std::vector<float>& sharedWav (const juce::String& path)
{
    static std::map<juce::String, std::vector<float>> cache;
    auto& samples = cache[path];
    if (samples.empty())
        samples = suvel::test::readFirstChannel (suvel::test::sharedFolder().getChildFile (path));
    return samples;
}

bool sharedFilesPresent()
{
    if (suvel::test::sharedCaptures().getChildFile ("renders").isDirectory())
        return true;

    EXPECT_FALSE (suvel::test::mustRunEveryTest()) << "no shared captures beside the clone";
    return false;
}

struct RenderCase
{
    const char* input; // "input": the renders' own test signal (96,000 samples); "guitar-di": the guitar recording
    const char* model;
    int blockSize;
    bool wideVectors; // false: the baseline vector unit, as on a processor without the wide one
};

/** The example file a render comes from, and the size it was rendered at ("_slim0": the smallest;
    "_trainer": rendered as the trainer computes it, with the FiLM after every layer 1x1). */
std::pair<juce::String, double> exampleOf (const juce::String& render)
{
    if (render.endsWith ("_slim0"))
        return { render.dropLastCharacters (6), 0.0 };
    if (render.endsWith ("_trainer"))
        return { render.dropLastCharacters (8), 1.0 };
    return { render, 1.0 };
}

/** Builds the capture's model for one vector unit; the next models use either again. */
std::unique_ptr<suvel::CaptureModel> createModel (const suvel::CaptureDescription& description, bool wideVectors, double size = 1.0)
{
    const suvel::test::ScopedWideVectors unit (wideVectors);
    return suvel::createCaptureModel (description, size);
}

std::vector<float> renderThroughCapture (suvel::CaptureModel& capture, const std::vector<float>& input, int blockSize)
{
    capture.prepare (blockSize);
    std::vector<float> output (input.size());
    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        const int count = (int) std::min ((size_t) blockSize, input.size() - start);
        capture.process (input.data() + start, output.data() + start, count);
    }
    return output;
}

bool captureRenderReadExample (const juce::String& model, suvel::CaptureDescription& description)
{
    juce::String status;
    const bool read = suvel::readCapture (suvel::test::sharedCaptures().getChildFile ("models").getChildFile (model + ".nam"),
                                              description, status);
    EXPECT_TRUE (read) << status;
    return read;
}

class CaptureRender : public ::testing::TestWithParam<RenderCase>
{
};

// The capture's output, pre-warmed and cut into the case's blocks, against the reference
// renderer's output of the same input: float rounding apart, every sample the same.
TEST_P (CaptureRender, MatchesTheReferenceRender)
{
    if (! sharedFilesPresent())
        GTEST_SKIP() << "no shared captures";

    const auto [inputName, model, blockSize, wideVectors] = GetParam();
    if (wideVectors && ! suvel::wideVectorsAvailable())
        GTEST_SKIP() << "this processor has no wide vector unit";

    suvel::CaptureDescription description;
    const auto [file, size] = exampleOf (model);
    ASSERT_TRUE (captureRenderReadExample (file, description));

    const juce::String name (inputName);
    const auto& input = sharedWav (name == "input" ? "captures/renders/input.wav" : "audio/" + name + ".wav");
    const auto& expected = sharedWav ("captures/renders/" + name + "__" + juce::String (model) + ".wav");
    ASSERT_GT (input.size(), 96000u - 1);
    ASSERT_EQ (expected.size(), input.size());

    auto capture = createModel (description, wideVectors, size);
    ASSERT_NE (capture, nullptr);
    const auto output = renderThroughCapture (*capture, input, blockSize);

    double worst = 0.0, squares = 0.0, level = 0.0;
    size_t worstAt = 0;
    for (size_t i = 0; i < output.size(); ++i)
    {
        const double difference = std::abs ((double) output[i] - (double) expected[i]);
        squares += difference * difference;
        level += (double) expected[i] * (double) expected[i];
        if (difference > worst)
            std::tie (worst, worstAt) = std::make_pair (difference, i);
    }

    RecordProperty ("worst_difference", juce::String (worst, 10).toStdString());
    RecordProperty ("rms_difference", juce::String (std::sqrt (squares / (double) output.size()), 12).toStdString());
    EXPECT_LT (worst, 5.0e-5) << "at sample " << worstAt;
    // Float rounding grows with the signal: a capture that plays far above full scale (a test
    // file with random weights) is held to the same part of its own level.
    const double scale = std::max (1.0, std::sqrt (level / (double) output.size()));
    EXPECT_LT (std::sqrt (squares / (double) output.size()), 1.0e-6 * scale);
}

std::vector<RenderCase> renderCases()
{
    std::vector<RenderCase> cases;
    for (const auto* model : { "wavenet_a1_standard", "my_model", "wavenet", "lstm", "A2", "A2_slim0", "slimmable_container",
                               "wavenet_condition_dsp", "wavenet_a2_max_trainer", "slimmable_wavenet", "linear", "convnet",
                               "sequential_wavenet_linear", "sequential_lstm_linear", "sequential_nested" })
        for (int blockSize : { 1, 17, 64, 128, 512, 2048 })
            for (bool wide : { true, false })
                cases.push_back ({ "input", model, blockSize, wide });

    // Minutes of playing through the high-gain capture gather every rounding there is.
    for (const auto* model : { "wavenet_a1_standard", "wavenet", "lstm", "A2", "A2_slim0", "slimmable_container",
                               "wavenet_condition_dsp", "wavenet_a2_max_trainer", "slimmable_wavenet", "linear", "convnet",
                               "sequential_wavenet_linear", "sequential_lstm_linear", "sequential_nested" })
        for (bool wide : { true, false })
            cases.push_back ({ "guitar-di", model, 64, wide });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Examples, CaptureRender, ::testing::ValuesIn (renderCases()),
                          [] (const ::testing::TestParamInfo<RenderCase>& info)
                          {
                              return std::string (info.param.input == std::string ("input") ? "" : "guitar_") + info.param.model + "_block" + std::to_string (info.param.blockSize)
                                     + (info.param.wideVectors ? "_wide" : "_baseline");
                          });

// The stream's cut into blocks changes nothing, not even the last bit: every frame's sums are
// made in the same order whether it is computed alone or with its neighbours.
TEST (CaptureBlocks, OutputDoesNotDependOnTheBlockSize)
{
    if (! sharedFilesPresent())
        GTEST_SKIP() << "no shared captures";

    const auto& whole = sharedWav ("captures/renders/input.wav");
    const std::vector<float> input (whole.begin() + 4800, whole.begin() + 4800 + 9000); // past the leading silence
    for (const auto* model : { "wavenet_a1_standard", "wavenet", "lstm", "A2", "wavenet_a2_max", "wavenet_condition_dsp", "linear",
                               "convnet", "sequential_lstm_linear", "sequential_nested" })
    {
        suvel::CaptureDescription description;
        ASSERT_TRUE (captureRenderReadExample (model, description));
        for (bool wide : { true, false })
        {
            auto capture = createModel (description, wide);
            const auto reference = renderThroughCapture (*capture, input, 64);
            for (int blockSize : { 1, 7, 100, 4096 })
                EXPECT_EQ (renderThroughCapture (*capture, input, blockSize), reference) << model << " in blocks of " << blockSize << (wide ? ", wide" : "");
        }
    }
}

} // namespace
