/*
 * Tests readImpulseResponse, which reads a file or a memory block into an ImpulseResponse and
 * returns an ImpulseResponseRead result, and describeImpulseResponseRead, which turns a result
 * into text. Helpers build audio with the framework's WAV, AIFF and FLAC writers, write an AIFF
 * header by hand, and patch WAV format and data fields in place to make damaged inputs. badForms
 * lists one maker per refusal. The tests check each result, that a refused read leaves the
 * response untouched, that refusals come quickly, that every cut file is refused, and that good
 * files read back their samples.
 */
#include "engine/impulse/ImpulseResponseReader.h"

#include "BuildPaths.h"
#include "TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace
{

using suvel::ImpulseResponseRead;

/** The bytes of an audio file of the given format. */
juce::MemoryBlock encode (juce::AudioFormat& format, const juce::AudioBuffer<float>& audio, double rate, int bits)
{
    // The inner scope destroys the writer before the bytes are returned, so anything it writes on
    // closing lands in the block.
    juce::MemoryBlock bytes;
    {
        auto* stream = new juce::MemoryOutputStream (bytes, false);
        // On success the writer takes over the stream. No metadata is written, and the quality
        // index is 0.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream, rate, (unsigned) audio.getNumChannels(), bits, {}, 0));

        if (writer == nullptr)
        {
            // Without a writer nothing owns the stream, so it is deleted here and an empty block
            // is returned.
            delete stream;
            ADD_FAILURE() << "no writer";
            return {};
        }

        // A zero-length buffer writes no samples at all.
        if (audio.getNumSamples() > 0)
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    return bytes;
}

juce::AudioBuffer<float> decaying (int channels, int length)
{
    juce::AudioBuffer<float> audio (channels, length);

    // A decay with a time constant of 200 samples. c shifts the phase so channels differ, and
    // every value stays within ±1 for the integer formats.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            audio.setSample (c, i, (float) (std::exp (-i / 200.0) * std::sin (0.3 * i + c)));

    return audio;
}

juce::MemoryBlock wav (const juce::AudioBuffer<float>& audio, double rate = 48000.0, int bits = 24)
{
    juce::WavAudioFormat format;
    return encode (format, audio, rate, bits);
}

/** A mono AIFF of a decay at 48 kHz, written out by hand so that its header can be damaged: the
    sample size the header states, and whether the sound data chunk has its name. */
juce::MemoryBlock handMadeAiff (int bitsInHeader, bool namedSoundData)
{
    constexpr int frames = 200;
    const auto audio = decaying (1, frames);
    const unsigned char rate48k[10] = { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 };

    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    // The FORM size counts everything after its own size field: 4 for the type, 26 for COMM (8
    // header + 18 body), 16 for the SSND header with offset and block size, and 2 bytes per frame.
    // That is 446 for 200 frames.
    out.writeIntBigEndian (4 + 26 + 16 + 2 * frames);
    out.write ("AIFFCOMM", 8);
    out.writeIntBigEndian (18);
    out.writeShortBigEndian (1);
    out.writeIntBigEndian (frames);
    // Only the stated size changes; the samples below are written as 16 bits whatever this says.
    out.writeShortBigEndian ((short) bitsInHeader);
    out.write (rate48k, sizeof (rate48k));
    // With a different name, the sample bytes sit in a chunk no sound-data parser looks for.
    out.write (namedSoundData ? "SSND" : "XXXX", 4);
    out.writeIntBigEndian (8 + 2 * frames);
    // The offset and block size, both zero.
    out.writeIntBigEndian (0);
    out.writeIntBigEndian (0);

    // Scaled to 16-bit integers and written big-endian, as AIFF stores them.
    for (int i = 0; i < frames; ++i)
        out.writeShortBigEndian ((short) juce::roundToInt (audio.getSample (0, i) * 32767.0f));

    return out.getMemoryBlock();
}

// One refusal case: a label, the result the reader must return, and a maker that builds the bad
// input inside a given folder and returns the file to read.
struct BadForm
{
    const char* what;
    ImpulseResponseRead expected;
    std::function<juce::File (const juce::File& folder)> make; // puts the bad form in the folder
};

// Overwrites any file already there; the name is ir.wav unless another is given.
juce::File writeBytes (const juce::File& folder, const juce::MemoryBlock& bytes, const char* name = "ir.wav")
{
    auto file = folder.getChildFile (name);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

std::vector<BadForm> badForms()
{
    // Limits are paired with good files in the reading test. 5 * 8000 + 1 = 40001 samples at 8 kHz
    // is one sample over five seconds, while the 40000-sample file there is accepted.
    std::vector<BadForm> forms {
        { "not audio", ImpulseResponseRead::notAudio, [] (const juce::File& f) {
              auto file = f.getChildFile ("ir.wav");
              file.replaceWithText ("These are words, not samples.");
              return file; } },
        { "empty file", ImpulseResponseRead::empty, [] (const juce::File& f) {
              auto file = f.getChildFile ("ir.wav");
              file.create();
              return file; } },
        { "zero samples", ImpulseResponseRead::noSamples, [] (const juce::File& f) { return writeBytes (f, wav (juce::AudioBuffer<float> (1, 0))); } },
        { "silence only", ImpulseResponseRead::silent, [] (const juce::File& f) {
              juce::AudioBuffer<float> silence (2, 500);
              silence.clear();
              return writeBytes (f, wav (silence)); } },
        { "three channels", ImpulseResponseRead::tooManyChannels, [] (const juce::File& f) { return writeBytes (f, wav (decaying (3, 500))); } },
        { "longer than five seconds", ImpulseResponseRead::tooLong, [] (const juce::File& f) { return writeBytes (f, wav (decaying (1, 5 * 8000 + 1), 8000.0, 16)); } },
        { "above 64 MiB", ImpulseResponseRead::tooLarge, [] (const juce::File& f) {
              // A valid header, then sparse bytes: refused by size before any parsing.
              auto file = writeBytes (f, wav (decaying (1, 100)));
              // Grows the file to one byte past the limit; the added bytes are zeros.
              std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) suvel::maxImpulseResponseFileBytes + 1);
              return file; } },
        { "a NaN sample", ImpulseResponseRead::notFinite, [] (const juce::File& f) {
              auto audio = decaying (1, 300);
              // Written at 32 bits, so the NaN is stored as a float sample.
              audio.setSample (0, 120, std::numeric_limits<float>::quiet_NaN());
              return writeBytes (f, wav (audio, 48000.0, 32)); } },
        { "an infinite sample", ImpulseResponseRead::notFinite, [] (const juce::File& f) {
              auto audio = decaying (2, 300);
              audio.setSample (1, 299, std::numeric_limits<float>::infinity());
              return writeBytes (f, wav (audio, 48000.0, 32)); } },
        { "a folder", ImpulseResponseRead::folder, [] (const juce::File& f) {
              auto folder = f.getChildFile ("ir.wav");
              folder.createDirectory();
              return folder; } },
        { "a missing file", ImpulseResponseRead::missing, [] (const juce::File& f) { return f.getChildFile ("gone.wav"); } },
        { "a truncated WAV", ImpulseResponseRead::truncated, [] (const juce::File& f) {
              const auto whole = wav (decaying (2, 2000));
              // Half the bytes of a 2000-frame stereo file, so the header promises far more
              // samples than remain.
              return writeBytes (f, juce::MemoryBlock (whole.getData(), whole.getSize() / 2)); } },
        { "a header claiming billions of samples at an absurd rate", ImpulseResponseRead::truncated, [] (const juce::File& f) {
              // A few hundred bytes whose header claims four gigabytes of samples at 2 GHz: well within
              // five seconds at that rate, so only the bytes there are tell it from a file to allocate for.
              auto bytes = wav (decaying (1, 100), 48000.0, 16);
              auto* data = static_cast<char*> (bytes.getData());
              // Writes value little-endian at offset from the first match of the four-byte chunk
              // id. A missing id fails the test and skips the write.
              const auto patch = [&] (const char* chunkId, size_t offset, juce::uint32 value)
              {
                  auto* chunk = std::search (data, data + bytes.getSize(), chunkId, chunkId + 4);
                  ASSERT_NE (chunk, data + bytes.getSize());
                  for (int i = 0; i < 4; ++i)
                      chunk[offset + (size_t) i] = (char) ((value >> (8 * i)) & 0xff);
              };
              patch ("fmt ", 12, 0x7fffffff); // the sample rate
              patch ("data", 4, 0xfffffff0);  // the data chunk's size
              return writeBytes (f, bytes); } },
        { "an AIFF without its sound data chunk", ImpulseResponseRead::noSamples, [] (const juce::File& f) {
              // The framework's parser then reads the file's first bytes as samples.
              return writeBytes (f, handMadeAiff (16, false), "ir.aiff"); } },
        { "an AIFF of zero-bit samples", ImpulseResponseRead::notAudio, [] (const juce::File& f) {
              // A frame of no bytes, which the framework's parser divides by.
              return writeBytes (f, handMadeAiff (0, false), "ir.aiff"); } },
        { "a truncated AIFF", ImpulseResponseRead::truncated, [] (const juce::File& f) {
              juce::AiffAudioFormat format;
              const auto whole = encode (format, decaying (1, 2000), 44100.0, 16);
              return writeBytes (f, juce::MemoryBlock (whole.getData(), whole.getSize() - 1000), "ir.aiff"); } },
    };

   #if ! JUCE_WINDOWS
    // A named pipe in place of a file.
    forms.push_back ({ "a FIFO", ImpulseResponseRead::specialFile, [] (const juce::File& f) {
        auto file = f.getChildFile ("ir.wav");
        ::mkfifo (file.getFullPathName().toRawUTF8(), 0600);
        return file; } });
   #endif
   #if JUCE_LINUX
    // Opens as a regular file, and every read of it fails, even as root.
    forms.push_back ({ "an unreadable file", ImpulseResponseRead::unreadable, [] (const juce::File&) { return juce::File ("/proc/self/mem"); } });
   #endif

    return forms;
}

TEST (ImpulseResponseReaderTest, EachBadFormIsRefusedWithItsOwnTextAndChangesNothing)
{
    // Collects each row's text. On Linux the 18 rows give 13 distinct texts, on other Unix systems
    // 17 and 12, and on Windows 16 and 11. The second badForms call below only builds the rows;
    // none of their makers runs.
    std::set<juce::String> texts;

    for (const auto& form : badForms())
    {
        SCOPED_TRACE (form.what);
        suvel::test::TemporaryFolder folder;
        // A fresh folder per row, so no maker sees another row's file.
        const auto file = form.make (folder.getFile());

        // A response that already holds data. A refused read must leave its name, length and rate
        // as they were.
        suvel::ImpulseResponse response;
        response.samples = decaying (1, 10);
        response.sampleRate = 44100.0;
        response.name = "kept";

        EXPECT_EQ (suvel::readImpulseResponse (file, response), form.expected);
        EXPECT_EQ (response.name, "kept");
        EXPECT_EQ (response.samples.getNumSamples(), 10);
        EXPECT_EQ (response.sampleRate, 44100.0);

        // The text is built from the expected result and must mention the name it was given.
        const auto text = suvel::describeImpulseResponseRead (form.expected, "ir");
        EXPECT_TRUE (text.contains ("ir")) << text;
        texts.insert (text);
    }

    // Rows share the truncated (three), non-finite, not-audio and no-samples results (two each); every
    // result has a text of its own.
    EXPECT_EQ (texts.size(), badForms().size() - 5);
}

/** A mono 16-bit WAV of a decay whose format chunk states another sample size, sample rate and byte
    rate, and whose data chunk claims `dataSize` bytes. */
juce::MemoryBlock wavWithFormat (juce::int16 bits, juce::uint32 rate, juce::uint32 byteRate, juce::uint32 dataSize)
{
    auto bytes = wav (decaying (1, 100), 48000.0, 16);
    auto* data = static_cast<char*> (bytes.getData());
    // Like the patch in badForms, but for a chosen field width: size bytes of value,
    // little-endian, at offset from the chunk id.
    const auto put = [&] (const char* chunkId, size_t offset, juce::uint32 value, int size)
    {
        auto* chunk = std::search (data, data + bytes.getSize(), chunkId, chunkId + 4);
        ASSERT_NE (chunk, data + bytes.getSize());
        for (int i = 0; i < size; ++i)
            chunk[offset + (size_t) i] = (char) ((value >> (8 * i)) & 0xff);
    };
    // The offsets follow the fmt chunk's layout from its id: sample rate at 12, byte rate at 16,
    // bits per sample at 22. The data chunk's size sits at 4.
    put ("fmt ", 12, rate, 4);
    put ("fmt ", 16, byteRate, 4);
    // A negative bits value such as -1 lands as 0xffff in the two-byte field.
    put ("fmt ", 22, (juce::uint16) bits, 2);
    put ("data", 4, dataSize, 4);
    return bytes;
}

TEST (ImpulseResponseReaderTest, SampleSizesTheFrameworkDoesNotConvertAreRefusedAtOnce)
{
    // The framework converts WAV and AIFF samples of 8, 16, 24 and 32 bits, read a 5760-byte buffer
    // at a time. Other sizes read as silence, and a frame larger than that buffer keeps the reader
    // stepping through the samples zero frames at a time, for good.
    juce::MemoryBlock found;
    // The fuzzed file lives beside the test sources; without it the test stops here.
    ASSERT_TRUE (juce::File (suvel::buildPaths::testsSource).getChildFile ("engine/impulse/data/aiff-sample-size-minus-one.aiff").loadFileAsData (found));

    // In the 12-bit WAV row, 96000 bytes a second at 48 kHz is two bytes a frame, and 200 bytes of
    // data are exactly the 100 mono samples written.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "an AIFF found by fuzzing, whose second format chunk states a sample size of -1", found },
        { "an AIFF of 12-bit samples", handMadeAiff (12, true) },
        { "a WAV whose frames of a gigabyte come from its byte rate at 2 Hz", wavWithFormat (-1, 2, 0x40000002, 0xfffffff0) },
        { "a WAV of 12-bit samples", wavWithFormat (12, 48000, 96000, 200) },
    };

    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE (what);
        suvel::test::TemporaryFolder folder;
        const auto file = writeBytes (folder.getFile(), bytes, "ir.aiff");

        suvel::ImpulseResponse response;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ (suvel::readImpulseResponse (file, response), ImpulseResponseRead::notAudio);
        // A refusal must also take under a second of wall time, which rules out a read that steps
        // through the data.
        EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(), 1.0);
    }
}

