#include "core/offline/AudioFileReading.h"
#include "core/offline/AudioFileWriting.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
using suvel::AudioFileType;

/** A quiet ramp on each channel, different per channel. */
juce::AudioBuffer<float> inputReadingRamp (int channels, int length)
{
    juce::AudioBuffer<float> audio (channels, length);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            audio.setSample (c, i, 0.001f * (float) ((i + 37 * c) % 200) - 0.1f);

    return audio;
}

/** The bytes of a file of this type, as the program writes it. */
juce::MemoryBlock inputReadingBytes (const juce::File& folder, AudioFileType type, const juce::AudioBuffer<float>& audio)
{
    const auto file = folder.getChildFile ("made" + suvel::extensionOfType (type));
    juce::String error;
    EXPECT_TRUE (suvel::writeAudioFile (file, audio, 48000.0, { type, 16 }, error)) << error;
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    file.deleteFile();
    return bytes;
}

/** Overwrites `size` bytes at `offset` after the first occurrence of `marker` with a number, in
    the given byte order. */
void inputReadingPatch (juce::MemoryBlock& bytes, const char* marker, size_t offset, juce::uint64 value, int size, bool bigEndian)
{
    auto* data = static_cast<char*> (bytes.getData());
    auto* at = std::search (data, data + bytes.getSize(), marker, marker + 4);
    ASSERT_NE (at, data + bytes.getSize()) << marker;

    for (int i = 0; i < size; ++i)
        at[offset + (size_t) (bigEndian ? size - 1 - i : i)] = (char) ((value >> (8 * i)) & 0xff);
}
} // namespace

TEST (AudioFileReading, AHeaderStatingMoreSamplesThanTheFileHoldsIsRefusedBeforeAnythingIsAllocated)
{
    // 2^27 samples: within the longest input, so only the file's size tells such a header from a
    // real take; read, it would cost a gigabyte.
    constexpr juce::uint64 stated = juce::uint64 (1) << 27;
    suvel::test::TemporaryFolder folder;
    const auto mono = inputReadingRamp (1, 300);

    struct Case { const char* name; AudioFileType type; std::function<void (juce::MemoryBlock&)> patch; };
    const Case cases[] = {
        { "a WAV data chunk", AudioFileType::wav, [] (juce::MemoryBlock& b) { inputReadingPatch (b, "data", 4, stated * 2, 4, false); } },
        // The framework takes the smaller of the frame count and the sound data chunk's size.
        { "an AIFF frame count and sound data chunk", AudioFileType::aiff, [] (juce::MemoryBlock& b) {
              inputReadingPatch (b, "COMM", 10, stated, 4, true);
              inputReadingPatch (b, "SSND", 4, stated * 2 + 8, 4, true); } },
        // STREAMINFO's 36-bit total: the last four bits of its 14th byte, then four bytes.
        { "a FLAC stream's total", AudioFileType::flac, [] (juce::MemoryBlock& b) {
              inputReadingPatch (b, "fLaC", 22, stated, 4, true);
              static_cast<char*> (b.getData())[21] &= (char) 0xf0; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (! suvel::hasAudioFileType (c.type))
            continue;

        auto bytes = inputReadingBytes (folder.getFile(), c.type, mono);
        c.patch (bytes);
        const auto file = folder.getFile().getChildFile ("claims" + suvel::extensionOfType (c.type));
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        suvel::InputAudio input;
        juce::String error;
        EXPECT_FALSE (suvel::readAudioFile (file, input, error));
        EXPECT_EQ (error, "cut short: its header states " + juce::String ((juce::int64) stated) + " samples, more than its "
                              + juce::String ((juce::int64) bytes.getSize()) + " bytes hold");
        EXPECT_EQ (input.audio.getNumSamples(), 0);
    }
}

TEST (AudioFileReading, WholeFilesReadAsTheirSamplesInTheirOwnChannels)
{
    suvel::test::TemporaryFolder folder;

    // Silence packs tightly into FLAC frames: far more samples than bytes, and still a whole file.
    juce::AudioBuffer<float> silence (1, 480000);
    silence.clear();

    struct Case { const char* name; AudioFileType type; juce::AudioBuffer<float> audio; };
    const Case cases[] = {
        { "a mono WAV", AudioFileType::wav, inputReadingRamp (1, 1000) },
        { "a stereo AIFF", AudioFileType::aiff, inputReadingRamp (2, 1000) },
        { "a stereo FLAC", AudioFileType::flac, inputReadingRamp (2, 1000) },
        { "ten seconds of silence in FLAC", AudioFileType::flac, silence },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (! suvel::hasAudioFileType (c.type))
            continue;

        const auto bytes = inputReadingBytes (folder.getFile(), c.type, c.audio);
        const auto file = folder.getFile().getChildFile ("whole" + suvel::extensionOfType (c.type));
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        suvel::InputAudio input;
        juce::String error;
        ASSERT_TRUE (suvel::readAudioFile (file, input, error)) << error;
        ASSERT_EQ (input.audio.getNumChannels(), c.audio.getNumChannels());
        ASSERT_EQ (input.audio.getNumSamples(), c.audio.getNumSamples());
        EXPECT_EQ (input.type, c.type);

        // 16-bit samples: each within half a step of what was written.
        float worst = 0.0f;
        for (int ch = 0; ch < c.audio.getNumChannels(); ++ch)
            for (int i = 0; i < c.audio.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (input.audio.getSample (ch, i) - c.audio.getSample (ch, i)));
        EXPECT_LE (worst, 1.0f / 32768.0f);
    }
}
