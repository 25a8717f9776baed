/*
 * Builds factory preset records as juce::var objects, in the shape the tone search reads, so
 * tone-search tests can describe each preset with only the fields they care about. makePreset
 * fills every key with a default or given value. makePresetList gathers records into the array
 * form a preset list takes. withKey then changes or drops one key, for cases where a record must
 * be malformed or differ from the defaults.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>

namespace suvel::testing
{
using ProfileValues = std::initializer_list<std::pair<const char*, double>>;
using FeatureNames = std::initializer_list<const char*>;

/** A small factory preset record with the keys the tone search reads;
    the listed features are on, all others off. */
inline juce::var makePreset (const juce::String& id,
                             const juce::String& name,
                             const juce::String& description = {},
                             const juce::StringArray& tags = {},
                             const juce::String& bankCode = {},
                             const juce::String& category = "Clean",
                             ProfileValues profileValues = {},
                             FeatureNames features = {})
{
    // The var made on the next line holds the object by reference count and frees it, so the raw
    // pointer is never deleted here.
    auto* object = new juce::DynamicObject();
    juce::var preset (object);

    object->setProperty ("id", id);
    object->setProperty ("presetRevision", 1);
    object->setProperty ("name", name);
    object->setProperty ("bankCode", bankCode);
    object->setProperty ("category", category);
    object->setProperty ("source", "Factory");
    object->setProperty ("description", description);

    // Tags go in as a var array so the record keeps a JSON-like array of strings; an empty
    // StringArray gives an empty array, not a missing key.
    juce::Array<juce::var> tagList;
    for (const auto& t : tags)
        tagList.add (t);
    object->setProperty ("tags", tagList);

    // Each profile value becomes one numeric property named by its dimension; a dimension listed
    // twice keeps its last value.
    auto* profile = new juce::DynamicObject();
    for (const auto& [dimension, value] : profileValues)
        profile->setProperty (dimension, value);
    object->setProperty ("searchProfile", juce::var (profile));

    // Every known flag is first written as false, so the record always has all nine keys. The
    // listed features are then set to true. A name outside the nine is added as an extra true
    // flag, and a repeated name stays true.
    auto* flags = new juce::DynamicObject();
    for (auto* feature : { "chorus", "delay", "reverb", "room", "shimmer", "tremolo", "motion", "mono", "wide" })
        flags->setProperty (feature, false);
    for (auto* feature : features)
        flags->setProperty (feature, true);
    object->setProperty ("featureFlags", juce::var (flags));

    object->setProperty ("searchAvailable", true);
    return preset;
}

// Keeps the given order, which is the order the list presents its presets.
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
    // A void value means "remove". The var taken by value still refers to the caller's
    // DynamicObject, so the record passed in is changed as well as returned.
    if (value.isVoid())
        preset.getDynamicObject()->removeProperty (key);
    else
        preset.getDynamicObject()->setProperty (key, value);
    return preset;
}
} // namespace suvel::testing
