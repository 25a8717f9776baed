#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace suvel
{

/** Which step of replacing a file failed. */
enum class ReplaceStep
{
    done,
    openFailed,   // the temporary file's stream did not open
    writeFailed,  // the stream reported an error after writing; `error` holds its text
    moveFailed    // the temporary file could not be moved over the target
};

struct ReplaceOutcome
{
    ReplaceStep step = ReplaceStep::done;
    juce::String error;
};

/** Writes the bytes into a fresh temporary file beside the target through a 16384-byte stream
    buffer, then moves it over the target, so a reader sees the old or the new file, never a part.
    The temporary file is deleted on every failure. Its name is the target's name followed by
    ".tmp-" and hexadecimal digits: a file left by a crash therefore never ends in the target's
    extension, and the preset loader, which lists "*.json", never takes one for a preset. */
ReplaceOutcome replaceFileContents (const juce::File& target, const std::string& bytes);

/** A fresh, not yet existing temporary file beside the target. */
juce::File temporarySiblingFor (const juce::File& target);

} // namespace suvel
