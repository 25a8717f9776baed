/*
 * Parses the command line into RenderOptions in one left-to-right pass. Each argument is either an
 * input or an option found in renderOptionTable. The option's row says whether it takes a value,
 * and the applier stored under its long name checks that value and stores it. A repeated option
 * overwrites the earlier one, except --set, which collects every occurrence. usageText lays out
 * the same table as aligned help.
 */
#include "cli/RenderOptions.h"

#include "cli/RenderOptionTable.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

namespace suvel::cli
{
namespace
{
/** What an option sets; false with a one-line reason in `error` when its value is wrong. */
using Apply = std::function<bool (RenderOptions&, const juce::String& value, juce::String& error)>;

/** A whole decimal number, nothing else. */
bool readInteger (const juce::String& text, int& value)
{
    // Nine digits at most keeps the value within an int; signs, spaces and decimal points are
    // refused, so -5 and 1e3 both fail.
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
    // strtod skips leading whitespace and stops at the first character it cannot use; the checks
    // require the whole text consumed, a finite value and no leading space, so 2s, inf and " 2"
    // fail.
    value = std::strtod (raw.c_str(), &end);
    return ! raw.empty() && end == raw.c_str() + raw.size() && std::isfinite (value) && ! std::isspace ((unsigned char) raw[0]);
}

Apply setSwitch (bool RenderOptions::*member)
{
    // A pointer-to-member lets one lambda shape serve every switch; setText below does the same
    // for text options.
    return [member] (RenderOptions& o, const juce::String&, juce::String&) { o.*member = true; return true; };
}

Apply setText (juce::String RenderOptions::*member)
{
    return [member] (RenderOptions& o, const juce::String& v, juce::String&) { o.*member = v; return true; };
}

/** What each option of renderOptionTable sets, by its long name. */
const std::map<std::string, Apply>& appliers()
{
    // Built on the first call and kept for the rest of the program.
    static const std::map<std::string, Apply> table {
        { "preset", setText (&RenderOptions::preset) },
        { "state", setText (&RenderOptions::stateFile) },
        { "set", [] (RenderOptions& o, const juce::String& v, juce::String& error)
          {
              if (! v.containsChar ('='))
              {
                  error = "--set needs ID=VALUE, not \"" + v + "\"";
                  return false;
              }

              // Kept raw and in the order given; ids and values are checked later, against the
              // parameter registry.
              o.settings.add (v);
              return true;
          } },
        { "ir", [] (RenderOptions& o, const juce::String& v, juce::String&) { o.impulseResponses[0] = v; return true; } },
        { "ir2", [] (RenderOptions& o, const juce::String& v, juce::String&) { o.impulseResponses[1] = v; return true; } },
        { "output", setText (&RenderOptions::output) },
        { "oversampling", [] (RenderOptions& o, const juce::String& v, juce::String& error)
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
        { "tail", [] (RenderOptions& o, const juce::String& v, juce::String& error)
          {
              // Fractions are accepted, so 1.5 is fine; 0 and 600 are both inside the range.
              if (! readNumber (v, o.tailSeconds) || o.tailSeconds < 0.0 || o.tailSeconds > 600.0)
              {
                  error = "--tail must be a number of seconds from 0 to 600";
                  return false;
              }

              return true;
          } },
        { "rate", [] (RenderOptions& o, const juce::String& v, juce::String& error)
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
        { "block", [] (RenderOptions& o, const juce::String& v, juce::String& error)
          {
              if (! readInteger (v, o.blockSize) || o.blockSize < 1 || o.blockSize > 8192)
              {
                  error = "--block must be a whole number from 1 to 8192";
                  return false;
              }

              return true;
          } },
        { "format", [] (RenderOptions& o, const juce::String& v, juce::String& error)
          {
              // Lower-cased first, so FLAC and Wav are accepted.
              o.format = typeOfName (v.toLowerCase());
              if (! o.format)
              {
                  error = "--format must be wav, flac or aiff";
                  return false;
              }

              return true;
          } },
        { "bits", [] (RenderOptions& o, const juce::String& v, juce::String& error)
          {
              // Both 32f and plain 32 mean 32-bit float; any other text leaves 0, which is
              // refused.
              o.bits = v == "16" ? 16 : v == "24" ? 24 : (v == "32f" || v == "32") ? 32 : 0;
              if (o.bits == 0)
              {
                  error = "--bits must be 16, 24 or 32f";
                  return false;
              }

              return true;
          } },
        { "force", setSwitch (&RenderOptions::force) },
        { "capture", setText (&RenderOptions::captureFile) },
        { "capture-only", setSwitch (&RenderOptions::captureOnly) },
        { "list-presets", setSwitch (&RenderOptions::listPresets) },
        { "library", setText (&RenderOptions::library) },
        { "quiet", setSwitch (&RenderOptions::quiet) },
        { "help", setSwitch (&RenderOptions::help) },
        { "version", setSwitch (&RenderOptions::version) },
    };

    return table;
}

const RenderOptionInfo* findOption (const juce::String& name, bool isShort)
{
    // Short names are compared only in rows that have one.
    for (const auto& option : renderOptionTable)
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

        // A lone - is an input rather than an option, and after -- every argument is an input,
        // even one that starts with -.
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
        // Short options are single names, not bundles: -fq is looked up as the one name fq and
        // refused.
        auto name = argument.substring (isLong ? 2 : 1);
        std::optional<juce::String> attached;

        // Only long options take name=value, split at the first =, so --tail=2.5 gives tail and
        // 2.5 and --set=gain=3 gives the value gain=3.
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
            // Otherwise the next argument is taken as the value even if it starts with -, so -o
            // -x.wav sets the output to -x.wav.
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
            // Example: --force=yes is refused, since force is a switch.
            error = "--" + name + " takes no value";
            return false;
        }

        const auto applier = appliers().find (option->longName);
        if (applier == appliers().end())
        {
            jassertfalse; // an option of the table that nothing reads
            error = "unknown option " + argument;
            return false;
        }

        if (! applier->second (options, value, error))
            return false;
    }

    return true;
}

juce::String usageText()
{
    juce::String text;
    text << "usage: " << renderUsage << "\n\n" << renderDescription << "\n"
        #if JUCE_USE_FLAC
         << "Reads WAV, AIFF and FLAC files.\n"
        #else
         << "Reads WAV and AIFF files.\n"
        #endif
         << "\noptions:\n";

    for (const auto& option : renderOptionTable)
    {
        // Rows with a short name begin as "  -p, "; the others get six spaces so the long names
        // line up.
        juce::String names = option.shortName != nullptr ? juce::String ("  -") + option.shortName + ", " : juce::String ("      ");
        names << "--" << option.longName;
        if (option.valueName != nullptr)
            names << " " << option.valueName;

        const auto helpLines = juce::StringArray::fromLines (option.help);
        text << names.paddedRight (' ', 30);
        // Names of 30 characters or more leave no gap, so the help starts on a new line at column
        // 30.
        if (names.length() >= 30)
            text << "\n" << juce::String().paddedRight (' ', 30);

        // Continuation lines of a multi-line help are indented to the same column.
        text << helpLines.joinIntoString ("\n" + juce::String().paddedRight (' ', 30)) << "\n";
    }

    text << "\nexit status: " << renderExitStatus << "\n";
   #if ! JUCE_USE_FLAC
    text << "This build reads and writes no FLAC files.\n";
   #endif
    return text;
}

} // namespace suvel::cli
