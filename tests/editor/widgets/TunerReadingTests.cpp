/*
 * Checks the tuner's text for a detected pitch. describeTunerReading turns a frequency, a
 * confidence, a reference pitch for A4, a tuning index and a string index into a note name and a
 * readout line. tunerTargetNote picks the MIDI note that a pitch is measured against, and
 * midiNoteName and guitarTunings supply the note names and the string notes. Each table row goes
 * through the same call, and its text is streamed into the failure message so that a failing row
 * names itself.
 */
#include "editor/widgets/TunerReading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace suvel;

namespace
{
    // Note text expected whenever no usable pitch is shown, spelled as explicit UTF-8 bytes and
    // paired with playPrompt as the readout.
    const juce::String tunerReadingEmDash (juce::CharPointer_UTF8 ("\xe2\x80\x94"));
    const juce::String playPrompt ("Play one sustained note");

    struct ReadingCase
    {
        const char* what;
        float frequency;
        float confidence;
        double reference;
        int tuning;
        int string;
        const char* note;
        const char* readout;
    };

    // Tuning 0 is chromatic, and a tuning n from 1 up selects guitarTunings[n - 1], so dadgad = 7
    // is guitarTunings[6]. String index 0 lets the tuner choose, while 1 to 6 run from the lowest
    // string in the list to the highest.
    constexpr int chromatic = 0, standardE = 1, dropD = 2, openG = 6, dadgad = 7;
    constexpr int autoString = 0;
} // namespace

TEST (TunerReading, ShowsNoteFrequencyAndCents)
{
    // Cents are 1200 * log2(f / target), so 445 Hz against A4 = 440 gives +19.6. 454 Hz is MIDI 69
    // + 12 * log2(454/440) = 69.54, which rounds to A#4 (466.16 Hz) and so reads flat. A chosen
    // string or tuning fixes the target however far away it is: 590 Hz against DADGAD's top D4
    // reads +1207.9.
    const ReadingCase cases[] = {
        { "A4 at 440", 440.0f, 0.9f, 440.0, chromatic, autoString, "A4", "440.0 Hz   /   +0.0 cents" },
        { "sharp A4", 445.0f, 0.9f, 440.0, chromatic, autoString, "A4", "445.0 Hz   /   +19.6 cents" },
        { "very sharp A4", 452.0f, 0.9f, 440.0, chromatic, autoString, "A4", "452.0 Hz   /   +46.6 cents" },
        { "flat A#4", 454.0f, 0.9f, 440.0, chromatic, autoString, "A#4", "454.0 Hz   /   -45.8 cents" },
        { "A4 at 432", 432.0f, 0.9f, 432.0, chromatic, autoString, "A4", "432.0 Hz   /   +0.0 cents" },
        { "reference moves the note", 440.0f, 0.9f, 450.0, chromatic, autoString, "A4", "440.0 Hz   /   -38.9 cents" },
        { "low E", 82.41f, 0.95f, 440.0, chromatic, autoString, "E2", "82.4 Hz   /   +0.1 cents" },
        { "octave below middle C", 130.9f, 0.9f, 440.0, chromatic, autoString, "C3", "130.9 Hz   /   +1.2 cents" },
        { "B below C stays in its octave", 247.5f, 0.9f, 440.0, chromatic, autoString, "B3", "247.5 Hz   /   +3.9 cents" },
        { "confidence exactly at the threshold", 440.0f, 0.8f, 440.0, chromatic, autoString, "A4", "440.0 Hz   /   +0.0 cents" },
        { "auto picks A2", 110.0f, 0.9f, 440.0, standardE, autoString, "A2", "110.0 Hz   /   +0.0 cents" },
        { "G2 is nearer A2 than E2", 98.0f, 0.9f, 440.0, standardE, autoString, "A2", "98.0 Hz   /   -200.0 cents" },
        { "string 1 measures everything against E4", 82.41f, 0.9f, 440.0, standardE, 6, "E4", "82.4 Hz   /   -2399.9 cents" },
        { "string 6 of Drop D", 73.42f, 0.9f, 440.0, dropD, 1, "D2", "73.4 Hz   /   +0.1 cents" },
        { "Open G string 5", 100.0f, 0.9f, 440.0, openG, 2, "G2", "100.0 Hz   /   +35.0 cents" },
        { "DADGAD auto above the highest string", 590.0f, 0.9f, 440.0, dadgad, autoString, "D4", "590.0 Hz   /   +1207.9 cents" },
    };

    for (const auto& c : cases)
    {
        const auto display = describeTunerReading (c.frequency, c.confidence, c.reference, c.tuning, c.string);
        EXPECT_EQ (display.note, juce::String (c.note)) << c.what;
        EXPECT_EQ (display.readout, juce::String (c.readout)) << c.what;
    }
}

