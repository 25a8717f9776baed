#pragma once

#include "cli/RenderOptions.h"
#include "core/capture/LoadedCapture.h"
#include "core/library/Library.h"
#include "core/sound/CabinetResponses.h"
#include "core/sound/Sound.h"

#include <memory>
#include <utility>
#include <vector>

namespace suvel::cli
{

/** The sound the options ask for: a preset (by name or file) or a state block, the oversampling
    and the --set values. Checked once against a processor of the library, then applied to the
    processor of each render through the processor's own preset, state and parameter paths. */
class SoundChoice
{
public:
    /** False with a one-line reason in `error`: an unknown preset (with the closest names), a
        preset file or state block the processor refuses (its own reason), an unknown parameter id
        or a value outside its range (named). */
    bool resolve (const RenderOptions& options, Library& probe, juce::String& error);

    /** Sets the sound up; false with the reason should it refuse what it accepted before. */
    bool applyTo (Sound& sound, Library& library, juce::String& error) const;

private:
    bool resolvePreset (const juce::String& preset, Library& probe, juce::String& error);
    bool resolveState (const juce::String& path, Library& probe, juce::String& error);
    bool resolveImpulseResponse (int slot, const juce::String& path, juce::String& error);

    int presetIndex = -1;                      // in the library's list; -1: none (Init)
    juce::File presetFile;                     // a preset file to import, else none
    juce::MemoryBlock state;                   // a state block to restore, else empty
    std::vector<std::pair<int, float>> values; // parameter index and value, in order
    std::shared_ptr<const SlotResponse> responses[CabinetResponses::numSlots]; // read once, shared by every render

public:
    /** The capture --capture names, read and checked; null without one. */
    std::shared_ptr<const LoadedCapture> capture;
};

/** The texts of `candidates` close to `text` (ignoring case), at most `count`, closest first:
    those that contain it, then those within a few edits (a third of its length); at least one. */
juce::StringArray closestTexts (const juce::String& text, const juce::StringArray& candidates, int count);

/** The library's presets, one a line: bank, type and name, separated by tabs. */
juce::String presetListing (const Library& library);

} // namespace suvel::cli