TEST (ImpulseResponseReaderTest, AFileCutAnywhereIsNeverTakenForWhole)
{
    juce::AiffAudioFormat aiff;
    const std::pair<const char*, juce::MemoryBlock> files[] = {
        { "WAV", wav (decaying (2, 200)) },
        { "AIFF", encode (aiff, decaying (2, 200), 48000.0, 24) },
    };

    for (const auto& [type, whole] : files)
    {
        suvel::ImpulseResponse response;
        // The whole file must read, so the failures below come from the cut alone.
        ASSERT_EQ (suvel::readImpulseResponse (whole.getData(), whole.getSize(), "whole", response), ImpulseResponseRead::ok) << type;

        // Every prefix, from 1 byte to one byte short of the whole, must be refused. The sample
        // data alone is 200 frames × 2 channels × 3 bytes = 1200 bytes.
        for (size_t length = 1; length < whole.getSize(); ++length)
            ASSERT_NE (suvel::readImpulseResponse (whole.getData(), length, "cut", response), ImpulseResponseRead::ok) << type << " cut to " << length << " bytes";
    }
}

TEST (ImpulseResponseReaderTest, AFileWithDamagedMetadataChunksReadsItsSamples)
{
    // Chunks after the samples that the framework's parsers read beyond, or size or count from a forged header.
    struct Case
    {
        const char* what;
        bool aiff;
        juce::MemoryBlock chunk;
    };

    const Case cases[] = {
        { "an AIFF category chunk shorter than a tag", true, juce::MemoryBlock ("cate\0\0\0\x05\0\0\0\0R\0", 14) },
        { "an AIFF instrument chunk claiming 4 GiB", true, juce::MemoryBlock ("INST\xff\xff\xff\xf0\x3c\0\0\x7f\0\x7f\0\0", 16) },
        { "an AIFF marker chunk claiming 65535 markers", true, juce::MemoryBlock ("MARK\0\0\0\x02\xff\xff", 10) },
        { "an AIFF comment chunk claiming 65535 comments", true, juce::MemoryBlock ("COMT\0\0\0\x02\xff\xff", 10) },
        { "a WAV instrument chunk claiming 4 GiB", false, juce::MemoryBlock ("inst\xf0\xff\xff\xff\x3c\0\0\x7f\0\x7f\0\0", 16) },
        { "a WAV sampler chunk claiming 4 GiB", false, juce::MemoryBlock ("smpl\xf0\xff\xff\xff\0\0\0\0", 12) },
        { "a WAV cue chunk claiming 4 GiB", false, juce::MemoryBlock ("cue \xf0\xff\xff\xff\x02\0\0\0", 12) },
    };

    juce::AiffAudioFormat aiffFormat;
    juce::WavAudioFormat wavFormat;
    const auto audio = decaying (1, 200);

    for (const auto& [what, aiff, chunk] : cases)
    {
        SCOPED_TRACE (what);
        auto bytes = encode (aiff ? static_cast<juce::AudioFormat&> (aiffFormat) : wavFormat, audio, 48000.0, 16);
        // The chunk goes after the sound data, at the end of the file.
        bytes.append (chunk.getData(), chunk.getSize());
        auto* header = static_cast<juce::uint8*> (bytes.getData());
        // RIFF and FORM sizes count the bytes after the first eight, which hold the id and the
        // size itself.
        const auto outerSize = (juce::uint32) bytes.getSize() - 8;
        // Written big-endian for AIFF and little-endian for WAV, so the outer container covers the
        // appended chunk.
        for (int i = 0; i < 4; ++i)
            header[4 + i] = (juce::uint8) (outerSize >> (aiff ? 24 - 8 * i : 8 * i));

        suvel::ImpulseResponse response;
        ASSERT_EQ (suvel::readImpulseResponse (bytes.getData(), bytes.getSize(), "tagged", response), ImpulseResponseRead::ok);
        // Damaged metadata must not change the sample count.
        ASSERT_EQ (response.samples.getNumSamples(), audio.getNumSamples());

        // 1e-4 allows for 16-bit rounding, whose step is about 3e-5.
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_NEAR (response.samples.getSample (0, i), audio.getSample (0, i), 1.0e-4f);
    }
}

