#include "core/sound/CaptureState.h"

#include <gtest/gtest.h>

// The capture part of a state block: carried whole where it fits, named only where it does not,
// and a damaged one refused.

namespace
{

using suvel::CaptureStateRecord;

CaptureStateRecord recordWith (juce::MemoryBlock bytes)
{
    CaptureStateRecord record;
    record.playCapture = true;
    record.normaliseLoudness = false;
    record.inputCalibration = true;
    record.name = "Plexi crunch";
    record.sha256 = juce::String::repeatedString ("ab", 32);
    record.bytes = std::move (bytes);
    return record;
}

TEST (CaptureStateRecord, CarriesTheBytesAndSwitches)
{
    const juce::String text = "{\"version\": \"0.5.4\", \"weights\": [" + juce::String::repeatedString ("0.125, ", 2000) + "1]}";
    const auto record = recordWith (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));

    CaptureStateRecord back;
    juce::String error;
    ASSERT_TRUE (suvel::readCaptureState (suvel::makeCaptureState (record), back, error)) << error;
    EXPECT_EQ (back.bytes, record.bytes);
    EXPECT_EQ (back.name, record.name);
    EXPECT_EQ (back.sha256, record.sha256);
    EXPECT_TRUE (back.playCapture);
    EXPECT_FALSE (back.normaliseLoudness);
    EXPECT_TRUE (back.inputCalibration);
}

// Bytes that would not fit in the block are left out; the capture is still named.
TEST (CaptureStateRecord, NamesOnlyACaptureTooLargeToCarry)
{
    juce::MemoryBlock noise (9 * 1024 * 1024);
    juce::Random random (7);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    const auto tree = suvel::makeCaptureState (recordWith (noise));
    EXPECT_FALSE (tree.hasProperty ("data"));

    CaptureStateRecord back;
    juce::String error;
    ASSERT_TRUE (suvel::readCaptureState (tree, back, error)) << error;
    EXPECT_TRUE (back.bytes.isEmpty());
    EXPECT_EQ (back.sha256, recordWith ({}).sha256);
}

TEST (CaptureStateRecord, RefusesDamagedData)
{
    juce::ValueTree capture ("Capture");
    capture.setProperty ("source", "Capture", nullptr);

    for (const char* data : { "not base64 at all!", "H4sIAAAAAAAAAw==", "AAAA" })
    {
        capture.setProperty ("data", data, nullptr);
        CaptureStateRecord back;
        juce::String error;
        EXPECT_FALSE (suvel::readCaptureState (capture, back, error)) << data;
        EXPECT_EQ (error, "Corrupt capture in the project state");
    }

    // No capture part at all: the modeled amp, no capture.
    CaptureStateRecord none;
    juce::String error;
    ASSERT_TRUE (suvel::readCaptureState ({}, none, error));
    EXPECT_FALSE (none.playCapture);
    EXPECT_TRUE (none.bytes.isEmpty());
}

} // namespace
