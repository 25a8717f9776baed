#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <set>

namespace suvel
{
/** What the tone search understood from one typed description and its tags. */
struct ToneIntent
{
    /** "Parsed", "Invalid", "Empty" or "Clarification". */
    juce::String status { "Parsed" };

    /** Sound-profile dimension name to target value 0..1. */
    std::map<juce::String, double> targets;

    /** Bank codes of wanted concepts and of negated ones. */
    std::set<juce::String> banks;
    std::set<juce::String> excludedBanks;

    /** Feature-flag names a preset must have on, or must not have on. */
    std::set<juce::String> requiredFeatures;
    std::set<juce::String> forbiddenFeatures;

    /** Concept keys ("@" + id) and content words of the request, for matching preset texts. */
    std::set<juce::String> queryKeys;

    /** Concept id + "+" (wanted) or "-" (negated), in order of first appearance. */
    juce::StringArray concepts;

    /** Content words no alias covered, in text order, repeats kept. */
    juce::StringArray unknownWords;

    /** "feature:<name>" entries first, then "dimension:<name>" entries. */
    juce::StringArray conflicts;

    /** Names of unsupported artist references that the description mentions. */
    juce::StringArray artistReferences;

    /** Share of content words covered by aliases, rounded to 6 decimals. */
    double coverage = 0.0;
};
} // namespace suvel
