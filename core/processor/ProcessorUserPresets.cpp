/*
 * Checks and normalises user preset records, adds them to presetList, and builds new presets from
 * the live sound. addUserPreset is the shared gate: it checks schema, numbers, cabinet, search
 * profile and metadata, rewrites derived fields in place, and refuses duplicate ids.
 * savePresetFile copies the current preset as a template, overwrites its fields from the live
 * values, writes the file, then the library. importPresetFile reads and parses a file and hands it
 * to addUserPreset. Both public entry points hold stateLock, while addUserPreset takes no lock
 * itself and reports through statusMessage.
 */
#include "core/processor/SuvelProcessor.h"

#include "core/library/FileReading.h"
#include "core/library/FileReplacement.h"
#include "core/text/JsonText.h"
#include "core/library/LibraryFiles.h"
#include "core/parameters/ParameterRegistry.h"
#include "core/presets/PresetProfile.h"

#include <climits>
#include <cmath>

namespace
{
constexpr int maxPresetNameLength = 64;
constexpr int maxTextLength = 1024;
constexpr int maxTags = 48;
constexpr int maxTagLength = 64;
// Ten MiB. readRegularFile checks this limit before any parsing.
constexpr juce::int64 maxImportBytes = 10485760;
// The cab.model value that presets refuse, both when they are added and when they are saved.
constexpr int customCabinet = 3;

const char* const customCabinetMessage = "Custom IR import is not available in this development build";

// Each of these twelve keys must be in a record's searchProfile with a finite value in 0..1.
const char* const searchDimensions[] = { "gain", "warmth", "brightness", "body", "space", "width",
                                          "attack", "tightness", "sustain", "motion", "shimmer", "dynamics" };
// Character scores are held in 0..100, and savePresetFile writes these same five.
const char* const characterKeys[] = { "clean", "warmth", "brightness", "body", "ambience" };

bool storedInPresets (const suvel::Parameter& parameter)
{
    // Only parameters with registry scope "P" or "R" are normalised into records and saved with
    // them.
    return parameter.scope == "P" || parameter.scope == "R";
}

// An integer reading of a JSON value; doubles truncate toward zero and saturate.
int readInteger (const juce::var& value)
{
    // Examples: 2.9 gives 2, -2.9 gives -2, 1e12 gives INT_MAX and NaN gives 0. Ints and other
    // types use var's own int conversion.
    if (value.isDouble() || value.isInt64())
    {
        const auto d = (double) value;
        return std::isnan (d) ? 0 : (int) juce::jlimit ((double) INT_MIN, (double) INT_MAX, d);
    }

    return (int) value;
}

bool isFiniteNumber (const juce::var& value)
{
    // Booleans count as numbers, while strings, objects and arrays do not. A double must be
    // finite.
    if (value.isInt() || value.isInt64() || value.isBool())
        return true;

    return value.isDouble() && std::isfinite ((double) value);
}

const suvel::Parameter& parameterById (const char* id)
{
    const auto index = suvel::indexOfParameter (id);
    // The id must name a registry entry, and the assertion checks this only in debug builds.
    jassert (index >= 0);
    return suvel::parameterRegistry()[(size_t) index];
}

/** The record's value of a stored parameter once it is normalised: its own value snapped,
    or the default when it has none. */
float normalisedValue (juce::DynamicObject& parameters, const suvel::Parameter& parameter)
{
    const juce::Identifier id (parameter.id);
    return parameters.hasProperty (id) ? parameter.snapped ((double) parameters.getProperty (id))
                                       : parameter.defaultValue;
}

using Properties = std::initializer_list<std::pair<const char*, juce::var>>;

void setProperties (juce::DynamicObject& object, Properties properties)
{
    for (const auto& [key, value] : properties)
        object.setProperty (key, value);
}

juce::var makeObject (Properties properties = {})
{
    // The returned var owns the new object, so the object lives as long as the var or its copies.
    auto object = juce::var (new juce::DynamicObject());
    setProperties (*object.getDynamicObject(), properties);
    return object;
}

/** The list with one more preset, as a new array: a reader holding the old one keeps its snapshot.
    A listed preset is never changed in place, so the two arrays share the presets themselves. */
juce::var withPresetAdded (const juce::var& list, const juce::var& preset)
{
    juce::Array<juce::var> presets;
    if (const auto* existing = list.getArray())
        presets = *existing;
    presets.add (preset);
    return juce::var (std::move (presets));
}
} // namespace

