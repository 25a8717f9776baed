/*
 * Holds the mapping set as a value and converts it to and from the JSON object the mapping file
 * stores. map and fromVar keep one rule, that no two mappings share a target or a controller on a
 * channel: map by replacing, fromVar by keeping the first and skipping later ones. Both stop at
 * maxMidiMappings.
 */
#include "core/midi/MidiMappingSet.h"

#include <algorithm>
#include <cmath>

namespace suvel
{
namespace
{
/** A whole number stored as a JSON number, or -1 for anything else (text, fractions, booleans). */
int wholeNumber (const juce::var& value)
{
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return -1;

    // Accepts 3 and 3.0 as 3; 3.5, -1, 1001, infinities and NaN give -1, which every caller
    // rejects as a controller, channel or listen channel.
    const auto number = (double) value;

    if (! std::isfinite (number) || number != std::floor (number) || number < 0.0 || number > 1000.0)
        return -1;

    return (int) number;
}
} // namespace

bool isLearnableController (int controller) noexcept
{
    return controller >= 1 && controller < 120 && controller != 32;
}

juce::String describeController (const MidiMapping& mapping)
{
    return "CC " + juce::String (mapping.controller) + ", channel " + juce::String (mapping.channel);
}

void MidiMappingSet::map (int controller, int channel, const MidiTarget& target)
{
    // Both ends are cleared first, so remapping a target moves it and mapping a busy controller
    // takes it over; when the set still holds maxMidiMappings afterwards, nothing is added.
    mappings.erase (std::remove_if (mappings.begin(), mappings.end(), [&] (const MidiMapping& m)
                                    {
                                        return m.target == target || (m.controller == controller && m.channel == channel);
                                    }),
                    mappings.end());

    if ((int) mappings.size() < maxMidiMappings)
        mappings.push_back ({ controller, channel, target });
}

bool MidiMappingSet::forget (const MidiTarget& target)
{
    const auto before = mappings.size();
    mappings.erase (std::remove_if (mappings.begin(), mappings.end(), [&] (const MidiMapping& m) { return m.target == target; }),
                    mappings.end());
    return mappings.size() != before;
}

const MidiMapping* MidiMappingSet::find (const MidiTarget& target) const
{
    for (const auto& m : mappings)
        if (m.target == target)
            return &m;

    return nullptr;
}

bool MidiMappingSet::operator== (const MidiMappingSet& other) const
{
    // Mappings compare in order, so the same mappings in another order count as different.
    if (listenChannel != other.listenChannel || programList != other.programList || mappings.size() != other.mappings.size())
        return false;

    for (size_t i = 0; i < mappings.size(); ++i)
    {
        const auto& a = mappings[i];
        const auto& b = other.mappings[i];

        if (a.controller != b.controller || a.channel != b.channel || a.target != b.target)
            return false;
    }

    return true;
}

juce::var MidiMappingSet::toVar() const
{
    juce::Array<juce::var> entries;

    for (const auto& m : mappings)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("control", midiTargetId (m.target));
        entry->setProperty ("cc", m.controller);
        entry->setProperty ("channel", m.channel);
        entries.add (juce::var (entry));
    }

    auto* object = new juce::DynamicObject();
    object->setProperty ("schemaVersion", 1);
    object->setProperty ("listenChannel", listenChannel);
    object->setProperty ("programList", programList);
    object->setProperty ("mappings", entries);
    return juce::var (object);
}

MidiMappingSet MidiMappingSet::fromVar (const juce::var& value, int& skipped)
{
    MidiMappingSet set;
    skipped = 0;

    // An absent or out-of-range listen channel leaves it at 0, every channel.
    if (const auto channel = wholeNumber (value["listenChannel"]); channel >= 0 && channel <= 16)
        set.listenChannel = channel;

    // The list name is cut to 40 characters; anything but a string leaves it empty.
    if (value["programList"].isString())
        set.programList = value["programList"].toString().substring (0, 40);

    auto* entries = value["mappings"].getArray();

    // A missing or non-array mappings entry loads as no mappings, with nothing skipped.
    if (entries == nullptr)
        return set;

    for (const auto& entry : *entries)
    {
        const auto target = entry["control"].isString() ? midiTargetFromId (entry["control"].toString()) : MidiTarget {};
        const auto controller = wholeNumber (entry["cc"]);
        const auto channel = wholeNumber (entry["channel"]);

        // Once the set is full, every later entry is counted as skipped, even a well-formed one.
        const bool usable = entry.isObject() && target.isValid() && isLearnableController (controller)
                         && channel >= 1 && channel <= 16 && (int) set.mappings.size() < maxMidiMappings;

        // The first of two clashing entries wins; the later one is skipped rather than replacing
        // it as map would.
        const bool repeated = usable && std::any_of (set.mappings.begin(), set.mappings.end(), [&] (const MidiMapping& m)
        {
            return m.target == target || (m.controller == controller && m.channel == channel);
        });

        if (! usable || repeated)
        {
            ++skipped;
            continue;
        }

        set.mappings.push_back ({ controller, channel, target });
    }

    return set;
}

} // namespace suvel
