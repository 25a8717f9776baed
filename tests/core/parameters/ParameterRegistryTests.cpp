/*
 * Checks the parameter registry that is built from the embedded JSON document. The tests cover its
 * totals, the scope and position of each entry, the rules for range, step and choices, unique ids
 * and exact-match lookup, and the byte-exact embedded text. They also check that one instance is
 * shared across threads, and how entries snap, clamp and map to and from the 0..1 knob range. Each
 * test reads parameterRegistry() afresh. A change to the document therefore shows up here as a
 * failed expectation naming the entry's id.
 */
#include "RegistryTotals.h"

#include "core/parameters/ParameterRegistry.h"

#include <SuvelBinaryData.h>
#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace suvel;

// The documented totals, the one place that writes them out; other tests take them from the
// registry and the factory library.
TEST (ParameterRegistry, HoldsTheDocumentedTotals)
{
    // Totals: 84 entries. 77 of them are host parameters, which is 84 minus the seven non-host ids
    // listed in the next test. The factory library's preset count is a separate total: seven banks
    // of twelve.
    EXPECT_EQ (parameterRegistry().size(), 84u);
    EXPECT_EQ (numParameters, 84);
    EXPECT_EQ (test::hostParameterCount(), 77);
    EXPECT_EQ (test::factoryPresetCount(), 84);

    // logScale is added as 0 or 1, so this loop counts the entries that use the logarithmic knob
    // mapping checked in LogEntriesNormaliseLogarithmically.
    int logEntries = 0;
    for (const auto& entry : parameterRegistry())
        logEntries += entry.logScale;
    EXPECT_EQ (logEntries, 16);
}

TEST (ParameterRegistry, EachEntryHasItsScope)
{
    // Cabinet resources, instance settings and the one visual entry; everything else is for the host.
    const std::map<juce::String, juce::String> notHost { { "visual.ampVariant", "V" }, { "cab.model", "R" },
                                                         { "cab.mic1", "R" },          { "cab.mic2", "R" },
                                                         { "tempo.source", "I" },      { "engine.quality", "I" },
                                                         { "engine.oversampling", "I" } };
    // Any id missing from the map must carry scope P and be reported as a host entry. A new
    // non-host entry in the document fails here until it is added to the map.
    for (const auto& entry : parameterRegistry())
    {
        const auto found = notHost.find (entry.id);
        EXPECT_EQ (entry.scope, found != notHost.end() ? found->second : juce::String ("P")) << entry.id;
        EXPECT_EQ (test::isHostEntry (entry), found == notHost.end()) << entry.id;
    }

    // The visual entry stands among the amplifier's; the instance settings come last, after the
    // bypass and the tempo.
    const std::pair<int, const char*> fixed[] = { { 22, "visual.ampVariant" }, { 79, "global.bypass" },
                                                  { 80, "tempo.bpm" },         { 81, "tempo.source" },
                                                  { 82, "engine.quality" },    { 83, "engine.oversampling" } };
    // With 84 entries the instance settings fill indices 81 to 83, so engine.oversampling is the
    // last index, which LooksUpIdsExactly also expects as numParameters - 1.
    for (const auto& [index, id] : fixed)
        EXPECT_EQ (parameterRegistry()[(size_t) index].id, id);
}

TEST (ParameterRegistry, EntriesAreConsistentByKind)
{
    for (const auto& entry : parameterRegistry())
    {
        SCOPED_TRACE (entry.id.toStdString());
        // Every entry needs a non-empty range, a default inside it and a positive step, because
        // snapping and normalisation divide by the step and by the span.
        EXPECT_LT (entry.minimum, entry.maximum);
        EXPECT_GE (entry.defaultValue, entry.minimum);
        EXPECT_LE (entry.defaultValue, entry.maximum);
        EXPECT_GT (entry.step, 0.0f);

        EXPECT_TRUE (entry.id.isNotEmpty());
        EXPECT_TRUE (entry.label.isNotEmpty());
        EXPECT_TRUE (entry.tooltip.isNotEmpty());

        // The default lies on the step grid: a reset never lands between two legal values.
        const float steps = (entry.defaultValue - entry.minimum) / entry.step;
        EXPECT_NEAR (steps, std::round (steps), 1.0e-3f);

        // Switches are plain 0/1 values stepped by one, which the typed on/off words rely on.
        if (entry.unit == "bool")
        {
            EXPECT_EQ (entry.minimum, 0.0f);
            EXPECT_EQ (entry.maximum, 1.0f);
            EXPECT_EQ (entry.step, 1.0f);
        }

        // Only choices have names for their values, at least two of them, one per step from 0.
        if (entry.unit == "enum")
        {
            EXPECT_GE (entry.choices.size(), 2);
            EXPECT_EQ (entry.minimum, 0.0f);
            // A list of n names spans 0..n-1 in unit steps. For example, cab.model's four names
            // give a maximum of 3, so a choice value is also its index.
            EXPECT_EQ (entry.maximum, (float) entry.choices.size() - 1.0f);
            EXPECT_EQ (entry.step, 1.0f);
            for (const auto& name : entry.choices)
                EXPECT_TRUE (name.isNotEmpty());
        }
        else
        {
            EXPECT_TRUE (entry.choices.isEmpty());
        }

        // The log mapping divides the maximum by the minimum and raises the ratio to a power, so
        // the minimum must be strictly positive. Switches and choices move in whole indices and
        // are kept linear.
        if (entry.logScale)
        {
            EXPECT_GT (entry.minimum, 0.0f);
            EXPECT_NE (entry.unit, "bool");
            EXPECT_NE (entry.unit, "enum");
        }
    }
}

