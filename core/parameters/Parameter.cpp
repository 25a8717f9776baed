/*
 * Turns a registry entry into a JUCE range and converts between plain values and text. range
 * builds a linear or logarithmic normalisable range, and snapped clamps a double into float and
 * then onto that range. valueFromText parses with readText before snapping; readText tries a
 * choice's name, then a switch word, then a signed decimal with an optional unit suffix.
 */
#include "core/parameters/Parameter.h"

#include <cfloat>
#include <cmath>

namespace suvel
{

juce::NormalisableRange<float> Parameter::range() const
{
    if (! logScale)
        return { minimum, maximum, step };

    const auto lo = minimum, hi = maximum, interval = step;

    // Log mapping: with lo 20 and hi 20000, x 0.5 gives 20·1000^0.5 ≈ 632; hi / lo and v / lo must
    // be positive for the logs to be finite.
    return { lo, hi,
             [lo, hi] (float, float, float x) { return lo * std::pow (hi / lo, x); },
             [lo, hi] (float, float, float v) { return std::log (v / lo) / std::log (hi / lo); },
             [lo, hi, interval] (float, float, float v)
             {
                 // Rounds onto the step grid counted from lo, then clamps: lo 20, step 10 and v 34
                 // give 20 + round (1.4)·10 = 30.
                 const auto s = lo + std::round ((v - lo) / interval) * interval;
                 return s < lo ? lo : std::min (s, hi);
             } };
}

float Parameter::snapped (double value) const
{
    return range().snapToLegalValue (toParameterFloat (value));
}

float toParameterFloat (double value) noexcept
{
    // Clamping in double before the cast keeps a value such as 1e40 from turning into infinity.
    return (float) juce::jlimit ((double) -FLT_MAX, (double) FLT_MAX, value);
}

juce::String Parameter::textFromValue (float value) const
{
    // With no decimals the framework writes the general form, so whole numbers carry no point.
    const int decimals = step >= 1.0f ? 0 : (step >= 0.099f ? 1 : 2);
    // A step of 0.5 shows one decimal, and a step of 0.01 shows two.
    return juce::String (value, decimals);
}

namespace
{
    // Drops every space and tab, lower-cases ASCII letters and turns commas into points, so "1,5
    // kHz" becomes "1.5khz".
    juce::String normaliseTypedText (const juce::String& text)
    {
        juce::String result;

        for (auto c : text.trim())
        {
            if (c == ' ' || c == '\t')
                continue;

            if (c >= 'A' && c <= 'Z')
                c = (juce::juce_wchar) (c - 'A' + 'a');
            else if (c == ',')
                c = '.';

            result += juce::String::charToString (c);
        }

        return result;
    }

    bool multiplierForSuffix (const juce::String& suffix, const juce::String& unit, double& multiplier)
    {
        multiplier = 1.0;

        if (suffix.isEmpty() || suffix == unit.toLowerCase())
            return true;

        if (unit == "Hz" && suffix == "khz")  { multiplier = 1000.0; return true; }
        if (unit == "ms" && suffix == "s")    { multiplier = 1000.0; return true; }
        if (unit == "s" && suffix == "ms")    { multiplier = 0.001;  return true; }
        if (unit == "dBFS" && suffix == "db") return true;

        if (unit == "MOhm" && (suffix == juce::String (juce::CharPointer_UTF8 ("m\xce\xa9")) || suffix == "mohm"))
            return true;

        return false;
    }
} // namespace

bool Parameter::readText (const juce::String& text, double& value) const
{
    const auto cleaned = normaliseTypedText (text);

    if (cleaned.isEmpty())
        return false;

    // The trimmed text, as typed and ignoring case, is matched against the choice names; a match
    // yields the choice's index.
    if (const int choice = choices.indexOf (text.trim(), true); choice >= 0)
    {
        value = choice;
        return true;
    }

    // The words a host's switch takes.
    if (unit == "bool")
    {
        for (const auto* word : { "on", "yes", "true" })
            if (cleaned == word) { value = 1.0; return true; }

        for (const auto* word : { "off", "no", "false" })
            if (cleaned == word) { value = 0.0; return true; }
    }

    // "-12.5db" splits into "-12.5" and "db"; a sign inside the number, as in "1-2", stays in
    // digits and is rejected below.
    const auto numberPart = cleaned.initialSectionContainingOnly ("0123456789.+-");
    const auto suffix = cleaned.substring (numberPart.length());

    auto digits = numberPart;
    if (digits.startsWithChar ('+') || digits.startsWithChar ('-'))
        digits = digits.substring (1);

    if (digits.isEmpty() || ! digits.containsAnyOf ("0123456789")
        || ! digits.containsOnly ("0123456789.") || digits.indexOfChar ('.') != digits.lastIndexOfChar ('.'))
        return false;

    double multiplier = 1.0;
    if (! multiplierForSuffix (suffix, unit, multiplier))
        return false;

    // With the unit Hz, "5khz" gives 5 × 1000 = 5000.
    value = numberPart.getDoubleValue() * multiplier;
    return std::isfinite (value);
}

float Parameter::valueFromText (const juce::String& text, float fallback, bool& ok) const
{
    double value = 0.0;
    ok = readText (text, value);
    return ok ? snapped (value) : fallback;
}

} // namespace suvel
