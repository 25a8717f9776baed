#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace suvel
{

/** One guitar tuning: its name and the MIDI notes of its open strings, string 6 (lowest) first. */
struct GuitarTuning
{
    const char* name;
    std::array<int, 6> midiNotes;
};

/** The tunings of the tuner's list, after "Chromatic" (list index i + 1 is entry i). */
extern const std::array<GuitarTuning, 7> guitarTunings;

/** "C" .. "B" followed by the octave, MIDI 69 -> "A4", 40 -> "E2"; negative notes too. */
juce::String midiNoteName (int midiNote);

/** The note a pitch is measured against. midiPitch is the fractional MIDI pitch of the heard
    frequency; tuningIndex is the list index (0 Chromatic, 1..7 a tuning); stringIndex is the string
    list index (0 Auto, 1 = string 6 .. 6 = string 1). Chromatic rounds to the nearest semitone,
    halves away from zero; Auto picks the nearest open string, a tie keeping the lower string. */
int tunerTargetNote (double midiPitch, int tuningIndex, int stringIndex);

/** What the tuner shows for one reading. */
struct TunerDisplay
{
    juce::String note;      // "A4", or an em dash without a usable pitch
    juce::String readout;   // "440.0 Hz   /   +0.0 cents", or the prompt to play
};

/** The tuner's display for a published frequency and confidence. A pitch counts when the frequency
    is finite and above 0 and the confidence is finite and at least 0.8. */
TunerDisplay describeTunerReading (float frequencyHz, float confidence, double referenceHz,
                                   int tuningIndex, int stringIndex);

} // namespace suvel
