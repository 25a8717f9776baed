/*
 * Reads and writes a preset's "cabinetIRs" list of impulse references. Reading returns an empty
 * list when the entry is missing, and nothing at all when any part of it is malformed, so one bad
 * item rejects the whole list rather than being dropped.
 */
#include "core/presets/PresetImpulses.h"

namespace suvel
{

std::optional<std::vector<ImpulseReference>> presetImpulseReferences (const juce::var& preset)
{
    const auto entry = preset["cabinetIRs"];
    std::vector<ImpulseReference> references;

    if (entry.isVoid() || entry.isUndefined())
        return references;

    const auto* list = entry.getArray();

    if (list == nullptr || list->size() > 2)
        return {};

    for (const auto& item : *list)
    {
        ImpulseReference reference;
        const auto slot = item["slot"];
        reference.fileName = item["file"].toString();
        reference.hash = item["sha256"].toString();

        // A slot given as a double, such as 1.0, fails isInt, and a hash with upper-case letters
        // fails the digit check.
        if (item.getDynamicObject() == nullptr || ! slot.isInt() || (int) slot < 0 || (int) slot > 1
            || ! item["file"].isString() || reference.fileName.isEmpty() || reference.fileName.length() > 255
            || reference.hash.length() != 64 || ! reference.hash.containsOnly ("0123456789abcdef"))
            return {};

        reference.slot = (int) slot;

        // Two items on the same slot reject the whole list.
        for (const auto& other : references)
            if (other.slot == reference.slot)
                return {};

        references.push_back (reference);
    }

    return references;
}

juce::var impulseReferencesEntry (const std::vector<ImpulseReference>& references)
{
    juce::Array<juce::var> list;

    for (const auto& reference : references)
    {
        // The var takes ownership of the object through its reference count.
        auto* object = new juce::DynamicObject();
        object->setProperty ("slot", reference.slot);
        object->setProperty ("file", reference.fileName);
        object->setProperty ("sha256", reference.hash);
        list.add (juce::var (object));
    }

    return list;
}

} // namespace suvel
