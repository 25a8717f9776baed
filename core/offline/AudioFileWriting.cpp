/*
 * Encodes a buffer to WAV, AIFF or FLAC in memory and hands the bytes to a whole-file replacement.
 * outputFormatProblem vets the type and sample format; writeAudioFile then runs a format writer
 * over an EncodedOutputStream that fills a huge-page vector. The bytes go to replaceFileContents
 * only after the writer is destroyed, which completes the header.
 */
#include "core/offline/AudioFileWriting.h"

#include "base/files/FileReplacement.h"
#include "base/memory/HugePageAllocator.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace suvel
{
namespace
{
std::unique_ptr<juce::AudioFormat> makeFormat (AudioFileType type)
{
    switch (type)
    {
        case AudioFileType::wav:  return std::make_unique<juce::WavAudioFormat>();
        case AudioFileType::aiff: return std::make_unique<juce::AiffAudioFormat>();
        case AudioFileType::flac:
           #if JUCE_USE_FLAC
            return std::make_unique<juce::FlacAudioFormat>();
           #else
            break;
           #endif
    }

    return {};
}

/** The encoded file, in huge pages: megabytes written once, in few page faults. */
using EncodedBytes = std::vector<char, HugePageAllocator<char>>;

/** Appends to the encoded bytes, which go to the file replacement as they are, without a copy. */
class EncodedOutputStream final : public juce::OutputStream
{
public:
    explicit EncodedOutputStream (EncodedBytes& target) : bytes (target) {}

    void flush() override {}
    juce::int64 getPosition() override { return (juce::int64) position; }

    bool setPosition (juce::int64 newPosition) override
    {
        // Seeking past the end is refused, so the bytes never have a gap; a seek back inside them,
        // as when a header is rewritten, is allowed.
        if (newPosition < 0 || (size_t) newPosition > bytes.size())
            return false;

        position = (size_t) newPosition;
        return true;
    }

    bool write (const void* data, size_t size) override
    {
        const auto* from = static_cast<const char*> (data);
        // Bytes up to the current end are overwritten and the rest appended: at position 4 of 10
        // bytes, an 8-byte write overwrites 4..9, appends 2 and leaves position at 12.
        const auto overwritten = std::min (size, bytes.size() - position);
        std::copy_n (from, overwritten, bytes.begin() + (std::ptrdiff_t) position);
        bytes.insert (bytes.end(), from + overwritten, from + size);
        position += size;
        return true;
    }

private:
    EncodedBytes& bytes;
    size_t position = 0;
};
} // namespace

juce::String outputFormatProblem (const OutputFormat& format)
{
    if (! hasAudioFileType (format.type))
        return "this build writes no " + nameOfType (format.type).toUpperCase() + " files (it writes " + readableTypeNames() + ")";

    // Checks run type first, then bit depth, then the float restriction; an empty result means the
    // format can be written.
    if (format.bits != 16 && format.bits != 24 && format.bits != 32)
        return "the sample format must be 16, 24 or 32f";

    if (format.bits == 32 && format.type != AudioFileType::wav)
        return "32-bit float samples are written to WAV files only";

    return {};
}

bool writeAudioFile (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate,
                     const OutputFormat& format, juce::String& error)
{
    if (error = outputFormatProblem (format); error.isNotEmpty())
        return false;

    // Encoded in memory first, so the file is written by the checked, all-or-nothing replacement;
    // the room for the samples is taken at once, not grown a copy at a time.
    EncodedBytes encoded;
    // Samples times bytes per sample, plus room for the header: 2 channels of 48000 samples at 24
    // bits reserve 288000 + 4096 = 292096 bytes.
    encoded.reserve ((size_t) audio.getNumChannels() * (size_t) audio.getNumSamples() * (size_t) (format.bits / 8) + 4096);
    {
        auto memory = std::make_unique<EncodedOutputStream> (encoded);
        const auto type = makeFormat (format.type);
        std::unique_ptr<juce::AudioFormatWriter> writer (type->createWriterFor (memory.get(), sampleRate,
                                                                                (unsigned int) audio.getNumChannels(),
                                                                                format.bits, {}, 0));
        if (writer == nullptr)
        {
            error = "cannot write " + nameOfType (format.type).toUpperCase() + " at " + juce::String (sampleRate, 0)
                    + " Hz with " + juce::String (format.bits) + "-bit samples";
            return false;
        }

        // Released only once a writer exists: when createWriterFor fails, the unique pointer still
        // holds the stream and deletes it.
        memory.release(); // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        {
            error = "cannot encode the audio";
            return false;
        }
    } // the writer completes its header here

    // The writer has gone out of scope by now, so the encoded bytes include its finished header,
    // and the old file is replaced only after encoding succeeded.
    const auto outcome = replaceFileContents (target, std::string_view (encoded.data(), encoded.size()));

    switch (outcome.step)
    {
        case ReplaceStep::done:        return true;
        // Each failed step gets its own message; an open failure names the target's folder.
        case ReplaceStep::openFailed:  error = "cannot create a file in " + target.getParentDirectory().getFullPathName()
                                              + (outcome.error.isNotEmpty() ? ": " + outcome.error : juce::String()); break;
        case ReplaceStep::writeFailed: error = outcome.error; break;
        case ReplaceStep::moveFailed:  error = "cannot move the written file into place: " + outcome.error; break;
    }

    return false;
}

} // namespace suvel