TEST (ParameterRegistry, IdsAreUnique)
{
    std::set<juce::String> ids;
    // insert reports false for an id it already holds, so each duplicate fails once with its id
    // printed.
    for (const auto& entry : parameterRegistry())
        EXPECT_TRUE (ids.insert (entry.id).second) << entry.id;
}

TEST (ParameterRegistry, ReadsTextsExactly)
{
    // Returns a reference into the shared registry, so no entry is copied for these reads.
    const auto entry = [] (int index) -> const Parameter& { return parameterRegistry()[(size_t) index]; };
    const auto& variant = entry (ParameterIndex::visualAmpVariant);
    ASSERT_EQ (variant.choices.size(), 3);
    // Compares against the exact UTF-8 bytes, so the text must reach the registry without any
    // change of encoding.
    EXPECT_EQ (variant.choices[0], juce::String (juce::CharPointer_UTF8 ("Amp 1 \xe2\x80\x94 Obsidian")));
    // Joining the names checks the count, order and spelling of all cabinet choices in one
    // comparison.
    EXPECT_EQ (entry (ParameterIndex::cabModel).choices.joinIntoString ("; "), "Bloom 2x12; Suvel 1x12; Obsidian 4x12; Custom IR");
    EXPECT_EQ (entry (ParameterIndex::inputImpedance).unit, "MOhm");
    // amp.gain has no unit, so the typed-text tests reject "7 dB" for it.
    EXPECT_EQ (entry (ParameterIndex::ampGain).unit, "");
    EXPECT_EQ (entry (ParameterIndex::ampGain).label, "Gain");
    EXPECT_EQ (entry (ParameterIndex::outputCeiling).tooltip, "Sets the sample-peak ceiling; not a true-peak guarantee.");
    // Index 7 of the division choices is also where the snapping case 7.4 lands.
    EXPECT_EQ (entry (ParameterIndex::delayDivision).choices[7], "1/8D");
}

TEST (ParameterRegistry, EmbeddedDocumentIsByteExact)
{
    const auto* bytes = SuvelBinary::parameter_registry_json;
    const auto size = (size_t) SuvelBinary::parameter_registry_jsonSize;
    // Byte count of the embedded resource. Any change to line ends or encoding alters it along
    // with the digest.
    EXPECT_EQ (size, 43470u);

    // The document's own digest: any byte changed, added or lost on the way in changes it.
    EXPECT_EQ (juce::SHA256 (bytes, size).toHexString(), "a74fcc468912e8794e5501d73c7afec6f72250260e1ba43d6896a3691dc4aa82");

    // Windows line ends throughout, kept as they are; no line end after the closing brace.
    const std::string text (bytes, size);
    // rfind with start position 0 can only match at the very beginning, so this is a starts-with
    // test: any other result is npos.
    EXPECT_EQ (text.rfind ("{\r\n  \"schemaVersion\": 1,\r\n", 0), 0u);
    // The final 8 bytes are CR LF, two spaces, the closing bracket, CR LF and the closing brace: 2
    // + 2 + 1 + 2 + 1 = 8.
    EXPECT_EQ (text.substr (size - 8), "\r\n  ]\r\n}");
    int bareLineFeeds = 0;
    for (size_t i = 0; i < size; ++i)
        bareLineFeeds += text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
    EXPECT_EQ (bareLineFeeds, 0);

    // The three em dashes arrive as their UTF-8 bytes.
    size_t dashes = 0;
    // Searching again from at + 1 counts each occurrence once and never revisits the same match.
    for (auto at = text.find ("\xe2\x80\x94"); at != std::string::npos; at = text.find ("\xe2\x80\x94", at + 1))
        ++dashes;
    EXPECT_EQ (dashes, 3u);
}

