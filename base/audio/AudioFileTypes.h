#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace suvel
{

/** The audio file types the program reads and writes; FLAC only where the build has it. */
enum class AudioFileType
{
    wav,
    aiff,
    flac
};

/** The file types this build reads and writes: WAV, AIFF and, where the build has it, FLAC. */
void registerAudioFileTypes (juce::AudioFormatManager& formats);

/** Whether this build has the type (FLAC is left out of some builds). */
bool hasAudioFileType (AudioFileType type);

/** "WAV, AIFF, FLAC" or "WAV, AIFF": the types this build reads. */
juce::String readableTypeNames();

/** The type's lower-case name ("wav", "aiff", "flac") and its file extension (".wav", ".aiff", ".flac"). */
juce::String nameOfType (AudioFileType type);
juce::String extensionOfType (AudioFileType type);

/** The type a lower-case name or a file name's extension (".wav", ".aif", ".aiff", ".flac", in any case)
    stands for, whether or not the build has it. */
std::optional<AudioFileType> typeOfName (const juce::String& name);
std::optional<AudioFileType> typeOfExtension (const juce::String& fileName);

/** The type of a reader's format name (the framework's "WAV file", "AIFF file", "FLAC file"). */
AudioFileType typeOfFormatName (const juce::String& formatName);

/** Whether the framework's reader gets through the file's samples. Its WAV and AIFF readers convert
    samples of 8, 16, 24 and 32 bits only, and step through them a 5760-byte buffer at a time: a
    frame larger than that stalls them for good, zero frames a step. */
bool readsWholeFrames (const juce::AudioFormatReader& reader);

/** Whether the samples the reader's header states can be in a file of `fileBytes` bytes. A header of
    a few bytes can claim billions of samples: this is checked before anything is allocated for them.
    WAV and AIFF samples take their whole size in the file; a FLAC frame holds at most 65535 samples
    a channel in no fewer than 12 bytes. */
bool statedSamplesFit (const juce::AudioFormatReader& reader, juce::uint64 fileBytes);

} // namespace suvel
