/*
 * Checks both text directions for registry entries as parameterised gtest cases. textFromValue
 * must give an exact display string whose number of decimals varies by entry. valueFromText must
 * accept numbers with optional unit suffixes and scale prefixes, choice names, indices and switch
 * words, clamping what it reads to the entry's range. When valueFromText fails, it returns the
 * caller's fallback and clears its bool out-parameter, and the typed cases check both. Each case
 * reads the shared registry through the lookup helper.
 */
#include "core/parameters/ParameterRegistry.h"

#include <gtest/gtest.h>

using namespace suvel;

namespace
{
    // Looks up an entry by its exact id. The cases below use only ids that the registry tests also
    // find.
    const Parameter& parameterTextEntryFor (const char* id) { return parameterRegistry()[(size_t) indexOfParameter (id)]; }
} // namespace

// One display case: the value to format and the exact string expected back.
struct DisplayCase
{
    const char* id;
    float value;
    const char* text;
};

// Names a failing case by id and value in gtest output.
void PrintTo (const DisplayCase& c, std::ostream* os) { *os << c.id << " " << c.value; }

class ParameterDisplayText : public ::testing::TestWithParam<DisplayCase> {};

TEST_P (ParameterDisplayText, UsesDecimalsFromTheStep)
{
    const auto& c = GetParam();
    EXPECT_EQ (parameterTextEntryFor (c.id).textFromValue (c.value), c.text) << c.id;
}

// The number of decimals differs by entry. input.impedance and chorus.rate show two, input.trim,
// tempo.bpm and amp.gain show one, and cab.highcut and delay.time show none.
INSTANTIATE_TEST_SUITE_P (Registry, ParameterDisplayText,
                          ::testing::Values (DisplayCase { "input.trim", -3.0f, "-3.0" },
                                             DisplayCase { "input.impedance", 1.0f, "1.00" },
                                             DisplayCase { "chorus.rate", 0.8f, "0.80" },
                                             DisplayCase { "cab.highcut", 8500.0f, "8500" },
                                             DisplayCase { "tempo.bpm", 120.0f, "120.0" },
                                             DisplayCase { "delay.time", 375.0f, "375" },
                                             DisplayCase { "amp.gain", 4.8f, "4.8" }));

// One typed-text case: the id, the text as UTF-8, whether parsing should succeed, and the
// resulting value.
struct TypedCase
{
    const char* id;
    const char* text;
    bool ok;
    float value; // expected when ok; otherwise the fallback must come back
};

// Prints the typed text quoted, so leading and trailing spaces stay visible in failures.
void PrintTo (const TypedCase& c, std::ostream* os) { *os << c.id << " '" << c.text << "'"; }

class ParameterTypedText : public ::testing::TestWithParam<TypedCase> {};

TEST_P (ParameterTypedText, ParsesNumbersWithUnitsChoiceNamesAndSwitchWords)
{
    const auto& c = GetParam();
    // A value no successful case expects, so a match can only come from the fallback path.
    constexpr float fallback = -1234.5f;
    // ok starts opposite to the expected result, so the check passes only if valueFromText sets
    // the flag itself.
    bool ok = ! c.ok;
    // The case text is decoded as UTF-8, so multibyte unit symbols reach the parser as characters
    // rather than as separate bytes.
    const auto value = parameterTextEntryFor (c.id).valueFromText (juce::String (juce::CharPointer_UTF8 (c.text)), fallback, ok);

    EXPECT_EQ (ok, c.ok) << c.id << " '" << c.text << "'";
    EXPECT_NEAR (value, c.ok ? c.value : fallback, 1.0e-4f) << c.id << " '" << c.text << "'";
}

// Traced cases: "2 kHz" is multiplied by 1000. " 8,5khz" takes a comma as the decimal point,
// ignores case and surrounding space. "30000" clamps to 20000, and "1e4" is refused. On the
// millisecond entry "0.5 s" becomes 500 and "-0.5s" clamps to 20. "1500ms" on reverb.decay becomes
// 1.5. dBFS passes for output.ceiling but not input.trim. A lone sign or point, a doubled sign,
// two points and blank text fail. Whole choice names match in any case, and so does a bare index.
// Switch words work only on switch entries.
INSTANTIATE_TEST_SUITE_P (
    Registry, ParameterTypedText,
    ::testing::Values (TypedCase { "cab.highcut", "2 kHz", true, 2000.0f },
                       TypedCase { "cab.highcut", " 8,5khz", true, 8500.0f },
                       TypedCase { "cab.highcut", "8500hz", true, 8500.0f },
                       TypedCase { "cab.highcut", "8500 Hz ", true, 8500.0f },
                       TypedCase { "cab.highcut", "30000", true, 20000.0f },
                       TypedCase { "cab.highcut", "1e4", false, 0.0f },
                       TypedCase { "delay.time", "0.5 s", true, 500.0f },
                       TypedCase { "delay.time", "-0.5s", true, 20.0f },
                       TypedCase { "reverb.decay", "1500ms", true, 1.5f },
                       TypedCase { "reverb.decay", "12 s", true, 12.0f },
                       TypedCase { "output.ceiling", "-3 dB", true, -3.0f },
                       TypedCase { "output.ceiling", "-3dbfs", true, -3.0f },
                       TypedCase { "input.trim", "-3 dBFS", false, 0.0f },
                       TypedCase { "input.trim", "+3", true, 3.0f },
                       TypedCase { "input.trim", ".5", true, 0.5f },
                       TypedCase { "input.trim", "5.", true, 5.0f },
                       TypedCase { "input.trim", "1-2", false, 0.0f },
                       TypedCase { "input.trim", "+-5", false, 0.0f },
                       TypedCase { "input.trim", "1.2.3", false, 0.0f },
                       TypedCase { "input.trim", "-", false, 0.0f },
                       TypedCase { "input.trim", ".", false, 0.0f },
                       TypedCase { "input.impedance", "1.5 M\xce\xa9", true, 1.5f },
                       TypedCase { "input.impedance", "1.5m\xce\xa9", true, 1.5f },
                       TypedCase { "input.impedance", "1.5 MOhm", true, 1.5f },
                       TypedCase { "amp.gain", "7", true, 7.0f },
                       TypedCase { "amp.gain", "7 dB", false, 0.0f },
                       TypedCase { "amp.gain", "", false, 0.0f },
                       TypedCase { "amp.gain", "  \t ", false, 0.0f },
                       TypedCase { "tempo.bpm", "128 bpm", true, 128.0f },
                       TypedCase { "cab.model", "obsidian 4X12", true, 2.0f },
                       TypedCase { "cab.model", " Custom IR ", true, 3.0f },
                       TypedCase { "cab.model", "1", true, 1.0f },
                       TypedCase { "cab.model", "Obsidian", false, 0.0f },
                       TypedCase { "delay.enabled", "On", true, 1.0f },
                       TypedCase { "delay.enabled", "no", true, 0.0f },
                       TypedCase { "delay.enabled", "maybe", false, 0.0f },
                       TypedCase { "amp.gain", "on", false, 0.0f }));
