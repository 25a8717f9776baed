#include "cli/RenderOptions.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace suvel::cli
{
namespace
{
using Apply = std::function<bool (RenderOptions&, const juce::String& value, juce::String& error)>;

/** One option: its names, the name of its value (empty for a switch), its help and what it sets. */
struct OptionEntry
{
    const char* longName;
    const char* shortName;
    const char* valueName;
    const char* help;
    Apply apply;
};

/** A whole decimal number, nothing else. */
bool readInteger (const juce::String& text, int& value)
{
    if (text.isEmpty() || text.length() > 9 || ! text.containsOnly ("0123456789"))
        return false;

    value = text.getIntValue();
    return true;
}

/** A finite decimal number, nothing else (no unit, no trailing text). */
bool readNumber (const juce::String& text, double& value)
{
    const auto raw = text.toStdString();
    char* end = nullptr;
    value = std::strtod (raw.c_str(), &end);
    return ! raw.empty() && end == raw.c_str() + raw.size() && std::isfinite (value) && ! std::isspace ((unsigned char) raw[0]);
}

Apply setSwitch (bool RenderOptions::*member)
{
    return [member] (RenderOptions& o, const juce::String&, juce::String&) { o.*member = true; return true; };
}

Apply setText (juce::String RenderOptions::*member)
{
    return [member] (RenderOptions& o, const juce::String& v, juce::String&) { o.*member = v; return true; };
}

const std::vector<OptionEntry>& optionTable()
{
    static const std::vector<OptionEntry> table {
        { "preset", "p", "NAME|FILE",
          "a preset by name, as the library shows it (any case), or a preset file (.suvel.json,\n"
          "as saved or imported); default: Init",
          setText (&RenderOptions::preset) },
        { "state", "s", "FILE",
          "a host state block saved by the plug-in, or the standalone program's\n"
          "\"Save current state...\" file",
          setText (&RenderOptions::stateFile) },
        { "set", nullptr, "ID=VALUE",
          "set a parameter by its id, in its own units (repeatable; applied after the preset)",
          [] (RenderOptions& o, const juce::String& v, juce::String& error)
          {
              if (! v.containsChar ('='))
              {
                  error = "--set needs ID=VALUE, not \"" + v + "\"";
                  return false;
              }

              o.settings.add (v);
              return true;
          } },
        { "ir", nullptr, "FILE",
          "a cabinet impulse response (WAV, AIFF or FLAC, at most 5 s) for Mic 1; chooses \"Custom IR\"",
          [] (RenderOptions& o, const juce::String& v, juce::String&) { o.impulseResponses[0] = v; return true; } },
        { "ir2", nullptr, "FILE", "a second impulse response, for Mic 2 (\"Mic Balance\" blends the two)",
          [] (RenderOptions& o, const juce::String& v, juce::String&) { o.impulseResponses[1] = v; return true; } },
        { "output", "o", "PATH",
          "the output file (one input), or folder (several inputs, or a folder as INPUT);\n"
          "default: beside each input, named <input>-suvel",
          setText (&RenderOptions::output) },
        { "oversampling", nullptr, "1|2|4|8", "the amplifier's oversampling; default: the sound's own",
          [] (RenderOptions& o, const juce::String& v, juce::String& error)
          {
              int factor = 0;
              if (! readInteger (v, factor) || (factor != 1 && factor != 2 && factor != 4 && factor != 8))
              {
                  error = "--oversampling must be 1, 2, 4 or 8";
                  return false;
              }

              o.oversamplingFactor = factor;
              return true;
          } },
        { "tail", nullptr, "SECONDS",
          "a tail of this length after the input; default: until the tail falls below -90 dBFS,\n"
          "at most 30 s",
          [] (RenderOptions& o, const juce::String& v, juce::String& error)
          {
              if (! readNumber (v, o.tailSeconds) || o.tailSeconds < 0.0 || o.tailSeconds > 600.0)
              {
                  error = "--tail must be a number of seconds from 0 to 600";
                  return false;
              }

              return true;
          } },
        { "rate", nullptr, "HZ", "render at this rate (the input is resampled when its rate differs);\n"
                                 "44100 to 192000",
          [] (RenderOptions& o, const juce::String& v, juce::String& error)
          {
              int rate = 0;
              if (! readInteger (v, rate) || rate < 44100 || rate > 192000)
              {
                  error = "--rate must be a whole number of Hz from 44100 to 192000";
                  return false;
              }

              o.sampleRate = rate;
              return true;
          } },
        { "block", nullptr, "N", "the host block size, 1 to 8192; default 128",
          [] (RenderOptions& o, const juce::String& v, juce::String& error)
          {
              if (! readInteger (v, o.blockSize) || o.blockSize < 1 || o.blockSize > 8192)
              {
                  error = "--block must be a whole number from 1 to 8192";
                  return false;
              }

              return true;
          } },
        { "format", nullptr, "wav|flac|aiff", "the output's file type; default: the input's",
          [] (RenderOptions& o, const juce::String& v, juce::String& error)
          {
              o.format = typeOfName (v.toLowerCase());
              if (! o.format)
              {
                  error = "--format must be wav, flac or aiff";
                  return false;
              }

              return true;
          } },
        { "bits", nullptr, "16|24|32f", "the output's samples; default: 24-bit, or 32-bit float for a float input",
          [] (RenderOptions& o, const juce::String& v, juce::String& error)
          {
              o.bits = v == "16" ? 16 : v == "24" ? 24 : (v == "32f" || v == "32") ? 32 : 0;
              if (o.bits == 0)
              {
                  error = "--bits must be 16, 24 or 32f";
                  return false;
              }

              return true;
          } },
        { "force", "f", nullptr, "replace output files that exist", setSwitch (&RenderOptions::force) },
        { "capture", nullptr, "FILE", "play this capture (.nam) as the amplifier", setText (&RenderOptions::captureFile) },
        { "capture-only", nullptr, nullptr,
          "render the capture alone, no other stage (the input's rate must be the capture's)",
          setSwitch (&RenderOptions::captureOnly) },
        { "list-presets", nullptr, nullptr, "print the library's presets (bank, type, name) and exit",
          setSwitch (&RenderOptions::listPresets) },
        { "library", nullptr, "DIR",
          "use this library folder instead of the user's; either is only read, never written",
          setText (&RenderOptions::library) },
        { "quiet", "q", nullptr, "no progress", setSwitch (&RenderOptions::quiet) },
        { "help", "h", nullptr, "print this help and exit", setSwitch (&RenderOptions::help) },
        { "version", nullptr, nullptr, "print the version and exit", setSwitch (&RenderOptions::version) },
    };

    return table;
}

const OptionEntry* findOption (const juce::String& name, bool isShort)
{
    for (const auto& option : optionTable())
        if (isShort ? (option.shortName != nullptr && name == option.shortName) : name == option.longName)
            return &option;

    return nullptr;
}
} // namespace

bool parseRenderOptions (const juce::StringArray& arguments, RenderOptions& options, juce::String& error)
{
    bool onlyInputs = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        if (onlyInputs || argument == "-" || ! argument.startsWithChar ('-'))
        {
            options.inputs.add (argument);
            continue;
        }

        if (argument == "--")
        {
            onlyInputs = true;
            continue;
        }

        const bool isLong = argument.startsWith ("--");
        auto name = argument.substring (isLong ? 2 : 1);
        std::optional<juce::String> attached;

        if (isLong && name.containsChar ('='))
        {
            attached = name.fromFirstOccurrenceOf ("=", false, false);
            name = name.upToFirstOccurrenceOf ("=", false, false);
        }

        const auto* option = findOption (name, ! isLong);

        if (option == nullptr)
        {
            error = "unknown option " + argument;
            return false;
        }

        juce::String value;

        if (option->valueName != nullptr)
        {
            if (attached)
                value = *attached;
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
            {
                error = argument + " needs a value (" + option->valueName + ")";
                return false;
            }
        }
        else if (attached)
        {
            error = "--" + name + " takes no value";
            return false;
        }

        if (! option->apply (options, value, error))
            return false;
    }

    return true;
}

