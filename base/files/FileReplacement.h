#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

namespace suvel
{

/** Which step of replacing a file failed. */
enum class ReplaceStep
{
    done,
    openFailed,   // the temporary file could not be created
    writeFailed,  // not every byte reached the disk
    moveFailed    // the temporary file could not be moved over the target
};

struct ReplaceOutcome
{
    ReplaceStep step = ReplaceStep::done;
    juce::String error; // the system's text for the failed step
};

/** Writes the bytes into a fresh temporary file beside the target in pieces of 16384 bytes, then
    moves it over the target, so a reader sees the old or the new file, never a part. Every write
    is checked (a short one too), the file is flushed to the disk and its size checked before the
    move; on any failure the target keeps its old contents and the temporary file is deleted.
    Its name is the target's name followed by ".tmp-" and hexadecimal digits: a file left by a
    crash therefore never ends in the target's extension, and the preset loader, which lists
    "*.json", never takes one for a preset. */
ReplaceOutcome replaceFileContents (const juce::File& target, std::string_view bytes);

/** A fresh, not yet existing temporary file beside the target. */
juce::File temporarySiblingFor (const juce::File& target);

} // namespace suvel