// persist writes the record to the library before listing it. newId replaces the id with a fresh
// UUID instead of demanding a valid one. Copies of a var share the object, so the caller's record
// sees every normalisation, even when a later check refuses it.
bool SuvelProcessor::addUserPreset (juce::var preset, bool persist, bool newId)
{
    // Every refusal puts its reason in statusMessage and returns false.
    auto fail = [this] (const juce::String& message)
    {
        statusMessage = message;
        return false;
    };

    const auto& registry = suvel::parameterRegistry();
    auto* record = preset.getDynamicObject();
    auto* parameters = preset["parameters"].getDynamicObject();
    const auto name = preset["name"].toString();

    // The schema version must read as 1 through readInteger, so 1.7 also passes. The name must be
    // 1..64 characters.
    if (record == nullptr || readInteger (preset["schemaVersion"]) != 1 || parameters == nullptr
        || name.isEmpty() || name.length() > maxPresetNameLength)
        return fail ("Invalid or unsupported preset schema");

    // The artwork number is clamped: 5 becomes 2 and -1 becomes 0.
    record->setProperty ("visualVariant", juce::jlimit (0, 2, readInteger (preset["visualVariant"])));

    // These fields are turned into strings and cut to 1024 characters, and a missing one becomes
    // empty.
    for (auto* key : { "description", "designer", "bank" })
        record->setProperty (key, preset[key].toString().substring (0, maxTextLength));

    // Every supplied value is checked, including keys that name no registry entry.
    for (const auto& property : parameters->getProperties())
        if (! isFiniteNumber (property.value))
            return fail ("Preset contains an invalid numeric value");

    // Judged on the value the cabinet would really take: 2.6 or 7 snap to the custom cabinet too.
    const auto& cabinet = parameterById ("cab.model");

    // The raw integer is tested as well as the snapped value, and either one matching refuses the
    // preset.
    if (readInteger (parameters->getProperty ("cab.model")) == customCabinet
        || (int) normalisedValue (*parameters, cabinet) == customCabinet)
        return fail (customCabinetMessage);

    // Each stored parameter is rewritten as its snapped value, or as its default when it is
    // absent, so a sparse record gains every key. Unknown keys stay as they are.
    for (const auto& parameter : registry)
        if (storedInPresets (parameter))
            parameters->setProperty (parameter.id, (double) normalisedValue (*parameters, parameter));

    auto* profile = preset["searchProfile"].getDynamicObject();

    for (auto* dimension : searchDimensions)
    {
        // This null check also guards the later width lookup for the wide flag.
        if (profile == nullptr || ! profile->hasProperty (dimension))
            return fail ("Missing or invalid search profile");

        const auto value = (double) profile->getProperty (dimension);

        // The negated form makes NaN fail too.
        if (! (std::isfinite (value) && value >= 0.0 && value <= 1.0))
            return fail ("Missing or invalid search profile");
    }

    auto* flags = preset["featureFlags"].getDynamicObject();
    auto* tags = preset["tags"].getArray();
    auto* character = preset["character"].getDynamicObject();

    // The old flag values are overwritten below and never trusted.
    if (flags == nullptr || tags == nullptr || character == nullptr)
        return fail ("Missing preset metadata");

    if (tags->size() > maxTags)
        return fail ("Too many preset tags");

    for (const auto& tag : *tags)
        if (! tag.isString() || tag.toString().length() > maxTagLength)
            return fail ("Invalid preset tag");

    for (auto* key : characterKeys)
    {
        // A missing key reads as 0, so it is stored as 0. Out-of-range values are clamped: 140
        // becomes 100.
        const auto value = (double) character->getProperty (key);

        if (! std::isfinite (value))
            return fail ("Invalid character metadata");

        if (! character->hasProperty (key) || value < 0.0 || value > 100.0)
            character->setProperty (key, juce::jlimit (0.0, 100.0, value));
    }

    // The flags come from the normalised parameter values. Any entry the features ask for that is
    // absent from the record reads as 0.
    const auto features = suvel::SoundFeatures::fromParameters ([parameters, &registry] (int index)
    {
        return (float) (double) parameters->getProperty (registry[(size_t) index].id);
    });

    setProperties (*flags, { { "chorus", features.chorus },
                             { "delay", features.delay },
                             { "reverb", features.reverb },
                             { "room", features.room },
                             { "shimmer", features.shimmer },
                             { "tremolo", features.tremolo },
                             { "motion", features.motion },
                             { "mono", features.mono },
                             { "wide", features.wide ((double) profile->getProperty ("width")) } });

    // Every accepted record is marked as a user preset, whatever source it claimed.
    record->setProperty ("source", "User");

    // With newId false, the record's own id must parse as a non-null UUID.
    if (newId)
        record->setProperty ("id", juce::Uuid().toString());
    else if (juce::Uuid (preset["id"].toString()).isNull())
        return fail ("Invalid local preset UUID");

    const auto id = preset["id"].toString();

    // The duplicate check runs after the id is final, so a fresh UUID is checked too.
    if (auto* list = presetList.getArray())
        for (const auto& existing : *list)
            if (existing["id"].toString() == id)
                return fail ("Duplicate preset UUID");

    // The library write comes before the list changes, so a failed save leaves presetList as it
    // was, with the reason from saveUserPreset.
    if (persist && ! suvel::saveUserPreset (libraryRoot, preset, statusMessage))
        return false;

    // Only the start-up load (not persisted, ids kept) appends in place. Every other path
    // publishes a new array.
    if (! persist && ! newId)
    {
        presetList.append (preset); // start-up: no reader holds the list yet
    }
    else
    {
        presetList = withPresetAdded (presetList, preset);
    }

    statusMessage.clear();
    return true;
}

