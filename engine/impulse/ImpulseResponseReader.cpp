#include "engine/impulse/ImpulseResponseReader.h"

#include "base/audio/AudioFileTypes.h"
#include "base/files/FileReading.h"
#include "engine/impulse/ImpulseKernel.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace suvel
{

namespace
{
    /** A memory stream that remembers whether a read came up short: a reader fills what it could
        not read with silence and says nothing. */
    class CheckedMemoryStream : public juce::MemoryInputStream
    {
    public:
        using juce::MemoryInputStream::MemoryInputStream;

        int read (void* destBuffer, int maxBytesToRead) override
        {
            const int got = juce::MemoryInputStream::read (destBuffer, maxBytesToRead);
            cameShort = cameShort || got < maxBytesToRead;
            return got;
        }

        bool cameShort = false;
    };

    /** A RIFF file whose header claims more bytes than there are. */
    bool isTruncatedRiff (const juce::uint8* bytes, size_t size)
    {
        if (size < 12 || std::memcmp (bytes, "RIFF", 4) != 0 || std::memcmp (bytes + 8, "WAVE", 4) != 0)
            return false;

        const auto claimed = (juce::uint64) juce::ByteOrder::littleEndianInt (bytes + 4) + 8;
        return claimed > (juce::uint64) size;
    }

    /** The framework's WAV and AIFF parsers read metadata an impulse response does not need, and read
        some of it carelessly: past the end of an AIFF category ('cate') chunk, into a block the size a
        header claims for an instrument, sampler or cue chunk (up to 4 GiB from a file of a few bytes),
        through the 65535 markers or comments an AIFF header may claim. So in a copy of the bytes every
        such chunk is renamed to one those parsers skip. Walks the chunks as they do, noting whether an
        AIFF file has a sound data ('SSND') chunk: without one its parser takes the file's first bytes
        for samples. False when there is nothing to hide. */
    bool hideMetadataChunks (const juce::uint8* bytes, size_t size, juce::MemoryBlock& copy, bool& hasAiffSoundData)
    {
        hasAiffSoundData = false;

        if (size < 12)
            return false;

        const auto isId = [bytes] (juce::int64 position, const char* id) { return std::memcmp (bytes + position, id, 4) == 0; };
        const bool aiff = isId (0, "FORM") && (isId (8, "AIFF") || isId (8, "AIFC"));
        const bool rf64 = isId (0, "RF64") && isId (8, "WAVE");

        if (! aiff && ! rf64 && ! (isId (0, "RIFF") && isId (8, "WAVE")))
            return false;

        static const char* const aiffMetadata[] = { "cate", "INST", "MARK", "COMT" };
        static const char* const wavMetadata[] = { "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST", "acid", "Trkn" };

        const auto available = (juce::uint64) size;
        juce::uint64 end = 0;
        juce::int64 position = 12, rf64DataLength = 0;

        if (aiff)
        {
            const auto claimed = (juce::int64) 8 + (juce::int32) juce::ByteOrder::bigEndianInt (bytes + 4);
            end = claimed > 0 ? (juce::uint64) claimed : 0;
        }
        else if (! rf64)
        {
            end = (juce::uint64) juce::ByteOrder::littleEndianInt (bytes + 4) + 8;
        }
        else
        {
            // The sizes are in a 'ds64' chunk first; without one that parser reads no chunks.
            if (size < 36 || ! isId (12, "ds64") || juce::ByteOrder::littleEndianInt (bytes + 16) < 28)
                return false;

            const auto length = (juce::int64) juce::ByteOrder::littleEndianInt (bytes + 16);
            end = juce::ByteOrder::littleEndianInt64 (bytes + 20) + 8;
            rf64DataLength = (juce::int64) juce::ByteOrder::littleEndianInt64 (bytes + 28);
            position = 20 + length + (length & 1);
        }

        end = std::min (end, available);
        bool hidden = false;

        while ((juce::uint64) position < end && position + 4 <= (juce::int64) size)
        {
            const auto* names = aiff ? aiffMetadata : wavMetadata;
            const auto numNames = aiff ? std::size (aiffMetadata) : std::size (wavMetadata);
            bool isMetadata = false;

            for (size_t i = 0; i < numNames; ++i)
                isMetadata = isMetadata || isId (position, names[i]);

            if (isMetadata)
            {
                if (! hidden)
                    copy.replaceAll (bytes, size);

                std::memcpy (static_cast<char*> (copy.getData()) + position, "skip", 4);
                hidden = true;
            }

            hasAiffSoundData = hasAiffSoundData || (aiff && isId (position, "SSND"));

            if (position + 8 > (juce::int64) size)
                break;

            const auto length = (juce::int64) (aiff ? juce::ByteOrder::bigEndianInt (bytes + position + 4)
                                                    : juce::ByteOrder::littleEndianInt (bytes + position + 4));
            auto chunkEnd = position + 8 + length;

            if (aiff)
                chunkEnd += chunkEnd & 1;
            else if (rf64 && rf64DataLength > 0 && isId (position, "data"))
            {
                const auto dataLength = std::min (rf64DataLength, (juce::int64) size); // past the end either way
                chunkEnd = position + 8 + dataLength + (dataLength & 1);
            }
            else
                chunkEnd += length & 1;

            if (chunkEnd <= position)
                break;

            position = chunkEnd;
        }

        return hidden;
    }
}

juce::String describeImpulseResponseRead (ImpulseResponseRead result, const juce::String& name)
{
    const auto seconds = juce::String ((int) maxImpulseResponseSeconds);
    const auto notRead = [&name] (FileRead read, bool isFolder)
    {
        return "IR not loaded: " + describeFileRead (read, name, isFolder, maxImpulseResponseFileBytes);
    };

    switch (result)
    {
        case ImpulseResponseRead::ok:              return "IR loaded: " + name;
        // Also a response a preset names that the library does not hold, not only a missing file.
        case ImpulseResponseRead::missing:         return "IR not found: " + name;
        case ImpulseResponseRead::folder:          return notRead (FileRead::notRegular, true);
        case ImpulseResponseRead::specialFile:     return notRead (FileRead::notRegular, false);
        case ImpulseResponseRead::unreadable:      return notRead (FileRead::failed, false);
        case ImpulseResponseRead::tooLarge:        return notRead (FileRead::tooLarge, false);
        case ImpulseResponseRead::empty:           return "IR not loaded: " + name + " is empty";
        case ImpulseResponseRead::notAudio:        return "IR not loaded: " + name + " is not an audio file (" + readableTypeNames() + ")";
        case ImpulseResponseRead::truncated:       return "IR not loaded: " + name + " is cut short";
        case ImpulseResponseRead::noSamples:       return "IR not loaded: " + name + " holds no samples";
        case ImpulseResponseRead::tooManyChannels: return "IR not loaded: " + name + " has more than 2 channels";
        case ImpulseResponseRead::tooLong:         return "IR not loaded: " + name + " is longer than " + seconds + " s";
        case ImpulseResponseRead::notFinite:       return "IR not loaded: " + name + " holds samples that are not numbers";
        case ImpulseResponseRead::silent:          return "IR not loaded: " + name + " is silent";
    }

    return {};
}

ImpulseResponseRead readImpulseResponse (const juce::File& file, ImpulseResponse& response)
{
    if (file.isDirectory())
        return ImpulseResponseRead::folder;

    juce::MemoryBlock bytes;

    switch (readRegularFile (file, maxImpulseResponseFileBytes, bytes))
    {
        case FileRead::ok:         break;
        case FileRead::missing:    return ImpulseResponseRead::missing;
        case FileRead::notRegular: return file.isDirectory() ? ImpulseResponseRead::folder : ImpulseResponseRead::specialFile;
        case FileRead::tooLarge:   return ImpulseResponseRead::tooLarge;
        case FileRead::failed:     return ImpulseResponseRead::unreadable;
    }

    return readImpulseResponse (bytes.getData(), bytes.getSize(), file.getFileNameWithoutExtension(), response);
}

ImpulseResponseRead readImpulseResponse (const void* data, size_t size, const juce::String& name, ImpulseResponse& response)
{
    if (size == 0)
        return ImpulseResponseRead::empty;

    if (size > (size_t) maxImpulseResponseFileBytes)
        return ImpulseResponseRead::tooLarge;

    if (isTruncatedRiff (static_cast<const juce::uint8*> (data), size))
        return ImpulseResponseRead::truncated;

    juce::MemoryBlock withoutMetadata;
    bool hasAiffSoundData = false;
    if (hideMetadataChunks (static_cast<const juce::uint8*> (data), size, withoutMetadata, hasAiffSoundData))
        data = withoutMetadata.getData();

    auto stream = std::make_unique<CheckedMemoryStream> (data, size, false);
    auto* source = stream.get(); // owned by the reader from here on
    juce::AudioFormatManager formats;
    registerAudioFileTypes (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

    if (reader == nullptr || ! (reader->sampleRate > 0.0) || ! std::isfinite (reader->sampleRate) || ! readsWholeFrames (*reader))
        return ImpulseResponseRead::notAudio;

    const auto type = typeOfFormatName (reader->getFormatName());

    const auto length = reader->lengthInSamples;

    if (reader->numChannels < 1 || length <= 0 || (type == AudioFileType::aiff && ! hasAiffSoundData))
        return ImpulseResponseRead::noSamples;

    if (reader->numChannels > 2)
        return ImpulseResponseRead::tooManyChannels;

    if ((double) length > maxImpulseResponseSeconds * reader->sampleRate)
        return ImpulseResponseRead::tooLong;

    // A header can claim billions of samples at an absurd rate from a few bytes.
    if (! statedSamplesFit (*reader, (juce::uint64) size))
        return ImpulseResponseRead::truncated;

    if (length > std::numeric_limits<int>::max())
        return ImpulseResponseRead::tooLong;

    const int numChannels = (int) reader->numChannels;
    juce::AudioBuffer<float> samples (numChannels, (int) length);
    samples.clear();
    source->cameShort = false; // the header's parsing may look past the end

    if (! reader->read (&samples, 0, (int) length, 0, true, numChannels > 1) || source->cameShort)
        return ImpulseResponseRead::truncated;

    bool anySound = false;

    for (int c = 0; c < numChannels; ++c)
    {
        for (int i = 0; i < (int) length; ++i)
        {
            const float v = samples.getSample (c, i);

            if (! std::isfinite (v))
                return ImpulseResponseRead::notFinite;

            anySound = anySound || v != 0.0f;
        }
    }

    if (! anySound)
        return ImpulseResponseRead::silent;

    response.samples = std::move (samples);
    response.sampleRate = reader->sampleRate;
    response.name = name;
    return ImpulseResponseRead::ok;
}

} // namespace suvel
