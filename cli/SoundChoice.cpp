/*
 * Checks the sound-related options once and then applies the result to each worker's processor.
 * resolve validates the preset or state, impulse responses, capture, oversampling and --set values
 * against a probe library, and keeps what it finds: a preset index or file, state bytes,
 * responses, the capture and parameter values. applyTo replays these onto a fresh sound and
 * library in a fixed order: preset or state, then responses, then capture, then oversampling and
 * --set values, so each later step can override an earlier one. Unknown names get suggestions from
 * closestTexts.
 */
#include "cli/SoundChoice.h"

#include "base/files/FileReading.h"
#include "core/parameters/ParameterRegistry.h"
#include "core/sound/StateBlock.h"

#include <algorithm>

namespace suvel::cli
{
namespace
{
// Levenshtein distance kept in two rolling rows; "gain" to "gian" is 2 and "drive" to "drives" is
// 1.
int editDistance (const juce::String& a, const juce::String& b)
{
    std::vector<int> previous ((size_t) b.length() + 1), current ((size_t) b.length() + 1);

    for (int j = 0; j <= b.length(); ++j)
        previous[(size_t) j] = j;

    for (int i = 1; i <= a.length(); ++i)
    {
        current[0] = i;

        for (int j = 1; j <= b.length(); ++j)
            current[(size_t) j] = std::min ({ previous[(size_t) j] + 1, current[(size_t) j - 1] + 1,
                                              previous[(size_t) j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1) });

        // After the swap, previous holds row i, and current is overwritten on the next pass.
        std::swap (previous, current);
    }

    return previous[(size_t) b.length()];
}

juce::StringArray presetNames (const Library& library)
{
    juce::StringArray names;
    const auto presets = library.getPresets();

    // A result that is not an array gives no names.
    if (const auto* list = presets.getArray())
        for (const auto& preset : *list)
            names.add (preset["name"].toString());

    return names;
}

juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }

juce::String suggestion (const juce::StringArray& closest)
{
    if (closest.isEmpty())
        return {};

    juce::StringArray quotedNames;
    for (const auto& name : closest)
        quotedNames.add (quoted (name));

    return "; closest: " + quotedNames.joinIntoString (", ");
}

juce::String numberText (float value)
{
    // Six decimals, then trailing zeros and the dot are trimmed, so 10 prints as 10 and 2.5 as
    // 2.5.
    return juce::String (value, 6).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

/** The range of an entry in words: "0 to 10 dB", or the choices with their numbers. */
juce::String rangeText (const Parameter& parameter)
{
    // Choice entries list each index with its name; three choices A, B and C give "0 to 2 (0 A, 1
    // B, 2 C)".
    if (parameter.choices.size() > 0)
    {
        juce::StringArray choices;
        for (int i = 0; i < parameter.choices.size(); ++i)
            choices.add (juce::String (i) + " " + parameter.choices[i]);

        return "0 to " + juce::String (parameter.choices.size() - 1) + " (" + choices.joinIntoString (", ") + ")";
    }

    auto text = numberText (parameter.minimum) + " to " + numberText (parameter.maximum);

    // A bool entry is described as a switch, whatever numeric range was built above.
    if (parameter.unit == "bool")
        return "0 or 1 (off, on)";

    if (parameter.unit.isNotEmpty() && parameter.unit != "enum")
        text << " " << parameter.unit;

    return text;
}

/** VALUE of ID=VALUE: a number in the entry's units, a choice's name, or on/off for a switch. */
bool readSetting (const juce::String& setting, int& index, float& value, juce::String& error)
{
    const auto id = setting.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto text = setting.fromFirstOccurrenceOf ("=", false, false).trim();
    const auto& registry = parameterRegistry();
    index = indexOfParameter (id);

    // An id the registry does not know gives a negative index.
    if (index < 0)
    {
        juce::StringArray ids;
        for (const auto& entry : registry)
            ids.add (entry.id);

        error = "unknown parameter id " + quoted (id) + suggestion (closestTexts (id, ids, 3));
        return false;
    }

    const auto& parameter = registry[(size_t) index];
    double number = 0.0;

    // Read as the editor and hosts read typed values, so that units and choice names work alike.
    const bool isNumber = parameter.readText (text, number);

    if (! isNumber)
    {
        error = id + "=" + text + ": not a value of " + id + " (" + rangeText (parameter) + ")";
        return false;
    }

    // The range is checked on the number as read, before it is snapped.
    if (number < parameter.minimum || number > parameter.maximum)
    {
        error = id + "=" + text + " is out of range: " + rangeText (parameter);
        return false;
    }

    // The stored value is the entry's snapped form of the number, not the raw text.
    value = parameter.snapped (number);
    return true;
}
} // namespace

juce::StringArray closestTexts (const juce::String& text, const juce::StringArray& candidates, int count)
{
    const auto wanted = text.toLowerCase();
    std::vector<std::pair<int, juce::String>> ranked;

    for (const auto& candidate : candidates)
    {
        const auto lower = candidate.toLowerCase();
        // A candidate that contains the text scores below zero by how much longer it is: for
        // "clean", "Clean" scores -1000 and "Clean Boost" -994. Any other candidate scores its
        // edit distance, which is never negative.
        const int score = lower.contains (wanted) ? lower.length() - wanted.length() - 1000 : editDistance (wanted, lower);
        ranked.emplace_back (score, candidate);
    }

    // A stable sort keeps the candidates' own order among equal scores.
    std::stable_sort (ranked.begin(), ranked.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    // The near ones; at least the nearest.
    const int near = std::max (2, wanted.length() / 3);
    juce::StringArray closest;
    for (const auto& [score, candidate] : ranked)
        if (closest.size() < count && (score <= near || closest.isEmpty()))
            closest.addIfNotAlreadyThere (candidate);

    return closest;
}

juce::String presetListing (const Library& library)
{
    juce::String text;
    const auto presets = library.getPresets();

    if (const auto* list = presets.getArray())
        for (const auto& preset : *list)
            text << preset["bank"].toString() << "\t" << preset["source"].toString() << "\t" << preset["name"].toString() << "\n";

    return text;
}

bool SoundChoice::resolve (const RenderOptions& options, Library& probe, juce::String& error)
{
    // A preset and a state both set the whole sound, so only one of them may be given.
    if (options.preset.isNotEmpty() && options.stateFile.isNotEmpty())
    {
        error = "give either a preset or a state, not both";
        return false;
    }

    if (options.preset.isNotEmpty() && ! resolvePreset (options.preset, probe, error))
        return false;

    if (options.stateFile.isNotEmpty() && ! resolveState (options.stateFile, probe, error))
        return false;

    for (int slot = 0; slot < CabinetResponses::numSlots; ++slot)
        if (options.impulseResponses[slot].isNotEmpty() && ! resolveImpulseResponse (slot, options.impulseResponses[slot], error))
            return false;

    if (options.captureOnly && options.captureFile.isEmpty())
    {
        error = "--capture-only needs --capture FILE";
        return false;
    }

    if (options.captureFile.isNotEmpty())
    {
        juce::String status;
        capture = LoadedCapture::read (juce::File::getCurrentWorkingDirectory().getChildFile (options.captureFile), status);

        if (capture == nullptr)
        {
            error = status;
            return false;
        }
    }

    if (options.oversamplingFactor > 0)
    {
        // Maps the factor to the parameter's choice index, so 1, 2, 4 and 8 give 0, 1, 2 and 3. It
        // is queued before the --set values, so a --set of the same parameter wins.
        const int stage = options.oversamplingFactor == 1 ? 0 : options.oversamplingFactor == 2 ? 1 : options.oversamplingFactor == 4 ? 2 : 3;
        values.emplace_back (ParameterIndex::engineOversampling, (float) stage);
    }

    for (const auto& setting : options.settings)
    {
        int index = -1;
        float value = 0.0f;

        if (! readSetting (setting, index, value, error))
            return false;

        values.emplace_back (index, value);
    }

    return true;
}

bool SoundChoice::resolvePreset (const juce::String& preset, Library& probe, juce::String& error)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (preset);

    // A name that is also a file in the current folder is taken as the file only when it looks like one.
    if (preset.endsWithIgnoreCase (".json") || (file.existsAsFile() && ! presetNames (probe).contains (preset, true)))
    {
        if (! file.exists())
        {
            error = "preset file " + file.getFullPathName() + ": no such file";
            return false;
        }

        // Importing into the probe only tests the file; applyTo imports it again into each
        // worker's library.
        if (! probe.importPresetFile (file, false))
        {
            error = "preset file " + file.getFullPathName() + " refused: " + probe.getStatusMessage();
            return false;
        }

        presetFile = file;
        return true;
    }

    const auto names = presetNames (probe);
    // Any case matches, and the first match wins.
    presetIndex = names.indexOf (preset, true);

    // Init passes without a library entry; presetIndex is then -1, so applyTo applies no preset.
    if (presetIndex >= 0 || preset.equalsIgnoreCase ("Init"))
        return true;

    error = "unknown preset " + quoted (preset) + suggestion (closestTexts (preset, names, 3));
    return false;
}

bool SoundChoice::resolveState (const juce::String& path, Library& probe, juce::String& error)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);

    // Reads at most maxStateBytes into state, whose bytes applyTo uses again for every sound.
    const auto read = readRegularFile (file, maxStateBytes, state);

    if (read != FileRead::ok)
    {
        error = describeFileRead (read, "state file " + file.getFullPathName(), file.isDirectory(), maxStateBytes);
        return false;
    }

    RestoredState restored;

    // Parsed here so that a bad file is refused before any render starts; applyTo reads the bytes
    // again for each sound.
    if (! readStateBlock (state.getData(), (int) state.getSize(), probe.getPresets(), restored, error))
    {
        error = "state file " + file.getFullPathName() + " refused: " + error;
        return false;
    }

    return true;
}