TEST (ParameterRegistry, LooksUpIdsExactly)
{
    const auto& registry = parameterRegistry();
    // Each registry id must map back to its own index, so lookup and registry order agree for all
    // 84 entries.
    for (size_t i = 0; i < registry.size(); ++i)
        EXPECT_EQ (indexOfParameter (registry[i].id), (int) i) << registry[i].id;

    EXPECT_EQ (indexOfParameter ("cab.model"), ParameterIndex::cabModel);
    EXPECT_EQ (indexOfParameter ("input.trim"), 0);
    EXPECT_EQ (indexOfParameter ("engine.oversampling"), numParameters - 1);

    // Lookup is exact: case changes, surrounding spaces, prefixes, extensions and other separators
    // all return -1.
    for (const auto* near : { "Cab.model", "cab.Model", "CAB.MODEL", "", " cab.model", "cab.model ", "cab",
                              "cab.", "cab.model.", "cab.model1", "cab_model", "model" })
        EXPECT_EQ (indexOfParameter (near), -1) << "'" << near << "'";
}

TEST (ParameterRegistry, DefaultsAreInRegistryOrder)
{
    const auto defaults = defaultParameterValues();
    const auto& registry = parameterRegistry();
    // Stops the test before the loop below can index past a shorter defaults vector.
    ASSERT_EQ (defaults.size(), registry.size());
    for (size_t i = 0; i < registry.size(); ++i)
        EXPECT_EQ (defaults[i], registry[i].defaultValue) << registry[i].id;

    // A few read from the document.
    EXPECT_EQ (defaults[0], 0.0f);
    // 4.8 has no exact binary form, so this comparison allows a few units in the last place rather
    // than requiring equal bits.
    EXPECT_FLOAT_EQ (defaults[13], 4.8f);
    EXPECT_EQ (defaults[33], 8500.0f);
    EXPECT_EQ (defaults[80], 120.0f);
    EXPECT_EQ (defaults[83], 1.0f);
}

TEST (ParameterRegistry, IsBuiltOnceAndShared)
{
    const auto* first = &parameterRegistry();
    // The address of the entry storage is kept as well, so a rebuilt vector at the same object
    // address would still be caught.
    const auto* entries = first->data();
    EXPECT_EQ (&parameterRegistry(), first);

    // Every thread gets the same entries, not a copy of its own.
    std::vector<const std::vector<Parameter>*> seen (4, nullptr);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot of seen, so the threads race only on the registry's
    // first construction.
    for (auto& result : seen)
        threads.emplace_back ([&result] { result = &parameterRegistry(); });
    // Joining before the checks makes every thread's write visible to the reads below.
    for (auto& thread : threads)
        thread.join();

    for (const auto* registry : seen)
    {
        EXPECT_EQ (registry, first);
        EXPECT_EQ (registry->data(), entries);
    }
}

// One snapping case: a registry id, a raw value and the legal value expected after clamping and
// rounding to the step grid.
struct SnapCase
{
    const char* id;
    float input;
    float expected;
};

// Lets gtest print a failing case by id and input instead of as raw bytes.
void PrintTo (const SnapCase& c, std::ostream* os) { *os << c.id << " " << c.input; }

class ParameterSnapping : public ::testing::TestWithParam<SnapCase> {};

TEST_P (ParameterSnapping, SnapsToStepAndClamps)
{
    const auto& c = GetParam();
    const auto& entry = parameterRegistry()[(size_t) indexOfParameter (c.id)];
    // range() yields a JUCE normalisable range, whose snapToLegalValue both clamps to the bounds
    // and rounds to the step interval.
    EXPECT_NEAR (entry.range().snapToLegalValue (c.input), c.expected, 1.0e-4f) << c.id << " " << c.input;
}

