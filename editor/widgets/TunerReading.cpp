/*
 * Turns a tracked frequency and confidence into the tuner's note name and readout. The frequency
 * becomes a fractional MIDI pitch measured against the reference, tunerTargetNote picks the note
 * to compare with, and the distance between them becomes cents.
 */
#include "editor/widgets/TunerReading.h"

#include <cmath>

namespace suvel
{

const std::array<GuitarTuning, 7> guitarTunings { {
    { "Standard E", { 40, 45, 50, 55, 59, 64 } },
    { "Drop D", { 38, 45, 50, 55, 59, 64 } },
    { "Half step down", { 39, 44, 49, 54, 58, 63 } },
    { "D Standard", { 38, 43, 48, 53, 57, 62 } },
    { "Drop C", { 36, 43, 48, 53, 57, 62 } },
    { "Open G", { 38, 43, 50, 55, 59, 62 } },
    { "DADGAD", { 38, 45, 50, 55, 57, 62 } },
} };

namespace
{
    const char* const noteNames[12] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    constexpr float minimumConfidence = 0.8f;
} // namespace

juce::String midiNoteName (int midiNote)
{
    // ((n % 12) + 12) % 12 keeps the index in 0 .. 11 even for negative n. For 69 the index is 9
    // ("A") and 69 / 12 - 1 = 4, giving "A4".
    return juce::String (noteNames[((midiNote % 12) + 12) % 12]) + juce::String (midiNote / 12 - 1);
}

int tunerTargetNote (double midiPitch, int tuningIndex, int stringIndex)
{
    if (tuningIndex < 1 || tuningIndex > (int) guitarTunings.size())
        return (int) std::round (midiPitch);

    const auto& notes = guitarTunings[(size_t) tuningIndex - 1].midiNotes;

    if (stringIndex >= 1 && stringIndex <= 6)
        return notes[(size_t) stringIndex - 1];

    // The strict < keeps the earlier, lower string on a tie. In Standard E a pitch of 47.5 lies
    // 2.5 from both 45 and 50, and 45 is kept.
    int target = notes[0];
    for (size_t k = 1; k < notes.size(); ++k)
        if (std::abs (midiPitch - notes[k]) < std::abs (midiPitch - target))
            target = notes[k];

    return target;
}

TunerDisplay describeTunerReading (float frequencyHz, float confidence, double referenceHz,
                                   int tuningIndex, int stringIndex)
{
    // A non-finite reading would turn into an undefined note number; treat it as no pitch.
    if (! std::isfinite (frequencyHz) || ! std::isfinite (confidence) || ! std::isfinite (referenceHz)
        || frequencyHz <= 0.0f || confidence < minimumConfidence || referenceHz <= 0.0)
        return { juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94")), "Play one sustained note" };

    // The reference frequency maps to 69. With a 440 Hz reference, a 220 Hz reading gives 12 ·
    // (-1) + 69 = 57.
    const double midiPitch = 12.0 * std::log2 ((double) frequencyHz / referenceHz) + 69.0;
    const int target = tunerTargetNote (midiPitch, tuningIndex, stringIndex);
    // For 82.0 Hz against 440 Hz, midiPitch is about 39.91. Auto in Standard E picks 40, so cents
    // comes out at about -8.6.
    const double cents = (midiPitch - target) * 100.0;

    return { midiNoteName (target),
             juce::String ((double) frequencyHz, 1) + " Hz   /   " + (cents >= 0.0 ? "+" : "")
                 + juce::String (cents, 1) + " cents" };
}

} // namespace suvel