bool SoundChoice::resolveImpulseResponse (int slot, const juce::String& path, juce::String& error)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    ImpulseResponseRead result;
    // The response is loaded once and stored for its slot; applyTo sets the same object on every
    // worker's sound.
    responses[slot] = SlotResponse::fromFile (file, result);

    if (responses[slot] == nullptr)
    {
        error = (slot == 0 ? "--ir " : "--ir2 ") + file.getFullPathName() + ": "
              + describeImpulseResponseRead (result, file.getFileNameWithoutExtension());
        return false;
    }

    return true;
}

bool SoundChoice::applyTo (Sound& sound, Library& library, juce::String& error) const
{
    if (presetFile != juce::File())
    {

        if (! library.importPresetFile (presetFile, false))
        {
            error = "preset file " + presetFile.getFullPathName() + " refused: " + library.getStatusMessage();
            return false;
        }

        // The file just imported is applied as the library's last preset, at index size - 1.
        if (const auto applied = sound.applyPreset (library.getPresets().size() - 1); ! applied)
        {
            error = "preset file " + presetFile.getFullPathName() + " refused: " + applied.message;
            return false;
        }
    }
    else if (presetIndex >= 0 && ! sound.applyPreset (presetIndex))
    {
        error = "the preset " + quoted (library.getPreset (presetIndex)["name"].toString()) + " did not apply";
        return false;
    }

    if (! state.isEmpty())
    {
        Sound::ReadState read;

        // Read first and restored only on success, so a refused state leaves the sound as the
        // preset left it.
        if (const auto result = sound.readState (state.getData(), (int) state.getSize(), read); ! result)
        {
            error = "the state was refused: " + result.message;
            return false;
        }

        sound.restoreState (read);
    }

    // The responses after the preset or state, and before --set, which may still choose a model.
    if (responses[0] != nullptr || responses[1] != nullptr)
    {
        for (int slot = 0; slot < CabinetResponses::numSlots; ++slot)
            if (responses[slot] != nullptr)
                sound.setImpulseResponse (slot, responses[slot]);

        // cabModel is set to 3 only when at least one response was given, and a --set of cabModel
        // applied later still overrides it.
        sound.setParameterValue (ParameterIndex::cabModel, 3.0f);
    }

    if (capture != nullptr)
    {
        // Copies the current choice so its other fields are kept, then puts in the shared capture
        // and turns playing on.
        auto choice = sound.getCaptureChoice();
        choice.capture = capture;
        choice.playCapture = true;
        sound.setCaptureChoice (choice);
    }

    // Applied in the order queued by resolve: oversampling first, then each --set as given, so the
    // last value for a parameter wins.
    for (const auto& [index, value] : values)
        sound.setParameterValue (index, value);

    return true;
}

} // namespace suvel::cli
