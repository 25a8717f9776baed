#pragma once

#include "base/files/FileReading.h"
#include "base/files/FileReplacement.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <string_view>

/** The file layer's own calls into the system, one implementation per system
    (SystemFileCallsPosix.cpp, SystemFileCallsWindows.cpp). The framework's file classes are not
    used for these: its input stream opens whatever is there and reads it to the end, its output
    stream lets a short write pass as done, and its moves fall back to copying. */
namespace suvel::systemfiles
{

/** A regular file opened for reading; closed with this object. */
class ReadableFile
{
public:
    ReadableFile() = default;
    ~ReadableFile();

    /** Opens the file if it is a regular file, also through a link. What it is is judged before
        anything is read, and again on what was opened; the open never waits. On failure `error`
        holds the system's text where it gave one. */
    FileRead open (const juce::File& file, juce::String& error);

    /** The size it had when it was opened. */
    juce::int64 getSize() const noexcept { return size; }

    /** Reads at most `maxBytes`: the count read, 0 at the end, or -1 with `error` set. */
    int read (void* destination, int maxBytes, juce::String& error);

    bool seek (juce::int64 position);

private:
    std::intptr_t native = -1; // the descriptor, or on Windows the HANDLE
    juce::int64 size = 0;

    JUCE_DECLARE_NON_COPYABLE (ReadableFile)
};

/** Writes of a new file go to the system in pieces of this size: large enough that a rendered
    file of megabytes takes a few system calls, not hundreds. */
constexpr size_t pieceSize = size_t { 1 } << 20;

/** Creates the file, which must not exist yet, and writes every byte to it: each write is checked
    (a short one too), the file is flushed to the disk and its size checked before it is closed.
    On failure the step and the system's text are returned; the caller deletes the file. */
ReplaceOutcome writeNewFile (const juce::File& file, std::string_view bytes);

/** Renames the file over the target in one step, so the target is replaced whole or not at all;
    never falls back to copying. On failure `error` holds the system's text. */
bool moveOver (const juce::File& file, const juce::File& target, juce::String& error);

/** Whether the two names lead to the same entry: a link is judged itself, not what it leads to. */
bool sameEntry (const juce::File& a, const juce::File& b);

/** Gives the entry a second name, which must not exist yet, without reading it: a hard link, so
    a special file is kept as it is. A symbolic link is kept as the link it is, not what it leads to. */
bool makeSecondName (const juce::File& file, const juce::File& secondName);

/** The system's own text for an error number: errno, or on Windows GetLastError's code. */
juce::String systemErrorText (int error);

/** The text of a write that the system cut short without saying why. */
juce::String shortWriteMessage (juce::int64 written, size_t expected);

} // namespace suvel::systemfiles