TEST (ImpulseResponseReaderTest, ReadsMonoAndStereoFilesAndMemory)
{
    suvel::test::TemporaryFolder folder;
    const auto mono = decaying (1, 4800);
    const auto stereo = decaying (2, 3000);
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;

    struct Case
    {
        const char* fileName;
        juce::MemoryBlock bytes;
        const juce::AudioBuffer<float>* audio;
        double rate;
        float tolerance;
    };

    // Tolerance 0 for the 32-bit WAV, which stores floats; 1e-6 covers 24-bit rounding, whose step
    // is near 1.2e-7. The five-second row holds exactly 40000 samples at 8 kHz and must be
    // accepted.
    const Case cases[] = {
        { "Mono Cab.wav", wav (mono, 48000.0, 32), &mono, 48000.0, 0.0f },
        { "Stereo Cab.aiff", encode (aiff, stereo, 96000.0, 24), &stereo, 96000.0, 1.0e-6f },
        { "Stereo Cab.flac", encode (flac, stereo, 44100.0, 24), &stereo, 44100.0, 1.0e-6f },
        { "Five Seconds.wav", wav (decaying (1, 5 * 8000), 8000.0, 16), nullptr, 8000.0, 0.0f },
        { "Hand Made.aiff", handMadeAiff (16, true), nullptr, 48000.0, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto file = writeBytes (folder.getFile(), c.bytes, c.fileName);

        // Each file is read both from disk and from its bytes in memory. The memory read is given
        // the file's base name.
        for (bool fromMemory : { false, true })
        {
            suvel::ImpulseResponse response;
            const auto result = fromMemory ? suvel::readImpulseResponse (c.bytes.getData(), c.bytes.getSize(), file.getFileNameWithoutExtension(), response)
                                           : suvel::readImpulseResponse (file, response);
            ASSERT_EQ (result, ImpulseResponseRead::ok);
            // The name is the file name without its extension, for example Mono Cab.
            EXPECT_EQ (response.name, file.getFileNameWithoutExtension());
            EXPECT_EQ (response.sampleRate, c.rate);

            // Rows without reference audio check only the name and the rate.
            if (c.audio == nullptr)
                continue;

            ASSERT_EQ (response.samples.getNumChannels(), c.audio->getNumChannels());
            ASSERT_EQ (response.samples.getNumSamples(), c.audio->getNumSamples());

            for (int ch = 0; ch < c.audio->getNumChannels(); ++ch)
                for (int i = 0; i < c.audio->getNumSamples(); ++i)
                    ASSERT_NEAR (response.samples.getSample (ch, i), c.audio->getSample (ch, i), c.tolerance);
        }
    }
}

} // namespace