// cab.highcut steps by 10: 8504.9 rounds down to 8500, 8505 sits exactly halfway and rounds up to
// 8510, and 1999 and 25000 land on the bounds. input.trim steps by 0.1, so 0.04 and 0.06 fall
// either side of the 0.05 midpoint. gate.attack's floor is 0.1, amp.gain's ceiling is 10, and a
// choice value 7.4 rounds to index 7.
INSTANTIATE_TEST_SUITE_P (Registry, ParameterSnapping,
                          ::testing::Values (SnapCase { "cab.highcut", 8504.9f, 8500.0f },
                                             SnapCase { "cab.highcut", 8505.0f, 8510.0f },
                                             SnapCase { "cab.highcut", 1999.0f, 2000.0f },
                                             SnapCase { "cab.highcut", 25000.0f, 20000.0f },
                                             SnapCase { "input.trim", -30.0f, -24.0f },
                                             SnapCase { "input.trim", 0.04f, 0.0f },
                                             SnapCase { "input.trim", 0.06f, 0.1f },
                                             SnapCase { "delay.time", 200.4f, 200.0f },
                                             SnapCase { "gate.attack", 0.0f, 0.1f },
                                             SnapCase { "amp.gain", 11.0f, 10.0f },
                                             SnapCase { "delay.division", 7.4f, 7.0f }));

// Documents and typed text can hold finite numbers that no float can: they land on the bounds.
TEST (ParameterRegistry, NumbersBeyondFloatRangeSnapToTheBounds)
{
    // A double beyond float range becomes the largest finite float of the same sign rather than
    // infinity. A value in range converts to the nearest float.
    EXPECT_EQ (toParameterFloat (1.0e300), std::numeric_limits<float>::max());
    EXPECT_EQ (toParameterFloat (-1.0e300), std::numeric_limits<float>::lowest());
    EXPECT_EQ (toParameterFloat (3.2), 3.2f);

    for (const auto index : { ParameterIndex::inputTrim, ParameterIndex::delayTime, ParameterIndex::cabModel })
    {
        const auto& entry = parameterRegistry()[(size_t) index];
        SCOPED_TRACE (entry.id);
        // snapped takes a double, saturates it to float and then clamps, so 1e300 ends exactly on
        // the maximum. A default that is already legal comes back unchanged.
        EXPECT_EQ (entry.snapped (1.0e300), entry.maximum);
        EXPECT_EQ (entry.snapped (-1.0e300), entry.minimum);
        EXPECT_EQ (entry.snapped ((double) entry.defaultValue), entry.defaultValue);

        bool ok = false;
        // "1" followed by 300 zeros is 1e300 written out. It still parses, ok is set, and the
        // value clamps to the maximum.
        EXPECT_EQ (entry.valueFromText ("1" + juce::String::repeatedString ("0", 300), 0.0f, ok), entry.maximum);
        EXPECT_TRUE (ok);
    }

    // The double path snaps to the same grid as the float range, for example 8504.9 to 8500.
    EXPECT_NEAR (parameterRegistry()[(size_t) ParameterIndex::cabHighcut].snapped (8504.9), 8500.0f, 1.0e-4f);
}

// Equal knob travel multiplies a log entry's value by equal ratios, and adds equal amounts to a
// linear entry's value.
TEST (ParameterRegistry, LogEntriesNormaliseLogarithmically)
{
    for (const auto& entry : parameterRegistry())
    {
        SCOPED_TRACE (entry.id.toStdString());
        const auto range = entry.range();
        const double lo = entry.minimum, hi = entry.maximum;
        // The tolerance scales with the larger bound, so entries in the thousands get a
        // proportionally wider margin than entries near one.
        const double scale = std::max (std::abs (lo), std::abs (hi));

        EXPECT_NEAR (range.convertFrom0to1 (0.0f), lo, 1.0e-5 * scale);
        EXPECT_NEAR (range.convertFrom0to1 (1.0f), hi, 1.0e-5 * scale);

        for (const float x : { 0.25f, 0.5f, 0.75f })
        {
            // A log entry maps x to lo * (hi / lo)^x, a geometric progression. A linear entry maps
            // x to lo + (hi - lo) * x.
            const double expected = entry.logScale ? lo * std::pow (hi / lo, (double) x) : lo + (hi - lo) * x;
            EXPECT_NEAR (range.convertFrom0to1 (x), expected, 1.0e-5 * scale) << x;
            // The inverse mapping must return the same knob position, so both directions agree.
            EXPECT_NEAR (range.convertTo0to1 ((float) expected), x, 1.0e-5) << x;
        }
    }

    const auto delay = parameterRegistry()[(size_t) ParameterIndex::delayTime].range();
    // delay.time is log-scaled from 20 to 2000 ms. The knob's midpoint is the geometric mean
    // sqrt(20 * 2000) = 200, not the linear midpoint 1010.
    EXPECT_NEAR (delay.convertTo0to1 (200.0f), 0.5f, 1.0e-5f);
    EXPECT_NEAR (delay.convertFrom0to1 (0.5f), 200.0f, 1.0e-3f);
    EXPECT_NEAR (delay.convertFrom0to1 (1.0f), 2000.0f, 1.0e-2f);
}
