/*
 * Validates and normalises user preset records held as juce::var objects, turns a record into the
 * parameter settings that loading applies, builds a fresh record from the current sound when
 * saving, and appends a record to a list as a new array. acceptUserPreset first runs
 * normaliseUserPreset, which edits the caller's shared object in place, and only afterwards checks
 * the id and its uniqueness in the list. makeSavedPreset deep-copies a base record through JSON
 * text, then overwrites its identity and every derived block. readInteger, isFiniteNumber and
 * normalisedValue keep numeric reading the same across these checks.
 */
#include "core/presets/PresetRecordRules.h"

#include "base/text/JsonText.h"
#include "core/parameters/ParameterRegistry.h"
#include "core/presets/PresetImpulses.h"
#include "core/presets/PresetProfile.h"

#include <climits>
#include <cmath>

namespace suvel
{

namespace
{
// Each of these twelve keys must be present in "searchProfile" with a value in [0, 1]; their order
// here has no effect.
const char* const searchDimensions[] = { "gain", "warmth", "brightness", "body", "space", "width",
                                          "attack", "tightness", "sustain", "motion", "shimmer", "dynamics" };
// Character values are kept in [0, 100]; these five are the only keys checked or clamped.
const char* const characterKeys[] = { "clean", "warmth", "brightness", "body", "ambience" };

// Only host- and resource-scoped parameters are snapped by normalisation and written by
// makeSavedPreset.
bool storedInPresets (int index)
{
    const auto scope = traitsOf (index).scope;
    return scope == ParameterScope::host || scope == ParameterScope::resource;
}

// An integer reading of a JSON value; doubles truncate toward zero and saturate.
int readInteger (const juce::var& value)
{
    // Int64 values also pass through the double clamp, so one beyond the int range saturates
    // rather than wrapping; NaN reads as 0. For example, 3.9 gives 3, -3.9 gives -3, and 1e12
    // gives INT_MAX.
    if (value.isDouble() || value.isInt64())
    {
        const auto d = (double) value;
        return std::isnan (d) ? 0 : (int) juce::jlimit ((double) INT_MIN, (double) INT_MAX, d);
    }

    // Plain ints, bools and any other kind fall back to the var's own int conversion.
    return (int) value;
}

bool isFiniteNumber (const juce::var& value)
{
    // Bools count as numbers. Strings, arrays, objects and doubles that are NaN or infinite do
    // not.
    if (value.isInt() || value.isInt64() || value.isBool())
        return true;

    return value.isDouble() && std::isfinite ((double) value);
}

/** The record's value of a stored parameter once it is normalised: its own value snapped,
    or the default when it has none. */
float normalisedValue (juce::DynamicObject& parameters, const Parameter& parameter)
{
    // Only a present value is snapped; the default is used as it stands.
    const juce::Identifier id (parameter.id);
    return parameters.hasProperty (id) ? parameter.snapped ((double) parameters.getProperty (id))
                                       : parameter.defaultValue;
}

using Properties = std::initializer_list<std::pair<const char*, juce::var>>;

// Keys are set in list order, so a repeated key keeps its last value.
void setProperties (juce::DynamicObject& object, Properties properties)
{
    for (const auto& [key, value] : properties)
        object.setProperty (key, value);
}

juce::var makeObject (Properties properties = {})
{
    // The returned var owns a new empty object that setProperties then fills.
    auto object = juce::var (new juce::DynamicObject());
    setProperties (*object.getDynamicObject(), properties);
    return object;
}

/** The checks and normalisations of the record itself, before its identity is looked at. */
bool normaliseUserPreset (const juce::var& preset, juce::String& error)
{
    // Every failing check returns through this, leaving the message in error; earlier in-place
    // edits are not undone.
    auto fail = [&error] (const juce::String& message)
    {
        error = message;
        return false;
    };

    const auto& registry = parameterRegistry();
    auto* record = preset.getDynamicObject();
    auto* parameters = preset["parameters"].getDynamicObject();
    const auto name = preset["name"].toString();

    // The version is read with truncation, so 1.7 also passes as 1. Names must have 1 to 64
    // characters, and a record that is not an object fails here.
    if (record == nullptr || readInteger (preset["schemaVersion"]) != 1 || parameters == nullptr
        || name.isEmpty() || name.length() > maxPresetNameLength)
        return fail ("Invalid or unsupported preset schema");

    // An out-of-range artwork is clamped rather than refused: 7 becomes 2, -1 becomes 0.
    record->setProperty ("visualVariant", juce::jlimit (0, 2, readInteger (preset["visualVariant"])));

    // Each text is cut to 1024 characters, whatever kind of value it held.
    for (auto* key : { "description", "designer", "bank" })
        record->setProperty (key, preset[key].toString().substring (0, maxPresetTextLength));

    // Every entry is checked, including ids the registry does not know, before any value is
    // snapped below.
    for (const auto& property : parameters->getProperties())
        if (! isFiniteNumber (property.value))
            return fail ("Preset contains an invalid numeric value");

    // The impulse-reference check comes before parameters are rewritten, so a refused IR reference
    // leaves the parameter values as given.
    if (! presetImpulseReferences (preset))
        return fail ("Invalid cabinet IR reference");

    // After this loop every stored parameter is present and snapped: absent ones are added at
    // their default. The feature computation further down reads these values, so this loop must
    // run first.
    for (int i = 0; i < (int) registry.size(); ++i)
        if (storedInPresets (i))
            parameters->setProperty (registry[(size_t) i].id, (double) normalisedValue (*parameters, registry[(size_t) i]));

    // A missing profile is caught by the first pass of the loop below.
    auto* profile = preset["searchProfile"].getDynamicObject();

    for (auto* dimension : searchDimensions)
    {
        if (profile == nullptr || ! profile->hasProperty (dimension))
            return fail ("Missing or invalid search profile");

        const auto value = (double) profile->getProperty (dimension);

        // The negated form also refuses NaN, which would pass both range comparisons if they were
        // written the other way round.
        if (! (std::isfinite (value) && value >= 0.0 && value <= 1.0))
            return fail ("Missing or invalid search profile");
    }

    auto* flags = preset["featureFlags"].getDynamicObject();
    auto* tags = preset["tags"].getArray();
    auto* character = preset["character"].getDynamicObject();

    // These three blocks must exist with the right kind, but the flags inside them are recomputed
    // further down.
    if (flags == nullptr || tags == nullptr || character == nullptr)
        return fail ("Missing preset metadata");

    // At most 48 tags; each must be a string of at most 64 characters.
    if (tags->size() > maxPresetTags)
        return fail ("Too many preset tags");

    for (const auto& tag : *tags)
        if (! tag.isString() || tag.toString().length() > maxPresetTagLength)
            return fail ("Invalid preset tag");

    for (auto* key : characterKeys)
    {
        const auto value = (double) character->getProperty (key);

        // A non-finite value fails the preset; an out-of-range or absent one is clamped instead,
        // so 130 becomes 100 and -5 becomes 0.
        if (! std::isfinite (value))
            return fail ("Invalid character metadata");

        if (! character->hasProperty (key) || value < 0.0 || value > 100.0)
            character->setProperty (key, juce::jlimit (0.0, 100.0, value));
    }

    // Features come from the snapped values written above, looked up by registry id.
    const auto features = SoundFeatures::fromParameters ([parameters, &registry] (int index)
    {
        return (float) (double) parameters->getProperty (registry[(size_t) index].id);
    });

    // Any flags the record carried are overwritten. profile cannot be null here because the
    // dimension loop required it.
    setProperties (*flags, { { "chorus", features.chorus },
                             { "delay", features.delay },
                             { "reverb", features.reverb },
                             { "room", features.room },
                             { "shimmer", features.shimmer },
                             { "tremolo", features.tremolo },
                             { "motion", features.motion },
                             { "mono", features.mono },
                             { "wide", features.wide ((double) profile->getProperty ("width")) } });

    // The source is set only once every check has passed.
    record->setProperty ("source", "User");
    return true;
}
} // namespace

//==============================================================================
std::optional<std::vector<PresetSetting>> presetSettings (const juce::var& preset)
{
    // Returning an empty optional means the caller applies nothing.
    auto* values = preset["parameters"].getDynamicObject();

    if (values == nullptr)
        return {};

    // Everything is checked before anything is set.
    for (const auto& entry : values->getProperties())
        if (! std::isfinite ((double) entry.value))
            return {};

    std::vector<PresetSetting> settings;

    // In this second pass, unknown ids and the session-owned bypass, tempo and instance-scoped
    // settings are skipped. Values go through toParameterFloat but are not snapped here.
    for (const auto& entry : values->getProperties())
    {
        const auto i = indexOfParameter (entry.name.toString());

        if (i < 0 || i == ParameterIndex::globalBypass || i == ParameterIndex::tempoBpm || traitsOf (i).scope == ParameterScope::instance)
            continue;

        settings.push_back ({ i, toParameterFloat ((double) entry.value) });
    }

    // A missing variant reads as 0; a non-finite one is also sent as 0.
    const auto variant = (double) preset.getProperty ("visualVariant", 0);
    settings.push_back ({ ParameterIndex::visualAmpVariant, std::isfinite (variant) ? toParameterFloat (variant) : 0.0f });
    return settings;
}

//==============================================================================
bool acceptUserPreset (const juce::var& preset, bool newId, const juce::var& presetList, juce::String& error)
{
    // Normalisation runs before the id checks, so a duplicate id still leaves the record
    // normalised.
    if (! normaliseUserPreset (preset, error))
        return false;

    if (newId)
    {
        // A fresh id cannot be null, so only the duplicate check below can refuse it.
        preset.getDynamicObject()->setProperty ("id", juce::Uuid().toString());
    }
    else if (juce::Uuid (preset["id"].toString()).isNull())
    {
        error = "Invalid local preset UUID";
        return false;
    }

    const auto id = preset["id"].toString();

    // A list that is not an array is not searched, so no duplicate can be found in it.
    if (auto* list = presetList.getArray())
    {
        for (const auto& existing : *list)
        {
            // Ids are compared as exact strings.
            if (existing["id"].toString() == id)
            {
                error = "Duplicate preset UUID";
                return false;
            }
        }
    }

    return true;
}

//==============================================================================
bool makeSavedPreset (const juce::var& base, const juce::File& chosenFile, const std::array<float, numParameters>& sound,
                      int visualVariant, juce::var& saved, juce::String& error)
{
    const auto fileName = chosenFile.getFileNameWithoutExtension();

    // A name of only spaces is refused, but an accepted name is stored untrimmed.
    if (fileName.trim().isEmpty())
    {
        error = "Preset name is empty";
        return false;
    }

    // The JSON round trip gives a separate object, so base is never modified; a base that is not
    // an object fails with error left untouched.
    auto preset = copyThroughJsonText (base);
    auto* record = preset.getDynamicObject();

    if (record == nullptr)
        return false;

    const auto& registry = parameterRegistry();
    auto value = [&sound] (int index) { return sound[(size_t) index]; };
    const auto features = SoundFeatures::fromParameters (value);
    // The profile estimate takes the already computed features as input.
    const auto profile = EstimatedProfile::fromParameters (value, features);

    auto parameters = makeObject();

    // Unlike normaliseUserPreset, the bypass is left out here, and values are stored as they are,
    // without snapping.
    for (int i = 0; i < (int) registry.size(); ++i)
        if (storedInPresets (i) && i != ParameterIndex::globalBypass)
            parameters.getDynamicObject()->setProperty (registry[(size_t) i].id, (double) sound[(size_t) i]);

    // "wide" here uses a fixed threshold of 0.6 on the estimated width, while normalisation calls
    // features.wide with the stored width.
    auto flags = makeObject ({ { "chorus", features.chorus },
                               { "delay", features.delay },
                               { "reverb", features.reverb },
                               { "room", features.room },
                               { "shimmer", features.shimmer },
                               { "motion", features.motion },
                               { "tremolo", features.tremolo },
                               { "mono", features.mono },
                               { "wide", profile.width >= 0.6 } });

    auto searchProfile = makeObject ({ { "gain", profile.gain },
                                       { "warmth", profile.warmth },
                                       { "brightness", profile.brightness },
                                       { "body", profile.body },
                                       { "space", profile.space },
                                       { "width", profile.width },
                                       { "attack", profile.attack },
                                       { "tightness", profile.tightness },
                                       { "sustain", profile.sustain },
                                       { "dynamics", profile.dynamics },
                                       { "motion", profile.motion },
                                       { "shimmer", profile.shimmer } });

    // The profile's 0..1 values become rounded percentages; for example, gain 0.25 gives clean 75,
    // and warmth 0.333 gives 33.
    auto character = makeObject ({ { "clean", juce::roundToInt ((1.0 - profile.gain) * 100.0) },
                                   { "warmth", juce::roundToInt (profile.warmth * 100.0) },
                                   { "brightness", juce::roundToInt (profile.brightness * 100.0) },
                                   { "body", juce::roundToInt (profile.body * 100.0) },
                                   { "ambience", juce::roundToInt (profile.space * 100.0) } });

    // These keys replace the copied ones, tags included, which are emptied; other keys from base
    // stay as copied.
    setProperties (*record, { { "id", juce::Uuid().toString() },
                              { "name", fileName.substring (0, maxPresetNameLength) },
                              { "source", "User" },
                              { "designer", "User" },
                              { "bank", "My Presets" },
                              { "profileSource", "estimated-development" },
                              { "description", "User sound. Profile is estimated from saved parameters; not auditioned." },
                              { "visualVariant", visualVariant },
                              { "presetRevision", 1 },
                              { "bankCode", "" },
                              { "parameters", parameters },
                              { "featureFlags", flags },
                              { "searchProfile", searchProfile },
                              { "character", character },
                              { "tags", juce::Array<juce::var>() } });

    saved = preset;
    return true;
}

//==============================================================================
juce::var withPresetAdded (const juce::var& list, const juce::var& preset)
{
    // Copying the array copies only vars, so both arrays refer to the same preset objects.
    juce::Array<juce::var> presets;
    if (const auto* existing = list.getArray())
        presets = *existing;
    presets.add (preset);
    return juce::var (std::move (presets));
}

} // namespace suvel
