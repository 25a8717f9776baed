/*
 * Keeps the program's fixed texts as compile-time constants: a summary, the usage line, a
 * description, the exit statuses and one row per option. The parser finds an argument's row by its
 * long or short name and learns from valueName whether a value follows. The help text is laid out
 * from the same rows in table order. A new row also needs an applier under the same long name, or
 * the parser refuses the option.
 */
#pragma once

// suvel-render's options and texts, read by the parser, by --help and by the manual page's generator
// (tools/make_man_page.cpp), so that the three cannot disagree. Plain C++: the generator links no JUCE.

namespace suvel::cli
{

/** One option as the user sees it: its names, the name of its value (null for a switch) and its help,
    lines split by '\n'. */
struct RenderOptionInfo
{
    // Matched after a leading --; every row has one, and it is also the key the parser uses to
    // find the option's applier.
    const char* longName;
    // One letter matched after a single -, or nullptr when the option has no short form.
    const char* shortName;
    // Non-null makes the parser take a value, attached with = or as the next argument; its text
    // appears in the help and in the error for a missing value.
    const char* valueName;
    // The help lays out each line separated by '\n' at column 30.
    const char* help;
};

inline constexpr const char* renderSummary = "run audio files through the Orlavi Suvel processor (re-amping, batch renders)";
inline constexpr const char* renderUsage = "suvel-render [options] INPUT...";

inline constexpr const char* renderDescription =
    "Runs audio files through the Orlavi Suvel processor, as the plug-in plays them, and writes\n"
    "stereo files of the input's length plus the tail. A mono input feeds both sides.\n"
    "A folder as INPUT renders the audio files in it. Several inputs render in parallel.";

inline constexpr const char* renderExitStatus =
    "0 when every input rendered, 1 when some failed, 2 when nothing could start\n"
    "(a wrong option, preset, state or parameter).";

// Row order is the order shown by --help; lookup returns the first row that matches, so every name
// must be unique.
inline constexpr RenderOptionInfo renderOptionTable[] {
    { "preset", "p", "NAME|FILE",
      "a preset by name, as the library shows it (any case), or a preset file (.suvel.json,\n"
      "as saved or imported); default: Init" },
    { "state", "s", "FILE",
      "a host state block saved by the plug-in, or the standalone program's\n"
      "\"Save current state...\" file" },
    { "set", nullptr, "ID=VALUE",
      "set a parameter by its id, in its own units (repeatable; applied after the preset)" },
    { "ir", nullptr, "FILE",
      "a cabinet impulse response (WAV, AIFF or FLAC, at most 5 s) for Mic 1; chooses \"Custom IR\"" },
    { "ir2", nullptr, "FILE", "a second impulse response, for Mic 2 (\"Mic Balance\" blends the two)" },
    { "output", "o", "PATH",
      "the output file (one input), or folder (several inputs, or a folder as INPUT);\n"
      "default: beside each input, named <input>-suvel" },
    { "oversampling", nullptr, "1|2|4|8", "the amplifier's oversampling; default: the sound's own" },
    { "tail", nullptr, "SECONDS",
      "a tail of this length after the input; default: until the tail falls below -90 dBFS,\n"
      "at most 30 s" },
    { "rate", nullptr, "HZ", "render at this rate (the input is resampled when its rate differs);\n"
                             "44100 to 192000" },
    { "block", nullptr, "N", "the host block size, 1 to 8192; default 128" },
    { "format", nullptr, "wav|flac|aiff", "the output's file type; default: the input's" },
    { "bits", nullptr, "16|24|32f", "the output's samples; default: 24-bit, or 32-bit float for a float input" },
    { "force", "f", nullptr, "replace output files that exist" },
    { "capture", nullptr, "FILE", "play this capture (.nam) as the amplifier" },
    { "capture-only", nullptr, nullptr,
      "render the capture alone, no other stage (the input's rate must be the capture's)" },
    { "list-presets", nullptr, nullptr, "print the library's presets (bank, type, name) and exit" },
    { "library", nullptr, "DIR", "use this library folder instead of the user's; either is only read, never written" },
    { "quiet", "q", nullptr, "no progress" },
    { "help", "h", nullptr, "print this help and exit" },
    { "version", nullptr, nullptr, "print the version and exit" },
};

} // namespace suvel::cli