juce::String usageText()
{
    juce::String text = "usage: suvel-render [options] INPUT...\n\n"
                        "Runs audio files (WAV, AIFF"
                       #if JUCE_USE_FLAC
                        ", FLAC"
                       #endif
                        ") through the Orlavi Suvel processor, as the plug-in plays them, and writes\n"
                        "stereo files of the input's length plus the tail. A mono input feeds both sides.\n"
                        "A folder as INPUT renders the audio files in it. Several inputs render in parallel.\n\n"
                        "options:\n";

    for (const auto& option : optionTable())
    {
        juce::String names = option.shortName != nullptr ? juce::String ("  -") + option.shortName + ", " : juce::String ("      ");
        names << "--" << option.longName;
        if (option.valueName != nullptr)
            names << " " << option.valueName;

        const auto helpLines = juce::StringArray::fromLines (option.help);
        text << names.paddedRight (' ', 30);
        if (names.length() >= 30)
            text << "\n" << juce::String().paddedRight (' ', 30);

        text << helpLines.joinIntoString ("\n" + juce::String().paddedRight (' ', 30)) << "\n";
    }

    text << "\nexit status: 0 when every input rendered, 1 when some failed, 2 when nothing could start\n"
            "(a wrong option, preset, state or parameter).\n";
   #if ! JUCE_USE_FLAC
    text << "This build reads and writes no FLAC files.\n";
   #endif
    return text;
}

} // namespace suvel::cli
