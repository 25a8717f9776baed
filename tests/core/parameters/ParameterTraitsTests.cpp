/*
 * Compares the generated per-index traits table with both the registry and the JSON that the
 * program embeds. For each index, the trait's scope, host flag and default bits must match the
 * registry entry. Its motion kind must agree with that entry's smoothing text in the raw document.
 */
#include "core/parameters/ParameterRegistry.h"

#include <SuvelBinaryData.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace suvel;

namespace
{

// The registry document as the program embeds it, entry by entry.
juce::var embeddedEntries()
{
    const auto text = juce::String::fromUTF8 (SuvelBinary::parameter_registry_json, SuvelBinary::parameter_registry_jsonSize);
    // A failed parse or a missing key gives a void var of size 0, which the size assertion below
    // stops on.
    return juce::JSON::parse (text)["parameters"];
}

ParameterScope scopeNamed (const juce::String& letter)
{
    if (letter == "R")
        return ParameterScope::resource;
    if (letter == "I")
        return ParameterScope::instance;
    if (letter == "V")
        return ParameterScope::visual;
    EXPECT_EQ (letter, "P");
    return ParameterScope::host;
}

} // namespace

// The generated table is checked against the registry file by its generator; this checks it
// against the document the program really embeds and reads.
TEST (ParameterTraits, AgreeWithTheEmbeddedRegistry)
{
    const auto& registry = parameterRegistry();
    const auto entries = embeddedEntries();
    ASSERT_EQ (entries.size(), numParameters);
    ASSERT_EQ ((int) registry.size(), numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& traits = traitsOf (i);
        const auto smoothing = entries[i]["smoothing"].toString();
        SCOPED_TRACE (registry[(size_t) i].id + " " + smoothing);

        EXPECT_EQ (traits.scope, scopeNamed (registry[(size_t) i].scope));
        EXPECT_EQ (isHostParameter (i), registry[(size_t) i].scope == "P");
        // Compares the raw bits, so a default of -0 against 0 would fail here where == would pass.
        EXPECT_EQ (std::memcmp (&traits.defaultValue, &registry[(size_t) i].defaultValue, sizeof (float)), 0);

        switch (traits.motion)
        {
            case ParameterMotion::smoothed:
                // A smoothed entry's text is the smoothing time in whole milliseconds followed by
                // "ms". For example, 0.02 seconds must read "20ms".
                EXPECT_EQ (smoothing, juce::String (juce::roundToInt (smoothingTimeSeconds * 1000.0)) + "ms");
                break;
            case ParameterMotion::stepped:
                EXPECT_EQ (smoothing, "stepped");
                break;
            case ParameterMotion::byStage:
                EXPECT_TRUE (smoothing.startsWith ("stage: "));
                break;
        }
    }
}
