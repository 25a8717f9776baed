#include "engine/capture/CaptureModelFactory.h"
#include "engine/capture/CaptureReader.h"
#include "engine/stages/CapturePlayer.h"

#include <gtest/gtest.h>

namespace
{

/** A container of two sizes whose levels differ (each size a one-tap Linear with its own
    metadata), with the container's own metadata as given. */
suvel::CaptureDescription containerOfTwoLevels (const juce::String& ownMetadata)
{
    const auto size = [] (double loudness, double inputLevel, const juce::String& extra)
    {
        return R"({"version": "0.5.4", "architecture": "Linear", "sample_rate": 48000,
                   "config": {"receptive_field": 1, "bias": false}, "weights": [0.5],
                   "metadata": {"loudness": )" + juce::String (loudness) + R"(, "input_level_dbu": )" + juce::String (inputLevel) + extra + "}}";
    };
    const auto text = R"({"version": "0.7.0", "architecture": "SlimmableContainer", "sample_rate": 48000, "weights": [],)"
                      + ownMetadata + R"("config": {"submodels": [{"max_value": 0.5, "model": )" + size (-30.0, 10.0, "")
                      + R"(}, {"max_value": 1.0, "model": )" + size (-20.0, 14.0, R"(, "output_level_dbu": 6.5)") + "}]}}";

    suvel::CaptureDescription description;
    juce::String status;
    EXPECT_TRUE (suvel::readCaptureJson (juce::JSON::parse (text), description, status)) << status;
    return description;
}

// A container that gives no levels of its own plays at the levels of the size that plays;
// each level it does give is its own.
TEST (CaptureLevels, AContainerTakesTheLevelsOfTheSizeThatPlays)
{
    const auto bare = containerOfTwoLevels ({});
    EXPECT_FALSE (bare.loudness.has_value());

    const auto largest = suvel::captureLevels (bare);
    EXPECT_EQ (largest.loudness, -20.0);
    EXPECT_EQ (largest.inputLevelDbu, 14.0);
    EXPECT_EQ (largest.outputLevelDbu, 6.5);

    const auto smallest = suvel::captureLevels (bare, 0.0);
    EXPECT_EQ (smallest.loudness, -30.0);
    EXPECT_EQ (smallest.inputLevelDbu, 10.0);
    EXPECT_FALSE (smallest.outputLevelDbu.has_value());

    const auto own = suvel::captureLevels (containerOfTwoLevels (R"("metadata": {"loudness": -25.0},)"));
    EXPECT_EQ (own.loudness, -25.0);
    EXPECT_EQ (own.inputLevelDbu, 14.0);

    // The player normalises the container by the playing size's loudness.
    const auto offsets = suvel::CapturePlayer::levelOffsets (bare, true, true);
    EXPECT_DOUBLE_EQ (offsets.outputDb, suvel::CapturePlayer::normalisedLoudnessDb + 20.0);
    EXPECT_DOUBLE_EQ (offsets.inputDb, suvel::CapturePlayer::interfaceLevelDbu - 14.0);
}

// A sequence's models' levels belong to them: one model's loudness is not the whole sequence's.
TEST (CaptureLevels, ASequenceHasOnlyItsOwn)
{
    const auto text = R"({"version": "0.7.0", "architecture": "Sequential", "weights": [], "config": {"models": [
        {"version": "0.5.4", "architecture": "Linear", "config": {"receptive_field": 1, "bias": false}, "weights": [0.5],
         "metadata": {"loudness": -30.0, "input_level_dbu": 10.0}}]}})";
    suvel::CaptureDescription description;
    juce::String status;
    ASSERT_TRUE (suvel::readCaptureJson (juce::JSON::parse (text), description, status)) << status;
    const auto levels = suvel::captureLevels (description);
    EXPECT_FALSE (levels.loudness.has_value());
    EXPECT_FALSE (levels.inputLevelDbu.has_value());
}

} // namespace
