#include "PrivateMounts.h"
#include "SharedFiles.h"
#include "engine/capture/CaptureModelFactory.h"
#include "engine/capture/CaptureReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{

juce::File capturesFolder()
{
    return suvel::test::sharedFolder().getChildFile ("captures");
}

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

/** The shared input and reference renders, read once for all cases. */
const std::vector<float>& sharedWav (const juce::String& name)
{
    static std::map<juce::String, std::vector<float>> cache;
    auto& samples = cache[name];
    if (samples.empty())
        samples = readMonoWav (capturesFolder().getChildFile ("renders").getChildFile (name));
    return samples;
}

bool sharedFilesPresent()
{
    if (capturesFolder().getChildFile ("renders").isDirectory())
        return true;

    EXPECT_FALSE (suvel::test::mustRunEveryTest()) << "no shared captures beside the clone";
    return false;
}

struct RenderCase
{
    const char* model;
    int blockSize;
};

class CaptureRender : public ::testing::TestWithParam<RenderCase>
{
};

// The capture's output, pre-warmed and cut into the case's blocks, against the reference
// renderer's output of the same input: float rounding apart, every sample the same.
TEST_P (CaptureRender, MatchesTheReferenceRender)
{
    if (! sharedFilesPresent())
        GTEST_SKIP() << "no shared captures";

    const auto [model, blockSize] = GetParam();
    suvel::CaptureDescription description;
    juce::String status;
    ASSERT_TRUE (suvel::readCaptureFile (capturesFolder().getChildFile ("models").getChildFile (juce::String (model) + ".nam"),
                                         description, status))
        << status;

    const auto& input = sharedWav ("input.wav");
    const auto& expected = sharedWav ("input__" + juce::String (model) + ".wav");
    ASSERT_EQ (input.size(), 96000u);
    ASSERT_EQ (expected.size(), input.size());

    auto capture = suvel::createCaptureModel (description);
    ASSERT_NE (capture, nullptr);
    capture->prepare (blockSize);

    std::vector<float> output (input.size());
    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        const int count = (int) std::min ((size_t) blockSize, input.size() - start);
        capture->process (input.data() + start, output.data() + start, count);
    }

    double worst = 0.0, squares = 0.0;
    size_t worstAt = 0;
    for (size_t i = 0; i < output.size(); ++i)
    {
        const double difference = std::abs ((double) output[i] - (double) expected[i]);
        squares += difference * difference;
        if (difference > worst)
            std::tie (worst, worstAt) = std::make_pair (difference, i);
    }

    EXPECT_LT (worst, 5.0e-5) << "at sample " << worstAt;
    EXPECT_LT (std::sqrt (squares / (double) output.size()), 1.0e-6);
}

std::vector<RenderCase> renderCases()
{
    std::vector<RenderCase> cases;
    for (const auto* model : { "wavenet_a1_standard", "my_model", "wavenet", "lstm" })
        for (int blockSize : { 1, 17, 64, 128, 512, 2048 })
            cases.push_back ({ model, blockSize });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Examples, CaptureRender, ::testing::ValuesIn (renderCases()),
                          [] (const ::testing::TestParamInfo<RenderCase>& info)
                          { return std::string (info.param.model) + "_block" + std::to_string (info.param.blockSize); });

} // namespace
