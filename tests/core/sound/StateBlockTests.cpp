// The host state block's rules without a processor: the tree written and what a block gives back.
// The processor's own state tests cover the refusals and what a restore changes.

#include "core/parameters/ParameterRegistry.h"
#include "core/sound/StateBlock.h"
#include "PresetRecords.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace
{
namespace Index = suvel::ParameterIndex;

juce::MemoryBlock stateBlockBlockOf (const juce::ValueTree& state)
{
    juce::MemoryBlock block;
    // Passes the tree through the same XML-to-binary framing as the processor's own saves, so
    // readStateBlock gets a block of the usual form.
    juce::AudioProcessor::copyXmlToBinary (*state.createXml(), block);
    return block;
}

/** The parameter tree's own form: a "PARAM" child per host entry, some without a value. */
juce::ValueTree hostParameters (std::initializer_list<std::pair<const char*, juce::var>> children)
{
    // A void value adds no value property at all, which gives the "entry without a value" case
    // makeStateTree must fill in.
    juce::ValueTree tree ("SuvelParameters");
    for (const auto& [id, value] : children)
    {
        juce::ValueTree child ("PARAM", { { "id", id } });
        if (! value.isVoid())
            child.setProperty ("value", value, nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

// An accepted block should never set an error message, so the helper checks that for every call
// and returns only the success flag.
bool read (const juce::ValueTree& state, const juce::var& list, suvel::RestoredState& restored)
{
    const auto block = stateBlockBlockOf (state);
    juce::String error;
    const bool ok = suvel::readStateBlock (block.getData(), (int) block.getSize(), list, restored, error);
    EXPECT_EQ (error, "");
    return ok;
}

TEST (StateBlock, WhatIsWrittenIsReadBackSnapped)
{
    const auto list = suvel::test::makePresetList (3);
    auto values = suvel::defaultParameterValues();
    // input.trim has no value in the tree below, so the -3 written for it must come from these
    // live values.
    values[(size_t) Index::inputTrim] = -3.0f;        // host entry without a value in the parameter tree
    values[(size_t) Index::cabModel] = 2.0f;
    values[(size_t) Index::engineOversampling] = 3.0f;

    const auto state = suvel::makeStateTree ("Sound", 2, list,
                                             hostParameters ({ { "input.trim", juce::var() }, { "amp.gain", 4.04 },
                                                               { "no.such", juce::var() } }),
                                             values);

    EXPECT_EQ (state["presetId"].toString(), "QS2-TS-03");
    const auto written = state.getChildWithName ("SuvelParameters");
    EXPECT_EQ ((double) written.getChild (0)["value"], -3.0); // filled from the live value
    // The unknown id is written without a value, and readStateBlock then leaves it out, which
    // leaves two children.
    EXPECT_FALSE (written.getChild (2).hasProperty ("value")); // an unknown id has none to give

    suvel::RestoredState restored;
    ASSERT_TRUE (read (state, list, restored));

    ASSERT_EQ (restored.hostParameters.getNumChildren(), 2);
    EXPECT_EQ (restored.hostParameters.getChild (0)["id"].toString(), "input.trim");
    EXPECT_EQ ((double) restored.hostParameters.getChild (0)["value"], -3.0);
    // 4.04 written, 4.0 read back: readStateBlock snaps the value to the parameter's step.
    EXPECT_NEAR ((double) restored.hostParameters.getChild (1)["value"], 4.0, 1.0e-6); // snapped to the step

    std::vector<std::pair<int, float>> expectedKept;
    // The kept values are every registry entry whose scope is not "P", in index order, with the
    // values written unchanged.
    for (int i = 0; i < suvel::numParameters; ++i)
        if (suvel::parameterRegistry()[(size_t) i].scope != "P")
            expectedKept.emplace_back (i, values[(size_t) i]);
    EXPECT_EQ (restored.keptValues, expectedKept);
    EXPECT_EQ (restored.presetName, "Sound");
    EXPECT_EQ (restored.presetIndex, 2);
}

TEST (StateBlock, KeptValuesDefaultWhenAbsentAndStayWhenNotFinite)
{
    // A void preset list with index -1 gives no presetId attribute.
    auto state = suvel::makeStateTree ("Sound", -1, juce::var(), hostParameters ({}), suvel::defaultParameterValues());
    EXPECT_FALSE (state.hasProperty ("presetId"));

    auto instance = state.getChildWithName ("Instance");
    instance.removeProperty ("engine_oversampling", nullptr);
    // An infinite kept value is left out of keptValues, so that entry keeps its current value
    // instead of being set.
    instance.setProperty ("cab_mic1", std::numeric_limits<double>::infinity(), nullptr);
    instance.setProperty ("cab_model", 2.6, nullptr);

    suvel::RestoredState restored;
    ASSERT_TRUE (read (state, juce::var(), restored));

    // Finds the value for one index in the restored pairs, returning nullopt if the index is
    // absent.
    auto keptValue = [&restored] (int index) -> std::optional<float>
    {
        for (const auto& [i, value] : restored.keptValues)
            if (i == index)
                return value;
        return {};
    };

    EXPECT_EQ (keptValue (Index::engineOversampling), 1.0f); // the default, 2x
    EXPECT_FALSE (keptValue (Index::cabMic1).has_value());
    // 2.6 is snapped to 3.0 when read, the same way host values are.
    EXPECT_EQ (keptValue (Index::cabModel), 3.0f);
    EXPECT_EQ (restored.presetIndex, -1);
}
} // namespace