TEST (TunerReading, WithoutAUsablePitchAsksForANote)
{
    // Non-finite or negative inputs must give the same prompt as a missing pitch, and confidence
    // 0.79 sits just under the 0.8 that the first test still accepts.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    const struct
    {
        const char* what;
        float frequency;
        float confidence;
    } cases[] = {
        { "no pitch", 0.0f, 0.0f },
        { "weak pitch", 440.0f, 0.79f },
        { "negative frequency", -440.0f, 0.95f },
        { "frequency not a number", nan, 0.95f },
        { "infinite frequency", inf, 0.95f },
        { "confidence not a number", 440.0f, nan },
    };

    for (const auto& c : cases)
    {
        const auto display = describeTunerReading (c.frequency, c.confidence, 440.0, chromatic, autoString);
        EXPECT_EQ (display.note, tunerReadingEmDash) << c.what;
        EXPECT_EQ (display.readout, playPrompt) << c.what;
    }
}

TEST (TunerReading, TargetNotes)
{
    const struct
    {
        const char* what;
        double pitch;
        int tuning;
        int string;
        int target;
    } cases[] = {
        { "chromatic rounds down", 69.49, chromatic, autoString, 69 },
        { "chromatic half rounds up", 69.5, chromatic, autoString, 70 },
        { "chromatic half below zero rounds away from zero", -0.5, chromatic, autoString, -1 },
        { "an unknown tuning is chromatic", 60.6, 9, 3, 61 },
        { "halfway between E2 and A2 keeps the lower string", 42.5, standardE, autoString, 40 },
        { "just above halfway takes the higher string", 42.51, standardE, autoString, 45 },
        { "below the lowest string", 20.0, standardE, autoString, 40 },
        { "above the highest string", 100.0, standardE, autoString, 64 },
        { "string list index 1 is string 6", 64.0, standardE, 1, 40 },
        { "string list index 6 is string 1", 40.0, standardE, 6, 64 },
        { "a string index past the list is auto", 44.0, standardE, 7, 45 },
        { "DADGAD tie between D2 and A2 keeps the lower", 41.5, dadgad, autoString, 38 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (tunerTargetNote (c.pitch, c.tuning, c.string), c.target) << c.what;
}

TEST (TunerReading, NoteNamesAndTunings)
{
    // The octave is note / 12 - 1, so 40 is E2, 0 is C-1 and 127 is G9.
    EXPECT_EQ (midiNoteName (40), "E2");
    EXPECT_EQ (midiNoteName (69), "A4");
    EXPECT_EQ (midiNoteName (0), "C-1");
    EXPECT_EQ (midiNoteName (127), "G9");
    EXPECT_EQ (midiNoteName (-1), "B-1"); // division truncates towards zero

    ASSERT_EQ (guitarTunings.size(), 7u);
    EXPECT_STREQ (guitarTunings[0].name, "Standard E");
    EXPECT_STREQ (guitarTunings[6].name, "DADGAD");

    // Strings are listed from lowest to highest, the order the string indices 1 to 6 follow in the
    // cases above.
    for (const auto& tuning : guitarTunings)
        for (size_t k = 1; k < tuning.midiNotes.size(); ++k)
            EXPECT_LT (tuning.midiNotes[k - 1], tuning.midiNotes[k]) << tuning.name << " strings must rise";
}
