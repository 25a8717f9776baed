#include "RegistryTotals.h"
#include "TestSupport.h"

#include "core/parameters/ParameterLayout.h"

using namespace suvel;

TEST (ParameterLayout, PublishesEveryHostEntryInRegistryOrder)
{
    test::TemporaryFolder library;
    auto processor = test::makeProcessor (library.getFile());
    const auto& parameters = processor->getParameters();
    ASSERT_EQ (parameters.size(), test::hostParameterCount());

    int next = 0;
    const auto& registry = parameterRegistry();

    for (auto* parameter : parameters)
    {
        auto* withId = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (withId, nullptr);

        while (! test::isHostEntry (registry[(size_t) next]))
            ++next;

        const auto& entry = registry[(size_t) next++];
        EXPECT_EQ (withId->getParameterID(), entry.id);
        EXPECT_EQ (withId->getName (100), entry.label);
        EXPECT_EQ (withId->getVersionHint(), 1);

        // Switches and choices reach the host as such; everything else as a number.
        EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr, entry.unit == "bool") << entry.id;
        EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr, entry.unit == "enum") << entry.id;
        EXPECT_EQ (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr,
                   entry.unit != "bool" && entry.unit != "enum") << entry.id;
    }

    auto* first = dynamic_cast<juce::AudioParameterFloat*> (parameters.getFirst());
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->paramID, "input.trim");
    EXPECT_EQ (first->getLabel(), "dB");
    EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (parameters.getLast())->getParameterID(), "tempo.bpm");

    for (const auto* absent : { "visual.ampVariant", "cab.model", "cab.mic1", "cab.mic2", "tempo.source",
                                "engine.quality", "engine.oversampling" })
        EXPECT_EQ (processor->valueTreeState.getParameter (absent), nullptr) << absent;
}

TEST (ParameterLayout, DefaultsAndTexts)
{
    test::TemporaryFolder library;
    auto processor = test::makeProcessor (library.getFile());
    auto& tree = processor->valueTreeState;

    EXPECT_TRUE (dynamic_cast<juce::AudioParameterBool*> (tree.getParameter ("gate.enabled"))->get());
    EXPECT_FALSE (dynamic_cast<juce::AudioParameterBool*> (tree.getParameter ("global.bypass"))->get());

    auto* division = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("delay.division"));
    EXPECT_EQ (division->getIndex(), 7);
    EXPECT_EQ (division->getCurrentChoiceName(), "1/8D");
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("mod.tremDivision"))->getCurrentChoiceName(),
               "1/8");

    // The host sees the registry's texts and parser through the float parameters.
    auto* highcut = tree.getParameter ("cab.highcut");
    EXPECT_EQ (highcut->getCurrentValueAsText(), "8500");
    EXPECT_NEAR (highcut->convertFrom0to1 (highcut->getValueForText ("2 kHz")), 2000.0f, 1.0e-2f);
    EXPECT_NEAR (highcut->convertFrom0to1 (highcut->getValueForText ("nonsense")), 8500.0f, 1.0e-2f);

    auto* trim = tree.getParameter ("input.trim");
    EXPECT_EQ (trim->getText (trim->convertTo0to1 (-3.0f), 100), "-3.0");
    EXPECT_EQ (tree.getParameter ("amp.gain")->getLabel(), "");
    EXPECT_EQ (tree.getParameter ("input.impedance")->getLabel(), "MOhm");
}
