/*
 * Builds preset records as juce::var objects for tone-search tests: a PresetSpec holds what varies
 * between records, makePreset adds the keys every record shares, makePresetList gathers records
 * into an array, and withKey then changes or drops one key so that a record differs from the rest.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>

namespace suvel::testing
{
/** A small preset record with the keys the tone search reads. */
struct PresetSpec
{
    juce::String id;
    juce::String name;
    juce::String description;
    juce::StringArray tags;
    juce::String bankCode;
    // Used when a spec names no category.
    juce::String category { "Clean" };
    // Each pair becomes one numeric property of the record's searchProfile object, named by its
    // first element.
    std::initializer_list<std::pair<const char*, double>> profile {};
    // Names set to true in featureFlags; a name outside the nine defaults adds one more flag.
    std::initializer_list<const char*> features {};
};

inline juce::var makePreset (const PresetSpec& spec)
{
    auto* object = new juce::DynamicObject();
    // From here on the var holds the object, so the raw pointer is never deleted by hand.
    juce::var preset (object);

    object->setProperty ("id", spec.id);
    // Same in every record: revision 1, source "Factory", and searchAvailable true.
    object->setProperty ("presetRevision", 1);
    object->setProperty ("name", spec.name);
    object->setProperty ("bankCode", spec.bankCode);
    object->setProperty ("category", spec.category);
    object->setProperty ("source", "Factory");
    object->setProperty ("description", spec.description);

    juce::Array<juce::var> tags;
    for (const auto& t : spec.tags)
        tags.add (t);
    object->setProperty ("tags", tags);

    auto* profile = new juce::DynamicObject();
    for (const auto& [dimension, value] : spec.profile)
        profile->setProperty (dimension, value);
    object->setProperty ("searchProfile", juce::var (profile));

    auto* flags = new juce::DynamicObject();
    // Every record carries all nine flags, false first, so a search reads false for each one the
    // spec does not name.
    for (auto* feature : { "chorus", "delay", "reverb", "room", "shimmer", "tremolo", "motion", "mono", "wide" })
        flags->setProperty (feature, false);
    for (auto* feature : spec.features)
        flags->setProperty (feature, true);
    object->setProperty ("featureFlags", juce::var (flags));

    object->setProperty ("searchAvailable", true);
    return preset;
}

inline juce::var makePresetList (std::initializer_list<juce::var> presets)
{
    juce::Array<juce::var> list;
    for (const auto& p : presets)
        list.add (p);
    return list;
}

/** Sets or removes (void value) one key of a preset record. */
inline juce::var withKey (juce::var preset, const char* key, const juce::var& value)
{
    // Copies of a var share the DynamicObject it holds, so the caller's record changes as well as
    // the one returned.
    if (value.isVoid())
        preset.getDynamicObject()->removeProperty (key);
    else
        preset.getDynamicObject()->setProperty (key, value);
    return preset;
}
} // namespace suvel::testing