bool SuvelProcessor::savePresetFile (const juce::File& file)
{
    std::lock_guard<std::mutex> lock (stateLock);
    const auto& registry = suvel::parameterRegistry();

    // The name is the file's base name cut to 64 characters. An all-space name is refused, but
    // other spaces are kept.
    auto name = file.getFileNameWithoutExtension();

    if (name.trim().isEmpty())
    {
        statusMessage = "Preset name is empty";
        return false;
    }

    name = name.substring (0, maxPresetNameLength);

    // A preset with the custom cabinet would be written, then refused at every later start.
    if ((int) getParameterValue (suvel::ParameterIndex::cabModel) == customCabinet)
    {
        statusMessage = customCabinetMessage;
        return false;
    }

    auto* list = presetList.getArray();

    // An empty or missing list fails without a status message.
    if (list == nullptr || list->isEmpty())
        return false;

    // The template is copied through JSON text so the edits below never reach the listed record.
    // presetIndex is clamped into the list, so index 9 with 4 presets uses the last one.
    auto preset = suvel::copyThroughJsonText ((*list)[juce::jlimit (0, list->size() - 1, presetIndex.load())]);
    auto* record = preset.getDynamicObject();

    if (record == nullptr)
        return false;

    auto value = [this] (int index) { return getParameterValue (index); };
    const auto features = suvel::SoundFeatures::fromParameters (value);
    // The estimated profile feeds searchProfile, character and the wide flag.
    const auto profile = suvel::EstimatedProfile::fromParameters (value, features);

    auto parameters = makeObject();

    // Global bypass is left out of the record, so the saved sound never carries the bypass state.
    for (int i = 0; i < (int) registry.size(); ++i)
        if (storedInPresets (registry[(size_t) i]) && i != suvel::ParameterIndex::globalBypass)
            parameters.getDynamicObject()->setProperty (registry[(size_t) i].id, (double) getParameterValue (i));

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

    // clean is the inverse of gain, so gain 0.25 gives 75. The others scale 0..1 to 0..100, so
    // warmth 0.426 gives 43.
    auto character = makeObject ({ { "clean", juce::roundToInt ((1.0 - profile.gain) * 100.0) },
                                   { "warmth", juce::roundToInt (profile.warmth * 100.0) },
                                   { "brightness", juce::roundToInt (profile.brightness * 100.0) },
                                   { "body", juce::roundToInt (profile.body * 100.0) },
                                   { "ambience", juce::roundToInt (profile.space * 100.0) } });

    // Every field set here replaces the template's value. Only fields not named here survive from
    // the copied preset.
    record->setProperty ("id", juce::Uuid().toString());
    record->setProperty ("name", name);
    record->setProperty ("source", "User");
    record->setProperty ("designer", "User");
    record->setProperty ("bank", "My Presets");
    record->setProperty ("profileSource", "estimated-development");
    record->setProperty ("description", "User sound. Profile is estimated from saved parameters; not auditioned.");
    record->setProperty ("visualVariant", visualVariant.load());
    record->setProperty ("presetRevision", 1);
    record->setProperty ("bankCode", "");
    record->setProperty ("parameters", parameters);
    record->setProperty ("featureFlags", flags);
    record->setProperty ("searchProfile", searchProfile);
    record->setProperty ("character", character);
    record->setProperty ("tags", juce::Array<juce::var>());

    // The file is written first, and each failing step of the replacement gives its own message
    // without touching the library.
    const auto outcome = suvel::replaceFileContents (file, suvel::toJsonText (preset, true) + "\n");

    switch (outcome.step)
    {
        case suvel::ReplaceStep::done:        break;
        case suvel::ReplaceStep::openFailed:  statusMessage = "Cannot write preset"; return false;
        case suvel::ReplaceStep::writeFailed: statusMessage = "Preset write failed"; return false;
        case suvel::ReplaceStep::moveFailed:  statusMessage = "Cannot replace preset file"; return false;
    }

    juce::String libraryError;

    // A library failure after the file write leaves the file on disk but presetList unchanged.
    if (! suvel::saveUserPreset (libraryRoot, preset, libraryError))
    {
        statusMessage = "Preset file saved, but local library failed: " + libraryError;
        return false;
    }

    // The saved preset becomes the current one as the last entry of the new array.
    presetList = withPresetAdded (presetList, preset);
    presetIndex = presetList.size() - 1;
    presetName = name;
    statusMessage.clear();
    return true;
}

bool SuvelProcessor::importPresetFile (const juce::File& file, bool artistCollection)
{
    std::lock_guard<std::mutex> lock (stateLock);
    juce::MemoryBlock bytes;

    // A folder, FIFO or device has no size of its own to judge, like a missing file.
    if (suvel::readRegularFile (file, maxImportBytes, bytes) != suvel::FileRead::ok || bytes.isEmpty())
    {
        statusMessage = "Invalid preset size";
        return false;
    }

    // Whatever this returns goes to addUserPreset, which refuses anything that is not an object.
    auto preset = suvel::parseJsonFile (bytes);

    // addUserPreset does not rewrite this flag, so it stays in the stored record.
    if (auto* record = preset.getDynamicObject())
        record->setProperty ("artistCollection", artistCollection);

    // Imports always persist and always take a fresh UUID, so importing the same file twice adds
    // two presets.
    return addUserPreset (preset, true, true);
}
