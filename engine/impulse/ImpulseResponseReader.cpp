#include "engine/impulse/ImpulseResponseReader.h"

#include "core/library/FileReading.h"
#include "core/offline/AudioFileTypes.h"
#include "engine/impulse/ImpulseKernel.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

    /** The framework's AIFF parser reads past the end of a category ('cate') chunk it has copied,
        allocates an instrument ('INST') chunk at whatever size its header claims, and walks the
        marker and comment counts ('MARK', 'COMT') a header claims, up to 65535 entries of text each
        from a few bytes. An impulse response needs none of that metadata, so in a copy of the bytes
        such chunks are given a name that parser skips. Walks the chunks as that parser does, noting
        whether there is a sound data ('SSND') chunk: without one that parser takes the file's first
        bytes for samples. False when there is nothing to hide. */
    bool hideAiffMetadataChunks (const juce::uint8* bytes, size_t size, juce::MemoryBlock& copy, bool& hasSoundData)
    {
        hasSoundData = false;

        if (size < 12 || std::memcmp (bytes, "FORM", 4) != 0)
            return false;

        const auto end = std::min ((juce::int64) 8 + (juce::int32) juce::ByteOrder::bigEndianInt (bytes + 4), (juce::int64) size);
        bool hidden = false;

        for (juce::int64 position = 12; position < end && position + 4 <= (juce::int64) size;)
        {
            const auto* chunk = bytes + position;

            const auto isId = [chunk] (const char* id) { return std::memcmp (chunk, id, 4) == 0; };

            if (isId ("cate") || isId ("INST") || isId ("MARK") || isId ("COMT"))
            {
                if (! hidden)
                    copy.replaceAll (bytes, size);

                std::memcpy (static_cast<char*> (copy.getData()) + position, "skip", 4);
                hidden = true;
            }

            hasSoundData = hasSoundData || isId ("SSND");

            if (position + 8 > (juce::int64) size)
                break;

            const auto chunkEnd = position + 8 + (juce::int64) juce::ByteOrder::bigEndianInt (chunk + 4);
            position = chunkEnd + (chunkEnd & 1);
        }

        return hidden;
    }
}

juce::String describeImpulseResponseRead (ImpulseResponseRead result, const juce::String& name)
{
    const auto seconds = juce::String ((int) maxImpulseResponseSeconds);

    switch (result)
    {
        case ImpulseResponseRead::ok:              return "IR loaded: " + name;
        case ImpulseResponseRead::missing:         return "IR not found: " + name;
        case ImpulseResponseRead::folder:          return "IR not loaded: " + name + " is a folder";
        case ImpulseResponseRead::specialFile:     return "IR not loaded: " + name + " is not a regular file";
        case ImpulseResponseRead::unreadable:      return "IR not loaded: " + name + " cannot be read";
        case ImpulseResponseRead::tooLarge:        return "IR not loaded: " + name + " is larger than 64 MiB";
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
    if (hideAiffMetadataChunks (static_cast<const juce::uint8*> (data), size, withoutMetadata, hasAiffSoundData))
        data = withoutMetadata.getData();

    auto stream = std::make_unique<CheckedMemoryStream> (data, size, false);
    auto* source = stream.get(); // owned by the reader from here on
    juce::AudioFormatManager formats;
    registerAudioFileTypes (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

    if (reader == nullptr || ! (reader->sampleRate > 0.0) || ! std::isfinite (reader->sampleRate))
        return ImpulseResponseRead::notAudio;

    const auto type = typeOfFormatName (reader->getFormatName());

    // WAV and AIFF samples take whole bytes; the framework divides by the bytes of a frame.
    if (type != AudioFileType::flac && reader->bitsPerSample < 8)
        return ImpulseResponseRead::notAudio;

    const auto length = reader->lengthInSamples;

    if (reader->numChannels < 1 || length <= 0 || (type == AudioFileType::aiff && ! hasAiffSoundData))
        return ImpulseResponseRead::noSamples;

    if (reader->numChannels > 2)
        return ImpulseResponseRead::tooManyChannels;

    if ((double) length > maxImpulseResponseSeconds * reader->sampleRate)
        return ImpulseResponseRead::tooLong;

    // A header can claim billions of samples at an absurd rate from a few bytes: uncompressed samples
    // must fit in the bytes there are before anything is allocated for them.
    const auto bytesPerSample = (juce::uint64) std::max (1u, (reader->bitsPerSample + 7) / 8);
    if (type != AudioFileType::flac
        && (juce::uint64) length * reader->numChannels * bytesPerSample > (juce::uint64) size)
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
