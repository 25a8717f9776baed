#pragma once

#include "base/audio/AudioFileTypes.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace suvel::cli
{

/** Everything the command line asks for, as given; checked against the library and the files later. */
struct RenderOptions
{
    juce::StringArray inputs;
    juce::String preset;                 // a preset name, or a preset file
    juce::String stateFile;
    juce::StringArray settings;          // "ID=VALUE", in the order given
    juce::String impulseResponses[2];    // cabinet response files for Mic 1 and Mic 2; empty: none
    juce::String output;
    int oversamplingFactor = 0;          // 1, 2, 4 or 8; 0: the sound's own
    double tailSeconds = -1.0;           // below 0: until the tail dies away
    double sampleRate = 0.0;             // 0: the input's
    int blockSize = 128;
    std::optional<AudioFileType> format; // none: by the output's name or the input
    int bits = 0;                        // 16, 24 or 32 (float); 0: by the input
    juce::String library;                // empty: the user's
    juce::String captureFile;            // a capture (.nam) the amplifier plays
    bool captureOnly = false;            // the capture alone, no other stage
    bool listPresets = false;
    bool quiet = false;
    bool force = false;
    bool help = false;
    bool version = false;
};

/** Reads the arguments (without the program's name). False with a one-line reason in `error`. */
bool parseRenderOptions (const juce::StringArray& arguments, RenderOptions& options, juce::String& error);

/** The --help text, built from the same table of options that the parser reads. */
juce::String usageText();

} // namespace suvel::cli
