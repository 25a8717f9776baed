#include "core/parameters/ParameterRegistry.h"

#include <SuvelBinaryData.h>

#include <gtest/gtest.h>

#include <limits>

using namespace suvel;

TEST (ParameterRegistry, HoldsEightyFourEntriesWithTheirScopes)
{
    const auto& registry = parameterRegistry();
    ASSERT_EQ (registry.size(), 84u);

    int host = 0, resource = 0, instance = 0, visual = 0, logEntries = 0;
    for (const auto& entry : registry)
    {
        host += entry.scope == "P";
        resource += entry.scope == "R";
        instance += entry.scope == "I";
        visual += entry.scope == "V";
        logEntries += entry.logScale;
    }

    EXPECT_EQ (host, 77);
    EXPECT_EQ (resource, 3);
    EXPECT_EQ (instance, 3);
    EXPECT_EQ (visual, 1);
    EXPECT_EQ (logEntries, 16);

    const std::pair<int, const char*> fixed[] = { { 22, "visual.ampVariant" }, { 79, "global.bypass" },
                                                  { 80, "tempo.bpm" },         { 81, "tempo.source" },
                                                  { 82, "engine.quality" },    { 83, "engine.oversampling" } };
    for (const auto& [index, id] : fixed)
        EXPECT_EQ (registry[(size_t) index].id, id);
}

TEST (ParameterRegistry, EntriesAreConsistentByKind)
{
    for (const auto& entry : parameterRegistry())
    {
        SCOPED_TRACE (entry.id.toStdString());
        EXPECT_LT (entry.minimum, entry.maximum);
        EXPECT_GE (entry.defaultValue, entry.minimum);
        EXPECT_LE (entry.defaultValue, entry.maximum);
        EXPECT_GT (entry.step, 0.0f);

        if (entry.unit == "bool")
        {
            EXPECT_EQ (entry.minimum, 0.0f);
            EXPECT_EQ (entry.maximum, 1.0f);
            EXPECT_EQ (entry.step, 1.0f);
        }
        if (entry.unit == "enum")
        {
            EXPECT_EQ (entry.maximum, (float) entry.choices.size() - 1.0f);
            EXPECT_EQ (entry.step, 1.0f);
        }
        if (entry.logScale)
        {
            EXPECT_GT (entry.minimum, 0.0f);
        }
    }
}

TEST (ParameterRegistry, ReadsTextsExactly)
{
    const auto& registry = parameterRegistry();
    const auto& variant = registry[22];
    ASSERT_EQ (variant.choices.size(), 3);
    EXPECT_EQ (variant.choices[0], juce::String (juce::CharPointer_UTF8 ("Amp 1 \xe2\x80\x94 Obsidian")));
    EXPECT_EQ (registry[24].choices.joinIntoString ("; "), "Bloom 2x12; Suvel 1x12; Obsidian 4x12; Custom IR");
    EXPECT_EQ (registry[7].unit, "MOhm");
    EXPECT_EQ (registry[13].unit, "");
    EXPECT_EQ (registry[76].tooltip, "Sets the sample-peak ceiling; not a true-peak guarantee.");
    EXPECT_EQ (registry[45].choices[7], "1/8D");
}

TEST (ParameterRegistry, EmbeddedDocumentIsByteExact)
{
    EXPECT_EQ (SuvelBinary::parameter_registry_jsonSize, 43470);
    const juce::String text (juce::CharPointer_UTF8 (SuvelBinary::parameter_registry_json),
                             (size_t) SuvelBinary::parameter_registry_jsonSize);
    EXPECT_TRUE (text.startsWith ("{\r\n  \"schemaVersion\": 1,\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
}

TEST (ParameterRegistry, LooksUpIdsExactly)
{
    EXPECT_EQ (indexOfParameter ("cab.model"), 24);
    EXPECT_EQ (indexOfParameter ("Cab.model"), -1);
    EXPECT_EQ (indexOfParameter ("cab.Model"), -1);
    EXPECT_EQ (indexOfParameter (""), -1);
    EXPECT_EQ (indexOfParameter ("input.trim"), 0);
    EXPECT_EQ (indexOfParameter ("engine.oversampling"), 83);
}

TEST (ParameterRegistry, DefaultsAreInRegistryOrder)
{
    const auto defaults = defaultParameterValues();
    EXPECT_EQ (defaults[0], 0.0f);
    EXPECT_FLOAT_EQ (defaults[13], 4.8f);
    EXPECT_EQ (defaults[33], 8500.0f);
    EXPECT_EQ (defaults[80], 120.0f);
    EXPECT_EQ (defaults[83], 1.0f);
}

TEST (ParameterRegistry, IsBuiltOnceAndShared)
{
    EXPECT_EQ (&parameterRegistry(), &parameterRegistry());
}

struct SnapCase
{
    const char* id;
    float input;
    float expected;
};

void PrintTo (const SnapCase& c, std::ostream* os) { *os << c.id << " " << c.input; }

class ParameterSnapping : public ::testing::TestWithParam<SnapCase> {};

TEST_P (ParameterSnapping, SnapsToStepAndClamps)
{
    const auto& c = GetParam();
    const auto& entry = parameterRegistry()[(size_t) indexOfParameter (c.id)];
    EXPECT_NEAR (entry.range().snapToLegalValue (c.input), c.expected, 1.0e-4f) << c.id << " " << c.input;
}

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
    EXPECT_EQ (toParameterFloat (1.0e300), std::numeric_limits<float>::max());
    EXPECT_EQ (toParameterFloat (-1.0e300), std::numeric_limits<float>::lowest());
    EXPECT_EQ (toParameterFloat (3.2), 3.2f);

    for (const auto index : { ParameterIndex::inputTrim, ParameterIndex::delayTime, ParameterIndex::cabModel })
    {
        const auto& entry = parameterRegistry()[(size_t) index];
        SCOPED_TRACE (entry.id);
        EXPECT_EQ (entry.snapped (1.0e300), entry.maximum);
        EXPECT_EQ (entry.snapped (-1.0e300), entry.minimum);
        EXPECT_EQ (entry.snapped ((double) entry.defaultValue), entry.defaultValue);

        bool ok = false;
        EXPECT_EQ (entry.valueFromText ("1" + juce::String::repeatedString ("0", 300), 0.0f, ok), entry.maximum);
        EXPECT_TRUE (ok);
    }

    EXPECT_NEAR (parameterRegistry()[(size_t) ParameterIndex::cabHighcut].snapped (8504.9), 8500.0f, 1.0e-4f);
}

TEST (ParameterRegistry, LogEntriesNormaliseLogarithmically)
{
    const auto range = parameterRegistry()[(size_t) ParameterIndex::delayTime].range();
    EXPECT_NEAR (range.convertTo0to1 (200.0f), 0.5f, 1.0e-5f);
    EXPECT_NEAR (range.convertFrom0to1 (0.5f), 200.0f, 1.0e-3f);
    EXPECT_NEAR (range.convertFrom0to1 (0.0f), 20.0f, 1.0e-4f);
    EXPECT_NEAR (range.convertFrom0to1 (1.0f), 2000.0f, 1.0e-2f);

    const auto linear = parameterRegistry()[0].range();
    EXPECT_NEAR (linear.convertTo0to1 (0.0f), 0.5f, 1.0e-6f);
}
