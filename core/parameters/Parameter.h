#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace suvel
{

/** One entry of the parameter registry; plain values are in the entry's own units. */
struct Parameter
{
    juce::String id;
    juce::String label;
    juce::String unit;
    juce::String tooltip;
    juce::String scope;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float defaultValue = 0.0f;
    float step = 0.0f;
    bool logScale = false;
    juce::StringArray choices;

    /** The value range with its normalisation and snapping; built anew on every call. */
    juce::NormalisableRange<float> range() const;

    /** The legal value nearest to a finite number read from a document, a preset or typed text. */
    float snapped (double value) const;

    /** Display text of a plain value, with decimals chosen from the step. */
    juce::String textFromValue (float value) const;

    /** Parses a typed value with an optional unit suffix, a choice's name or a switch's on or off;
        returns the legal value nearest to it, or fallback with ok false when unreadable. */
    float valueFromText (const juce::String& text, float fallback, bool& ok) const;

    /** What valueFromText reads, as typed: neither snapped nor limited to the range. */
    bool readText (const juce::String& text, double& value) const;
};

/** A finite double as a float, clamped into float's range instead of overflowing to infinity;
    a parameter's range then clamps it further. */
float toParameterFloat (double value) noexcept;

} // namespace suvel
