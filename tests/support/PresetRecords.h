/*
 * Builds preset records as juce::var trees for tests: makeObject turns key/value lists into
 * dynamic objects, makePresetRecord fills one record from the parameter registry's defaults plus
 * fixed catalog fields, makePresetList numbers a run of them, and toText renders any of these as
 * JSON.
 */
#pragma once

#include "core/parameters/ParameterRegistry.h"

#include <juce_core/juce_core.h>

namespace suvel::test
{

inline juce::var makeObject (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    // The var returned below holds a reference to this object, so nothing frees it by hand.
    auto* object = new juce::DynamicObject();

    // Properties keep insertion order, so the JSON key order follows the list; a repeated key
    // keeps its last value.
    for (const auto& [key, value] : properties)
        object->setProperty (key, value);

    return juce::var (object);
}

/** A record in the factory format: every key in order, the 79 stored parameters at their defaults. */
inline juce::var makePresetRecord (const juce::String& id, const juce::String& name)
{
    auto parameters = makeObject ({});

    // Keeps entries scoped "P" or "R" except the bypass, each stored as a double at its registry
    // default.
    for (const auto& p : parameterRegistry())
        if ((p.scope == "P" || p.scope == "R") && p.id != "global.bypass")
            parameters.getDynamicObject()->setProperty (p.id, (double) p.defaultValue);

    auto profile = makeObject ({});
    for (auto* key : { "gain", "warmth", "brightness", "body", "space", "width", "attack", "tightness",
                       "sustain", "motion", "shimmer", "dynamics" })
        profile.getDynamicObject()->setProperty (key, 0.5);

    auto flags = makeObject ({});
    for (auto* key : { "chorus", "delay", "reverb", "room", "shimmer", "tremolo", "motion", "mono", "wide" })
        flags.getDynamicObject()->setProperty (key, false);

    return makeObject ({
        { "schemaVersion", 1 },
        { "dspModelVersion", "quor-suvel-1" },
        { "id", id },
        { "presetRevision", 1 },
        { "name", name },
        { "bank", "Living Clean" },
        { "bankCode", "CF" },
        { "category", "Clean" },
        { "focus", "clean/fingerstyle" },
        { "designer", "Orlavi" },
        { "source", "Factory" },
        { "description", "Test sound." },
        { "tags", juce::Array<juce::var> { "clean/fingerstyle", "reverb" } },
        { "pickup", "single-coil neck" },
        { "character", makeObject ({ { "clean", 89 }, { "warmth", 58 }, { "brightness", 68 }, { "body", 52 }, { "ambience", 29 } }) },
        { "searchProfile", profile },
        { "profileSource", "design-seed" },
        { "featureFlags", flags },
        { "searchAvailable", true },
        { "availabilityNote", "Design catalog eligible; runtime must require final resources." },
        { "visualVariant", 0 },
        { "thumbnailRef", "scene.amp.obsidian" },
        { "parameters", parameters },
        { "authoredOverrides", makeObject ({ { "amp.gain", 4.8 } }) },
        { "resourceRefs", juce::Array<juce::var>() },
        { "createdAt", "2026-09-24" },
        { "version", "2.0.0-design" },
    });
}

/** count factory-format records with ids "QS2-TS-01", "QS2-TS-02", ... */
inline juce::var makePresetList (int count)
{
    juce::Array<juce::var> list;

    // Ids pad to two digits: i = 3 gives "QS2-TS-03", i = 12 gives "QS2-TS-12"; a count of zero or
    // less gives an empty list.
    for (int i = 1; i <= count; ++i)
        list.add (makePresetRecord ("QS2-TS-" + juce::String (i).paddedLeft ('0', 2), "Test Sound " + juce::String (i)));

    return list;
}

inline juce::String toText (const juce::var& value)
{
    // The true flag puts the whole JSON on one line.
    return juce::JSON::toString (value, true);
}

} // namespace suvel::test
